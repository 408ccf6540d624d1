// The bundled quiz page played through WPE WebKit as a person plays it: its scripts ask for the
// intro's buttons, the native back button steps it back, the answers submitted bring the login
// page; the score card shows the score view. Real clock: each wait is bounded and ends as soon
// as what it waits for came.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "onboarding/GameSharePopView.h"
#include "platform/automation/driver.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/core/screen.h"
#include "platform/web/wpe_web_engine.h"
#include "tests/app/onboarding/onboarding_test_env.h"
#include "tests/ui/control_test_support.h"
#include "tests/web/web_test_support.h"

namespace {

// Generous: a loaded machine may take seconds to start a web process; a pass takes far less.
constexpr double kLimit = 30;

class QuizPageTest : public kvtest::IntroTestEnvironment {
 protected:
  void SetUp() override {
    IntroTestEnvironment::SetUp();
    loop.useRealClock();
    const fnd::Status check = ui::WpeWebEngine::startUpCheck();
    ASSERT_TRUE(check.ok()) << check.error().message;
    ui::setWebEngineFactory([] { return std::make_shared<ui::WpeWebEngine>(); });
    driver = std::make_unique<automation::Driver>(window);
  }
  void TearDown() override {
    intro.reset();
    driver.reset();
    ui::setWebEngineFactory(nullptr);
    IntroTestEnvironment::TearDown();
  }

  bool waitFor(const std::function<bool()>& done, double limit = kLimit) { return kvtest::runUntil(loop, done, limit); }
  std::string script(const std::shared_ptr<ui::WebView>& web, const std::string& text) {
    auto value = web->evaluateScript(text);
    return value ? *value : "error: " + value.error().message;
  }
  std::string quiz(const std::string& text) { return script(intro->gameWebView()->webView(), text); }
  // The number of the question shown ("" on the result).
  std::string shownQuestion() {
    return quiz(
        "(document.querySelector('html.finished') ? '' : "
        "document.querySelector('.question.current').getAttribute('data-question'))");
  }
  // Taps the middle of the element `selector` of the quiz page (the page fills the window).
  void tapPage(const std::string& selector) {
    const std::string box = quiz("(() => { const r = document.querySelector('" + selector +
                                 "').getBoundingClientRect(); return JSON.stringify([r.left + r.width / 2, "
                                 "r.top + r.height / 2]); })()");
    const fnd::Value at = fnd::Value::parse(box, nullptr, false);
    ASSERT_TRUE(at.is_array()) << selector << ": " << box;
    ASSERT_TRUE(driver->tap({at[0].get<double>(), at[1].get<double>()}).ok());
  }
  void answer(int question, const char* option) {
    SCOPED_TRACE(question);
    tapPage(".question.current button[data-option=\"" + std::string(option) + "\"]");
  }

