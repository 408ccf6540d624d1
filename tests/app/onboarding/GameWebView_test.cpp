// The quiz's web view: the bundled page and its bridge (played by hand on the text-only
// engine), the answers sent after a login, and the bounded reloads of a page that fails.
#include "onboarding/GameWebView.h"

#include <gtest/gtest.h>

#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/run_loop.h"
#include "platform/web/web_bridge_message.h"
#include "services/web_image/image_cache.h"
#include "tests/app/onboarding/onboarding_test_env.h"

namespace {

using kv::GameWebView;
using kvtest::RecordingServer;

class GameWebViewTest : public kvtest::IntroTestEnvironment {
 protected:
  void SetUp() override {
    IntroTestEnvironment::SetUp();
    // The view fills the window, so later frame-based checks in the environment see the whole
    // page.
    view = GameWebView::initWithFrame(window->bounds());
    view->setLogHandler([this](const std::string& line) { logged.push_back(line); });
    // Each submission is recorded as "submit " plus the payload's dump, so a test can compare the
    // exact value the page sent, in order with the other callbacks.
    view->setSubmitResultBlock([this](const fnd::Value& data) { events.push_back("submit " + data.dump()); });
    view->setWebFinishLoadBlock([this] { events.push_back("loaded"); });
    view->setShowBackButtonBlock([this](bool show) { events.push_back(show ? "back shown" : "back hidden"); });
    view->setShowSkipButtonBlock([this](bool show) { events.push_back(show ? "skip shown" : "skip hidden"); });
    window->addSubview(view);
    // Draining the loop lets the bundled page finish loading before any test starts, which is why
    // every test begins with "loaded" already in events.
    loop.runUntilIdle();
  }
  // This plays the page's side of the bridge: it calls the handler `name` with `data` (null by
  // default), then drains the loop so the view's callbacks have run before the caller checks
  // anything.
  void fromPage(const std::string& name, fnd::Value data = nullptr) {
    page(view->webView())->callHandler(name, std::move(data));
    loop.runUntilIdle();
  }
  // A login through the Weibo page, as the user makes it.
  void logIn() {
    manager()->loginOAuthWithPlatform("sina", root, nullptr);
    answerLoginPage(true);
    // A failed ASSERT in this void helper ends only the helper, so the calling test carries on
    // after it.
    ASSERT_TRUE(manager()->isAlreadyLogged());
  }
  // These are the requests the test server recorded on the answer path; their count is how many
  // submissions actually went out.
  std::vector<RecordingServer::Request> answersSent() { return server.requests("/game/answer"); }

  std::shared_ptr<GameWebView> view;
  std::vector<std::string> events, logged;
};

TEST_F(GameWebViewTest, TheBundledPageLoadsAndItsHandlersReachTheIntro) {
  const auto bundled = kv::GameWebPage::bundled();
  ASSERT_TRUE(bundled);
  ASSERT_TRUE(view->webView()->currentURL());
  // The page is loaded as text with the bundle's folder as its base, so the current URL is that
  // folder rather than a file inside it.
  EXPECT_EQ(*view->webView()->currentURL(), bundled->folderURL) << "the page's text with the bundle's folder as base";
  EXPECT_NE(view->webView()->pageText().find("早晨的第一杯，你会选"), std::string::npos)
      << "its questions read as text";
  EXPECT_EQ(view->webView()->backgroundColor(), gfx::Color::rgb(235, 235, 233));
  EXPECT_EQ(events, std::vector<std::string>{"loaded"});

  fromPage("showBackButton");
  // The payload sent with "hideBackButton" is ignored: it still yields just "back hidden".
  fromPage("hideBackButton", "ignored");
  fromPage("showSkipButton");
  fromPage("hideSkipButton");
  const fnd::Value submission = {{"score", 72}, {"questions", {1, 2}}, {"options", {"A", "C"}}};
  fromPage("submitAnswers", submission);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "back shown", "back hidden", "skip shown", "skip hidden",
                                              "submit " + submission.dump()}));
  // The view also keeps the submitted value as its result, which is what a later login sends.
  EXPECT_EQ(view->result(), submission);

  // The native back steps the page: its handler hears "back".
  view->gotoBack();
  loop.runUntilIdle();
  ASSERT_FALSE(page(view->webView())->receivedMessages().empty());
  // The last message the page received is parsed as a bridge call, so the check is on the handler
  // it names and its data, not on raw text.
  const auto call = ui::WebBridgeMessage::parse(page(view->webView())->receivedMessages().back());
  ASSERT_TRUE(call);
  EXPECT_EQ(call->handlerName, "questionCtrl");
  EXPECT_EQ(call->data, "back");
}

