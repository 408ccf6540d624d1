// The quiz: one question at a time; an answer moves on, the last one shows the result, whose
// button hands the answers to the app ("submitAnswers"). The app's back button calls
// "questionCtrl" with "back". The page asks the app to show or hide its back and skip buttons
// as it goes. Loaded as "index.html#/score/<score>", it shows that score alone; loaded as
// "index.html#/profile/<picture id>", it asks the app ("gameResult") for a player's play of that
// picture's game and shows its score and answers, scored as the quiz scores them (when the app
// cannot have it, the app says why over the page, which stays blank).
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

  function pictureInAddress() {
    var match = /^#\/profile\/(.+)$/.exec(window.location.hash);
    if (!match) return null;
    try {
      return decodeURIComponent(match[1]);
    } catch (e) {
      return null;
    }
  }

  // The question of number `number` and its option `letter`, or nulls.
  function lookUp(number, letter) {
    var question = document.querySelector('.question[data-question="' + Number(number) + '"]');
    var button = null;
    if (question && typeof letter === "string")
      question.querySelectorAll("button").forEach(function (b) {
        if (b.getAttribute("data-option") === letter) button = b;
      });
    return {question: question, button: button};
  }

  function showProfile(picid) {
    var section = document.querySelector(".profile");
    var status = section.querySelector(".status");
    function fail(text) {
      section.classList.remove("shown");
      status.textContent = text;
    }
    window.WebBridge.callHandler("gameResult", {picid: picid}, function (answer) {
      if (!answer || typeof answer !== "object") return fail("游戏结果加载失败，请稍后再试");
      // The app says why itself, in the middle of the screen, as its other screens do.
      if (typeof answer.error === "string") return fail("");
      var result = answer.result || {};
      var asked = Array.isArray(result.questions) ? result.questions : [];
      var options = Array.isArray(result.options) ? result.options : [];
      var list = section.querySelector(".answers");
      list.textContent = "";
      var sum = 0;
      var understood = 0;
      options.forEach(function (letter, i) {
        // Answers name their questions; without them, the quiz's order.
        var found = lookUp(i < asked.length ? asked[i] : i + 1, letter);
        if (!found.question || !found.button) return;
        understood += 1;
        sum += Number(found.button.getAttribute("data-points"));
        var item = document.createElement("li");
        var question = document.createElement("span");
        question.className = "asked";
        question.textContent = found.question.querySelector("h2").textContent;
        item.appendChild(question);
        item.appendChild(document.createTextNode(found.button.textContent));
        list.appendChild(item);
      });
      if (understood === 0) return fail("这次游戏的答案无法读取");
      var user = result.user || {};
      var pic = result.pic || {};
      var name = typeof user.username === "string" && user.username ? user.username : "匿名";
      var title = typeof pic.title === "string" && pic.title ? "「" + pic.title + "」" : "这张图片";
      section.querySelector(".who").textContent = name + " 玩了你" + title + "的游戏";
      var photo = section.querySelector(".photo");
      if (typeof pic.src === "string" && /^https?:/.test(pic.src)) {
        photo.src = pic.src;
        photo.onerror = function () { photo.classList.add("none"); };
      } else {
        photo.classList.add("none");
      }
      section.querySelector(".progress").textContent = name + " 的生活讲究指数";
      describe(section, sum);
      section.querySelector(".when").textContent =
          typeof result.play_time === "string" && result.play_time ? "玩于 " + result.play_time : "";
      section.classList.add("shown");
    });
  }

  root.classList.add("js");
  var picture = pictureInAddress();
  if (picture !== null) {
    root.classList.add("profiled");
    showProfile(picture);
    return;
  }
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
