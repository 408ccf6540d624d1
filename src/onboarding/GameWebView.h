#pragma once
// The intro quiz: the bundled page ("GameWeb" resource bundle, "index.html") in a web view,
// joined to the intro screen through the script bridge. The page reports its answers
// ("submitAnswers") and asks for the skip and back buttons ("showSkipButton",
// "hideSkipButton", "showBackButton", "hideBackButton"); the native side steps it one question
// back ("questionCtrl" with "back"). The bridge acts only while the bundled page is shown, and
// the web view never leaves the bundle's folder.
//
// After the next login the stored answers go to the server ("<site root>/game/answer"), once;
// its "post_hash" is what the intro's score share links to. Every login also caches the
// user's avatar for that share. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/ui/core/view.h"
#include "platform/web/web_script_bridge.h"
#include "platform/web/web_view.h"

namespace kv {

// The bundled quiz page: the "GameWeb" resource bundle of the main bundle and its "index.html",
// with their file URLs (the folder's ends in "/"). None when the bundle lacks them.
struct GameWebPage {
  std::filesystem::path folder;
  std::filesystem::path index;
  fnd::URL folderURL;
  fnd::URL indexURL;

  static std::optional<GameWebPage> bundled();
  // Whether `url` is a file of the folder (or the folder itself).
  bool contains(const fnd::URL& url) const;
};

class GameWebView : public ui::View, public ui::WebViewDelegate {
 public:
  // The page's background while it loads.
  static constexpr gfx::Color kBackgroundColor = gfx::Color::rgb(235, 235, 233);
  // A page that fails to load is loaded again at most this often, this many seconds apart.
  static constexpr int kMaxReloads = 3;
  static constexpr double kReloadDelay = 1.0;
  // The answer code that carries the answers' hash.
  static constexpr std::int64_t kAnswersKeptCode = 1003;

  // The view with its web view, the bridge and its handlers; then the page loads and logins are
  // observed for as long as the view lives.
  static std::shared_ptr<GameWebView> initWithFrame(const gfx::Rect& frame);
  explicit GameWebView(const gfx::Rect& frame);  // use initWithFrame
  std::string className() const override { return "GameWebView"; }

  // --- What the page asks of the intro (each runs only while set) ---
  using SubmitResultBlock = std::function<void(const fnd::Value& submission)>;
  using ShowBlock = std::function<void(bool show)>;
  void setSubmitResultBlock(SubmitResultBlock block) { submitResultBlock_ = std::move(block); }
  // After every finished load of the page.
  void setWebFinishLoadBlock(std::function<void()> block) { webFinishLoadBlock_ = std::move(block); }
  void setShowBackButtonBlock(ShowBlock block) { showBackButtonBlock_ = std::move(block); }
  void setShowSkipButtonBlock(ShowBlock block) { showSkipButtonBlock_ = std::move(block); }

  // None once the page was let go.
  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
  const std::shared_ptr<ui::WebScriptBridge>& bridge() const { return bridge_; }
  // The server's hash of the answers sent; none until an answer with code 1003 brought one.
  const std::optional<std::string>& postHash() const { return postHash_; }
  // The page's last submission not sent yet; none before one and once sent.
  const std::optional<fnd::Value>& result() const { return result_; }

  // (Re)loads the page from the bundle: its text with the bundle's folder as base, so its own
  // scripts and styles come from there. Nothing (logged) when the bundle lacks it.
  void loadNativeHTML();
  // Steps the page one question back ("questionCtrl" with "back"); its reply is not used.
  void gotoBack();
  // Lets the page go for good, once the intro no longer shows it: the web view, its engine and
  // the bridge. (A browser engine's page holds a web process of its own.) What the page
  // submitted, the answers' hash and the login observer stay; loads and steps back do nothing
  // after.
  void releasePage();
  // After a login: caches the avatar of the signed-in user, and sends the stored submission
  // when there is one and the user has an id: "type" "0", "client" "mobile", its "questions"
  // and "options" as given, "didudozed". The submission is then forgotten, so a later login
  // sends nothing; an answer whose "code" reads 1003 with data sets postHash from its
  // "post_hash". A failure is logged.
  void loginSuccessNotification();

  // Where the view's log lines go (standard error by default): the page's messages without a
  // handler ("JS: ..."), failures of the answers' request ("error: ...").
  void setLogHandler(std::function<void(const std::string& line)> handler) { log_ = std::move(handler); }

  // --- WebViewDelegate (through the bridge) ---
  // Refuses every navigation out of the bundle's folder.
  bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebRequest& request, ui::WebNavigationType type) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  // Loads the page again kReloadDelay later, up to kMaxReloads times in a row.
  void webViewDidFailLoad(ui::WebView& webView, const fnd::Error& error) override;

 private:
  void setUp();
  // Whether the page shown is the bundled one (the bridge's handlers act only then).
  bool showsBundledPage() const;
  void registerHandler(const std::string& name, std::function<void(GameWebView&, const fnd::Value&)> action);
  void sendAnswers(const fnd::Value& submission, const std::string& userId);
  void log(const std::string& line) const;

  SubmitResultBlock submitResultBlock_;
  std::function<void()> webFinishLoadBlock_;
  ShowBlock showBackButtonBlock_;
  ShowBlock showSkipButtonBlock_;
  std::shared_ptr<ui::WebView> webView_;
  std::optional<std::string> postHash_;
  std::shared_ptr<ui::WebScriptBridge> bridge_;
  std::optional<fnd::Value> result_;
  std::optional<GameWebPage> page_;
  int reloads_ = 0;
  std::function<void(const std::string&)> log_;
};

}  // namespace kv