TEST_F(GameWebViewTest, MessagesWithoutAHandlerNameAreOnlyLogged) {
  // Clearing events drops the "loaded" from SetUp, so the emptiness check below concerns only this
  // message.
  events.clear();
  page(view->webView())->send({{"note", "quiz ready"}});
  loop.runUntilIdle();
  // A message with no handler name reaches only the log handler, as "JS: " followed by the compact
  // JSON.
  EXPECT_EQ(logged, std::vector<std::string>{R"(JS: {"note":"quiz ready"})"});
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(view->result());
}

TEST_F(GameWebViewTest, TheViewNeverLeavesTheBundlesFolder) {
  const auto bundled = kv::GameWebPage::bundled();
  ASSERT_TRUE(bundled);
  const std::string folder = bundled->folderURL.absoluteString();
  struct Case {
    std::string url;
    bool inside;
  };
  // The percent-encoded ".." must count as outside too, as must other schemes and the test
  // server's own origin.
  const Case cases[] = {
      {folder, true},
      {folder + "index.html#/score/80", true},
      {folder + "quiz.css", true},
      {folder + "../settings.json", false},
      {folder + "%2E%2E/settings.json", false},
      {"file:///etc/passwd", false},
      {server.origin() + "/try/script", false},
      {"about:blank", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto url = fnd::URL::parse(c.url);
    ASSERT_TRUE(url);
    EXPECT_EQ(bundled->contains(*url), c.inside);
  }
  // A page elsewhere is refused: the quiz stays.
  view->webView()->loadRequest(*ui::WebRequest::withURLString(server.origin() + "/try/script"));
  loop.runUntilIdle();
  EXPECT_EQ(*view->webView()->currentURL(), bundled->folderURL);
  EXPECT_TRUE(server.requests("/try/script").empty());
}

TEST_F(GameWebViewTest, TheAnswersGoOnceAfterTheFirstLoginThatFollowsThem) {
  // Two submissions before any login send nothing; the second replaces the first, and its score is
  // given as text.
  fromPage("submitAnswers", {{"score", 40}, {"questions", {1}}, {"options", {"B"}}});
  const fnd::Value second = {{"score", "88"}, {"questions", {1, 2, 3, 4, 5}}, {"options", {"A", "A", "B", "A", "C"}}};
  fromPage("submitAnswers", second);
  EXPECT_TRUE(answersSent().empty()) << "nothing before a login";

  logIn();
  auto sent = answersSent();
  ASSERT_EQ(sent.size(), 1u) << "only the last submission";
  EXPECT_EQ(sent[0].method, "POST");
  // The map is copied so the appid, sign and version fields can be erased before the rest is
  // compared as one map.
  std::map<std::string, std::string> fields = sent[0].params;
  EXPECT_FALSE(fields["sign"].empty()) << "signed like the API";
  EXPECT_EQ(fields["appid"], kv::KVNetworkConfigManager::sharedManager()->applicationId());
  for (const char* key : {"appid", "sign", "version"}) fields.erase(key);
  // What remains is the user's didudozed from the served user data and the last submission's
  // questions and options as JSON text; the score is not among the fields.
  EXPECT_EQ(fields, (std::map<std::string, std::string>{{"type", "0"},
                                                        {"client", "mobile"},
                                                        {"didudozed", "10086"},
                                                        {"questions", "[1,2,3,4,5]"},
                                                        {"options", R"(["A","A","B","A","C"])"}}))
      << "no session parameters";
  EXPECT_EQ(view->postHash(), "hash-1");
  // The result is cleared once sent, which is why the later login below sends nothing.
  EXPECT_FALSE(view->result());

  // A later login sends nothing again.
  manager()->logoutWithCompletion(nullptr);
  loop.runUntilIdle();
  logIn();
  EXPECT_EQ(answersSent().size(), 1u);
}

// With code 1003, as a number or as text, and a data object, post_hash becomes the hash; any other
// code, or no data, leaves it unset.
TEST_F(GameWebViewTest, TheHashComesOnlyWithCode1003AsANumberOrAText) {
  struct Case {
    const char* name;
    fnd::Value answer;
    std::optional<std::string> hash;
  };
  const Case cases[] = {
      {"number", {{"code", 1003}, {"data", {{"post_hash", "n-1"}}}}, "n-1"},
      {"text", {{"status", true}, {"code", "1003"}, {"data", {{"post_hash", "t-1"}}}}, "t-1"},
      {"another code", {{"code", 1002}, {"data", {{"post_hash", "x"}}}}, std::nullopt},
      {"no data", {{"code", 1003}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This sets the server's reply for the next answer request.
    answerAnswers(c.answer);
    // Each case needs a new view, since the previous one has already sent its result and cleared
    // it.
    view = GameWebView::initWithFrame(window->bounds());
    view->setLogHandler([this](const std::string& line) { logged.push_back(line); });
    loop.runUntilIdle();
    // The submission carries only a score, so the request must leave out questions and options.
    page(view->webView())->callHandler("submitAnswers", {{"score", 10}});
    loop.runUntilIdle();
    logIn();
    EXPECT_EQ(view->postHash(), c.hash);
    const auto last = answersSent().back();
    EXPECT_EQ(last.params.count("questions") + last.params.count("options"), 0u) << "left out when not submitted";
    // Logging out lets the next case's logIn act as a fresh login.
    manager()->logoutWithCompletion(nullptr);
    loop.runUntilIdle();
  }

  // A refused request is logged; the hash stays as it was.
  server.on("/game/answer", RecordingServer::Reply{500, "down", "text/plain"});
  page(view->webView())->callHandler("submitAnswers", {{"score", 10}});
  loop.runUntilIdle();
  logIn();
  EXPECT_EQ(view->postHash(), std::nullopt);
  ASSERT_FALSE(logged.empty());
  EXPECT_TRUE(logged.back().starts_with("error: ")) << logged.back();
}

TEST_F(GameWebViewTest, ALoginAfterASkippedQuizSendsNothingButCachesTheAvatar) {
  logIn();
  EXPECT_TRUE(answersSent().empty());
  const std::string avatar = server.origin() + "/images/avatar.png";
  auto cache = svc::ImageCache::sharedImageCache();
  // After login the avatar from the served user data is in both the memory cache and the disk
  // cache, keyed by its URL.
  EXPECT_NE(cache->imageFromMemoryCacheForKey(avatar), nullptr);
  EXPECT_NE(cache->imageFromDiskCacheForKey(avatar), nullptr);

  // A user without an id sends nothing either, and keeps the answers.
  manager()->logoutWithCompletion(nullptr);
  loop.runUntilIdle();
  fnd::Value nameless = kvtest::sampleUser();
  // Without didudozed the answers are not sent, yet the view still holds them as its result.
  nameless.erase("didudozed");
  serveUserData(nameless);
  fromPage("submitAnswers", {{"score", 30}});
  logIn();
  EXPECT_TRUE(answersSent().empty());
  EXPECT_TRUE(view->result());
}

// A web engine whose every load fails, counting the loads.
class FailingEngine : public ui::WebEngine {
 public:
  // The counter belongs to the test, which reads it between runs of the loop.
  explicit FailingEngine(int* loads) : loads_(loads) {}
  void setClient(ui::WebEngineClient* client) override { client_ = client; }
  void loadRequest(const ui::WebRequest&) override { fail(); }
  void loadHTMLString(const std::string&, const std::optional<fnd::URL>&) override { fail(); }
  void stopLoading() override {}
  void reload() override {}
  void goBack() override {}
  void goForward() override {}
  bool canGoBack() const override { return false; }
  bool canGoForward() const override { return false; }
  bool isLoading() const override { return false; }
  std::optional<ui::WebRequest> request() const override { return std::nullopt; }
  std::optional<fnd::URL> currentURL() const override { return std::nullopt; }
  std::string title() const override { return ""; }
  std::string pageText() const override { return ""; }
  fnd::Result<std::string> evaluateScript(std::string_view) override { return std::string(); }
  void postScriptMessage(const std::string&) override {}
  void drawPage(gfx::DrawingContext&, const gfx::Rect&) override {}

 private:
  // The load is counted at once, but the failure is reported on a later turn of the main loop, so
  // the view hears of it asynchronously.
  void fail() {
    ++*loads_;
    fnd::RunLoop::main().post([this] {
      if (client_) client_->webEngineDidFailLoad({"test", 1, "no page"});
    });
  }
  int* loads_;
  ui::WebEngineClient* client_ = nullptr;
};

// The first load happens at creation (1 by 0.5 s), then one reload per second; by 3 s there are 4
// loads, the first plus three retries, and none come after that.
TEST_F(GameWebViewTest, APageThatKeepsFailingIsLoadedAgainThreeTimesASecondApart) {
  int loads = 0;
  // Every web view created from here on gets a FailingEngine; the factory is reset at the end so
  // it does not reach other tests.
  ui::setWebEngineFactory([&loads] { return std::make_shared<FailingEngine>(&loads); });
  auto failing = GameWebView::initWithFrame(window->bounds());
  failing->setLogHandler([this](const std::string& line) { logged.push_back(line); });
  loop.runFor(0.5);
  EXPECT_EQ(loads, 1);
  loop.runFor(0.5);
  EXPECT_EQ(loads, 2);
  loop.runFor(2);
  EXPECT_EQ(loads, 4);
  loop.runFor(10);
  EXPECT_EQ(loads, 4) << "then left as it is";
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back(), "error: the quiz page did not load: no page");
  ui::setWebEngineFactory(nullptr);
}

}  // namespace
