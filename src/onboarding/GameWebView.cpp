/*
 * Runs the intro quiz page from the app's resource bundle inside a web view and connects it to
 * native code through a script bridge. initWithFrame constructs the view, then setUp registers the
 * bridge handlers, loads the page and starts watching for logins. Each handler, callback and
 * delayed reload holds the view weakly and does nothing once it is gone. A submission from the
 * page is kept in result_. On the next login it is sent to the server once, and postHash_ is taken
 * from the reply. releasePage drops the web view and the bridge, after which page actions do
 * nothing.
 */
#include "onboarding/GameWebView.h"

#include <charconv>
#include <cstdio>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "base/ImageAddress.h"
#include "network/KVHTTPRequest.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/web/web_bridge_message.h"
#include "platform/web/web_request.h"
#include "services/web_image/web_image_manager.h"

namespace kv {
namespace {

constexpr char kBundleName[] = "GameWeb";

// "code" as the server may write it: a number, or a text starting with one.
std::optional<std::int64_t> integerOf(const fnd::Value& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  // A float is truncated toward zero, so 1003.9 reads as 1003.
  if (value.is_number_float()) return static_cast<std::int64_t>(value.get<double>());
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ') ++begin;
  std::int64_t n = 0;
  // Leading spaces are skipped and then the leading digits are parsed. " 1003 ok" gives 1003.
  // "+1003", "abc" and values too large for int64 all fail and give none.
  auto [stop, ec] = std::from_chars(begin, end, n);
  if (ec != std::errc() || stop == begin) return std::nullopt;
  return n;
}

}  // namespace

// --- The bundled page ------------------------------------------------------------------------

std::optional<GameWebPage> GameWebPage::bundled() {
  auto bundle = fnd::Bundle::main().subBundle(kBundleName);
  if (!bundle) return std::nullopt;
  auto index = bundle->pathForResource("index", "html");
  if (!index) return std::nullopt;
  // The folder URL is made as a directory URL, so relative script and style paths resolve inside
  // the folder.
  return GameWebPage{bundle->path(), *index, fnd::fileURL(bundle->path(), true), fnd::fileURL(*index)};
}

bool GameWebPage::contains(const fnd::URL& url) const {
  if (url.scheme() != "file") return false;
  if (ui::pageFilePath(url, folder).ok()) return true;
  // The folder itself: the address of the page's text.
  auto path = ui::pageFilePath(url, folder.parent_path());
  std::error_code ec;
  // With the error code, weakly_canonical returns an empty path on failure, so the comparison is
  // then false.
  return path.ok() && *path == std::filesystem::weakly_canonical(folder, ec);
}

// --- The view --------------------------------------------------------------------------------

std::shared_ptr<GameWebView> GameWebView::initWithFrame(const gfx::Rect& frame) {
  auto view = std::make_shared<GameWebView>(frame);
  view->setUp();
  return view;
}

// The bundle is looked up only once. Every later load and check uses this result.
GameWebView::GameWebView(const gfx::Rect& frame) : View(frame), page_(GameWebPage::bundled()) {
  webView_ = std::make_shared<ui::WebView>(frame);
  webView_->setBackgroundColor(kBackgroundColor);
  addSubview(webView_);
}

// Made once owned, so the bridge and the handlers can hold the view weakly.
void GameWebView::setUp() {
  // shared_from_this needs an owning shared_ptr, which is why this is not done in the constructor.
  auto self = std::static_pointer_cast<GameWebView>(shared_from_this());
  std::weak_ptr<GameWebView> weak = self;
  // This third callback receives messages that have no registered handler.
  bridge_ = ui::WebScriptBridge::bridgeForWebView(webView_, std::weak_ptr<ui::WebViewDelegate>(self),
                                                  [weak](const fnd::Value& data, const ui::WebScriptBridge::Reply&) {
                                                    if (auto self = weak.lock())
                                                      self->log("JS: " + ui::excerptForLog(data.dump()));
                                                  });
  registerHandler("submitAnswers", [](GameWebView& self, const fnd::Value& data) {
    // The block sees the submission first. A later submission replaces the stored one, so only the
    // latest is sent.
    if (self.submitResultBlock_) self.submitResultBlock_(data);
    self.result_ = data;
  });
  registerHandler("showSkipButton", [](GameWebView& self, const fnd::Value&) {
    if (self.showSkipButtonBlock_) self.showSkipButtonBlock_(true);
  });
  registerHandler("hideSkipButton", [](GameWebView& self, const fnd::Value&) {
    if (self.showSkipButtonBlock_) self.showSkipButtonBlock_(false);
  });
  registerHandler("showBackButton", [](GameWebView& self, const fnd::Value&) {
    if (self.showBackButtonBlock_) self.showBackButtonBlock_(true);
  });
  registerHandler("hideBackButton", [](GameWebView& self, const fnd::Value&) {
    if (self.showBackButtonBlock_) self.showBackButtonBlock_(false);
  });
  // The handlers exist before the page loads, so messages the page sends while starting are
  // handled.
  loadNativeHTML();
  fnd::NotificationCenter::defaultCenter()->addObserver<GameWebView>(
      self, notificationLoginSuccess,
      [](GameWebView& self, const fnd::Notification&) { self.loginSuccessNotification(); });
}

void GameWebView::registerHandler(const std::string& name,
                                  std::function<void(GameWebView&, const fnd::Value&)> action) {
  std::weak_ptr<GameWebView> weak = std::static_pointer_cast<GameWebView>(shared_from_this());
  bridge_->registerHandler(
      name, [weak, action = std::move(action)](const fnd::Value& data, const ui::WebScriptBridge::Reply&) {
        // The handler holds the view weakly, so the bridge does not keep the view alive.
        auto self = weak.lock();
        // A page from elsewhere has no say over the intro.
        if (self && self->showsBundledPage()) action(*self, data);
      });
}

bool GameWebView::showsBundledPage() const {
  // After releasePage there is no web view, so this is false and no handler acts.
  auto url = webView_ ? webView_->currentURL() : std::nullopt;
  return page_ && url && page_->contains(*url);
}

void GameWebView::log(const std::string& line) const {
  if (log_) return log_(line);
  std::fprintf(stderr, "%s\n", line.c_str());
}

// --- The page --------------------------------------------------------------------------------

void GameWebView::loadNativeHTML() {
  if (!page_) return log("error: the quiz page is not in the bundle");
  if (!webView_) return;  // let go
  auto html = fnd::files::read(page_->index);
  if (!html) return log("error: " + html.error().message);
  // Giving the folder URL as the base makes the first navigation pass webViewShouldStartLoad
  // through contains' folder-itself case.
  webView_->loadHTMLString(*html, page_->folderURL);
}

void GameWebView::gotoBack() {
  if (bridge_) bridge_->callHandler("questionCtrl", "back");
}

void GameWebView::releasePage() {
  // A second call does nothing. A reload already posted by webViewDidFailLoad also finds no web
  // view and stops.
  if (!webView_) return;
  webView_->stopLoading();
  webView_->setDelegate({});
  webView_->removeFromSuperview();
  bridge_.reset();
  webView_.reset();
}

bool GameWebView::webViewShouldStartLoad(ui::WebView&, const ui::WebRequest& request, ui::WebNavigationType) {
  return page_ && page_->contains(request.url);
}

void GameWebView::webViewDidFinishLoad(ui::WebView&) {
  // Resetting the count here makes kMaxReloads count failures in a row, not failures in total.
  reloads_ = 0;
  if (webFinishLoadBlock_) webFinishLoadBlock_();
}

void GameWebView::webViewDidFailLoad(ui::WebView&, const fnd::Error& error) {
  // The third failure in a row still posts a reload; the fourth only logs. Because the count is
  // not reset here, later failures only log until a load finishes.
  if (reloads_ >= kMaxReloads) return log("error: the quiz page did not load: " + error.message);
  ++reloads_;
  std::weak_ptr<GameWebView> weak = std::static_pointer_cast<GameWebView>(shared_from_this());
  // The posted reload holds the view weakly, so a pending reload does not keep the view alive.
  fnd::RunLoop::main().postDelayed(kReloadDelay, [weak] {
    if (auto self = weak.lock()) self->loadNativeHTML();
  });
}

// --- After a login ---------------------------------------------------------------------------

void GameWebView::loginSuccessNotification() {
  auto user = AccountManager::sharedManager()->userModel();
  if (!user) return;
  // The intro's score share takes the avatar from the image cache.
  if (auto avatar = imageURLWithAddress(user->icon))
    svc::WebImageManager::sharedManager()->downloadImageWithURL(
        avatar, svc::WebImageOption::RetryFailed, nullptr,
        [](const gfx::ImagePtr&, const std::optional<fnd::Error>&, svc::ImageCacheType,
           const std::optional<fnd::URL>&) {});
  // Without a user id the submission is kept, so a later login with an id can still send it.
  if (!result_ || !user->didudozed || user->didudozed->empty()) return;
  // The stored submission is cleared before the request. A second login cannot send it twice, and
  // it is not restored if the request fails.
  const fnd::Value submission = std::move(*result_);
  result_.reset();
  sendAnswers(submission, *user->didudozed);
}

void GameWebView::sendAnswers(const fnd::Value& submission, const std::string& userId) {
  fnd::Value parameters = {{"type", "0"}, {"client", "mobile"}, {"didudozed", userId}};
  if (submission.is_object()) {
    // Other keys are dropped. A submission that is not an object sends only the three fixed
    // fields.
    for (const char* key : {"questions", "options"})
      if (auto it = submission.find(key); it != submission.end()) parameters[key] = *it;
  }
  std::weak_ptr<GameWebView> weak = std::static_pointer_cast<GameWebView>(shared_from_this());
  KVHTTPRequest::manager()->postRequest(
      GlobalManager::sharedManager()->baseURLString() + "/game/answer", parameters,
      [weak](const AnswerObject& answer) {
        auto self = weak.lock();
        const fnd::Value* json = answer.json();
        // A reply that is not a JSON object, or that arrives after the view is gone, is ignored
        // without a log.
        if (!self || !json || !json->is_object()) return;
        auto code = json->find("code");
        auto data = json->find("data");
        // Code 1003, "1003" and 1003.0 all match. A missing code, any other code, or data that is
        // not an object leaves postHash_ as it was.
        if (code == json->end() || integerOf(*code) != kAnswersKeptCode || data == json->end() || !data->is_object())
          return;
        auto hash = data->find("post_hash");
        // A missing or null hash keeps the previous value.
        if (hash != data->end() && !hash->is_null()) self->postHash_ = fnd::queryValueText(*hash);
      },
      [weak](const fnd::Error& error) {
        if (auto self = weak.lock()) self->log("error: " + error.message);
      });
}

}  // namespace kv
