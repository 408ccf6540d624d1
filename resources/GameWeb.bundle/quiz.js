// The quiz: one question at a time; an answer moves on, the last one shows the result, whose
// button hands the answers to the app ("submitAnswers"). The app's back button calls
// "questionCtrl" with "back". The page asks the app to show or hide its back and skip buttons
// as it goes. Loaded as "index.html#/score/<score>", it shows that score alone.
(function () {
  "use strict";
  var root = document.documentElement;
  var questions = Array.prototype.slice.call(document.querySelectorAll(".question"));
  var chosen = [];  // the option letter of each question answered, in order
  var points = [];
  var current = 0;
  var finished = false;

  function app(name) { window.WebBridge.callHandler(name); }

  function total() {
    return points.reduce(function (sum, p) { return sum + p; }, 0);
  }

  function describe(section, score) {
    var particular = score >= 60;
    section.querySelector(".value").textContent = String(score);
    section.querySelector(".verdict").textContent = particular ? "生活中，你是个讲究的人" : "生活中，你是个随性的人";
    section.querySelector(".note").textContent = particular
      ? "好东西要用心挑，日子要认真过。来 Kavelin 晒晒你的私家好物吧。"
      : "舒服最重要，不必样样讲究。来 Kavelin 看看别人身边的好物吧。";
  }

  function show(index) {
    finished = false;
    root.classList.remove("finished");
    current = index;
    questions.forEach(function (q, i) {
      q.classList.toggle("current", i === index);
      q.querySelectorAll("button").forEach(function (b) {
        b.classList.toggle("chosen", b.getAttribute("data-option") === chosen[i]);
      });
    });
    app(index > 0 ? "showBackButton" : "hideBackButton");
    app("showSkipButton");
    window.scrollTo(0, 0);
  }

  function finish() {
    finished = true;
    root.classList.add("finished");
    describe(document.querySelector(".result"), total());
    app("showBackButton");
    app("hideSkipButton");
    window.scrollTo(0, 0);
  }

  function back() {
    if (finished) show(questions.length - 1);
    else if (current > 0) show(current - 1);
  }

  function scoreInAddress() {
    var match = /^#\/score\/(\d{1,3})$/.exec(window.location.hash);
    return match ? Number(match[1]) : null;
  }

  root.classList.add("js");
  var score = scoreInAddress();
  if (score !== null) {
    root.classList.add("scored");
    describe(document.querySelector(".score"), score);
    return;
  }

  questions.forEach(function (q, i) {
    q.querySelectorAll("button").forEach(function (button) {
      button.addEventListener("click", function () {
        chosen[i] = button.getAttribute("data-option");
        points[i] = Number(button.getAttribute("data-points"));
        chosen.length = points.length = i + 1;
        if (i + 1 < questions.length) show(i + 1);
        else finish();
      });
    });
  });

  document.querySelector(".submit").addEventListener("click", function () {
    window.WebBridge.callHandler("submitAnswers", {
      score: total(),
      questions: questions.map(function (q) { return Number(q.getAttribute("data-question")); }),
      options: chosen.slice()
    });
  });

  window.WebBridge.registerHandler("questionCtrl", function (data, reply) {
    if (data === "back") back();
    reply({question: finished ? null : current + 1});
  });

  show(0);
})();