  std::unique_ptr<automation::Driver> driver;
  std::shared_ptr<kv::AppIntroGameView> intro;
};

TEST_F(QuizPageTest, APersonPlaysTheQuizToItsSubmissionAndTheScoreCardShowsTheScore) {
  intro = kv::AppIntroGameView::init();
  window->addSubview(intro);
  ASSERT_TRUE(waitFor([&] { return !intro->skipButton()->isHidden() && shownQuestion() == "1"; }))
      << quiz("document.body && document.body.innerText");
  EXPECT_TRUE(intro->backButton()->isHidden()) << "the first question has none";
  EXPECT_EQ(quiz("getComputedStyle(document.querySelector('.question[data-question=\"2\"]')).display"), "none");
  kvtest::snapshot(*window, scratch("snapshots"), "intro_quiz.png");

  // An answer moves on; the page asks for the back button.
  answer(1, "A");
  ASSERT_TRUE(waitFor([&] { return shownQuestion() == "2" && !intro->backButton()->isHidden(); }));
  kvtest::snapshot(*window, scratch("snapshots"), "intro_quiz_second.png");

  // The native back button steps the page back through "questionCtrl".
  ASSERT_TRUE(driver->tapView(*intro->backButton()).ok());
  ASSERT_TRUE(waitFor([&] { return shownQuestion() == "1" && intro->backButton()->isHidden(); }));

  // Five answers: 20 + 14 + 8 + 4 + 20; the result hides the skip button.
  const char* options[] = {"A", "B", "C", "D", "A"};
  for (int q = 1; q <= 5; ++q) {
    ASSERT_TRUE(waitFor([&] { return shownQuestion() == std::to_string(q); }));
    answer(q, options[q - 1]);
  }
  ASSERT_TRUE(waitFor([&] { return shownQuestion().empty() && intro->skipButton()->isHidden(); }));
  EXPECT_EQ(quiz("document.querySelector('.result .value').textContent"), "66");
  EXPECT_FALSE(intro->backButton()->isHidden());
  kvtest::snapshot(*window, scratch("snapshots"), "intro_quiz_result.png");

  tapPage(".submit");
  ASSERT_TRUE(waitFor([&] { return intro->score() == "66" && intro->loginView()->frame().minX() == 0; }));
  EXPECT_FALSE(intro->isSkipGame());
  const auto result = intro->gameWebView()->result();
  ASSERT_TRUE(result);
  EXPECT_EQ((*result)["questions"], (fnd::Value{1, 2, 3, 4, 5}));
  EXPECT_EQ((*result)["options"], (fnd::Value{"A", "B", "C", "D", "A"}));
  EXPECT_EQ((*result)["score"], 66);

  // The score card shows the page's score view alone.
  intro->removeFromSuperview();
  auto card = kv::GameSharePopView::initWithScore("66");
  card->show();
  ASSERT_TRUE(waitFor([&] { return card->webView()->pageText().find("66") != std::string::npos; }));
  const std::string text = card->webView()->pageText();
  EXPECT_NE(text.find("生活中，你是个讲究的人"), std::string::npos) << text;
  EXPECT_EQ(text.find("早晨的第一杯"), std::string::npos) << "no questions on the card";
  loop.runFor(0.7);
  kvtest::snapshot(*window, scratch("snapshots"), "score_card.png");
}

// On the smallest screen and the largest, each question shows its four answers without
// scrolling, and the page scrolled to its end shows nothing of its own under the status bar and
// the skip button.
TEST_F(QuizPageTest, EveryQuestionFitsTheScreenAndNothingScrollsUnderTheTopButtons) {
  for (auto model : {ui::ScreenModel::Phone320x480, ui::ScreenModel::Phone414x736}) {
    ui::Screen::main().select(model);
    window = std::make_shared<ui::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    driver = std::make_unique<automation::Driver>(window);
    const double height = ui::Screen::main().bounds().height();
    SCOPED_TRACE(height);
    intro = kv::AppIntroGameView::init();
    window->addSubview(intro);
    ASSERT_TRUE(waitFor([&] { return !intro->skipButton()->isHidden() && shownQuestion() == "1"; }));
    const int topBar = int(intro->skipButton()->frame().maxY());
    for (int q = 1; q <= 5; ++q) {
      SCOPED_TRACE(q);
      ASSERT_TRUE(waitFor([&] { return shownQuestion() == std::to_string(q); }));
      const std::string last = quiz(
          "document.querySelector('.question.current li:last-child button').getBoundingClientRect().bottom");
      EXPECT_LE(std::strtod(last.c_str(), nullptr), height) << "the fourth answer ends on the screen: " << last;
      if (q == 1) kvtest::snapshot(*window, scratch("snapshots"), "intro_quiz_" + std::to_string(int(height)) + ".png");
      quiz("window.scrollTo(0, document.documentElement.scrollHeight)");
      const std::string under = quiz(
          "(() => { const hits = []; for (let y = 1; y < " + std::to_string(topBar) +
          "; y += 4) for (let x = 4; x < innerWidth; x += 16) { const e = document.elementFromPoint(x, y);"
          " if (e && e !== document.body && e !== document.documentElement) hits.push(e.tagName + '@' + y); }"
          " return hits.slice(0, 5).join(' '); })()");
      EXPECT_EQ(under, "") << "scrolled by " << quiz("String(window.scrollY)");
      quiz("window.scrollTo(0, 0)");
      answer(q, "A");
    }
    ASSERT_TRUE(waitFor([&] { return shownQuestion().empty(); }));
    intro->removeFromSuperview();
    intro.reset();
  }
}

// The quiz's web page and its web process go when the intro ends; the intro stays with the home
// screen.
TEST_F(QuizPageTest, TheEndedIntroLetsItsPageAndItsWebProcessGo) {
  const auto before = kvtest::webProcesses();
  intro = kv::AppIntroGameView::init();
  window->addSubview(intro);
  ASSERT_TRUE(waitFor([&] { return shownQuestion() == "1"; }));
  std::vector<pid_t> quizProcesses;
  for (pid_t pid : kvtest::webProcesses())
    if (std::find(before.begin(), before.end(), pid) == before.end()) quizProcesses.push_back(pid);
  ASSERT_EQ(quizProcesses.size(), 1u);
  std::weak_ptr<ui::WebEngine> engine = intro->gameWebView()->webView()->engine();

  intro->removeView();
  ASSERT_TRUE(waitFor([&] { return intro->superview() == nullptr; }));
  EXPECT_EQ(intro->gameWebView()->webView(), nullptr);
  EXPECT_TRUE(engine.expired());
  EXPECT_TRUE(waitFor([&] {
    const auto now = kvtest::webProcesses();
    return std::find(now.begin(), now.end(), quizProcesses[0]) == now.end();
  })) << "the web process "
      << quizProcesses[0] << " is still there";
}

}  // namespace
