#include "account/KavelinLoginViewController.h"

#include "Managers/AccountManager.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/alert_view.h"

namespace kv {
namespace {

int effectivePort(const fnd::URL& url) {
  if (url.port()) return *url.port();
  return url.scheme() == "https" ? 443 : 80;
}

// Whether `url` lies on the site of `site` (the same scheme, host and port).
bool onSite(const fnd::URL& url, const fnd::URL& site) {
  return url.scheme() == site.scheme() && url.host() == site.host() && effectivePort(url) == effectivePort(site);
}

// The decoded value of the query parameter `name` (the last when it repeats); none when the
// query has no such parameter with a value. Each piece is split at its first "=" before anything is
// decoded, so an encoded "&" or "=" stays inside its value. A value that does not decode is
// the empty text, an answer that does not read.
std::optional<std::string> queryParameter(std::string_view query, std::string_view name) {
  std::optional<std::string> found;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const size_t eq = piece.find('=');
    if (eq == std::string_view::npos) continue;  // a name without a value carries nothing
    auto key = fnd::percentDecode(piece.substr(0, eq));
    if (!key || *key != name) continue;
    auto value = fnd::percentDecode(piece.substr(eq + 1));
    found = value ? *value : std::string();
  }
  return found;
}

}  // namespace

std::optional<fnd::URL> KavelinLoginViewController::phoneLoginURL() {
  auto url = fnd::URL::parse(KVNetworkConfigManager::sharedManager()->productionURLString() + kPath);
  if (!url) return std::nullopt;
  return *url;
}

void KavelinLoginViewController::loginCompletion(Completion completion) {
  if (completion) loginCompletionBlock_ = std::move(completion);
}

void KavelinLoginViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The page starts below the navigation bar, so none of it hides under the bar.
  setEdgesForExtendedLayout(ui::RectEdge::None);
  setLeftBackItem();
  setTitle(kTitle);
  webView_ = std::make_shared<ui::WebView>(view()->bounds());
  webView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  webView_->setDelegate(std::static_pointer_cast<KavelinLoginViewController>(shared_from_this()));
  view()->addSubview(webView_);
  if (auto url = phoneLoginURL()) webView_->loadRequest(ui::WebRequest(*url));
}

void KavelinLoginViewController::backItemPressed(ui::Control* sender) {
  if (closing_) return;
  closing_ = true;
  closedByBack_ = true;
  BaseViewController::backItemPressed(sender);
}

bool KavelinLoginViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebRequest& request,
                                                        ui::WebNavigationType) {
  auto site = phoneLoginURL();
  return site && onSite(request.url, *site);
}

void KavelinLoginViewController::webViewDidFinishLoad(ui::WebView& webView) {
  if (loggingIn_ || closing_) return;
  auto site = phoneLoginURL();
  // The address the page ended on, after any redirect.
  auto address = webView.currentURL();
  if (!site || !address || !onSite(*address, *site)) return;
  // The answer counts only on the login's own pages.
  const std::string& path = address->path();
  if (path != kPath && !path.starts_with(std::string(kPath) + "/")) return;
  // A page without a query, or a query without an answer, is a step on the way.
  if (!address->query()) return;
  auto response = queryParameter(*address->query(), "response");
  if (!response) return;

  fnd::Value answer = fnd::Value::parse(*response, nullptr, /*allow_exceptions=*/false);
  if (answer.is_discarded()) {
    hideSelfWithNotice(std::string(kFailureNotice), false);
    return;
  }
  loggingIn_ = true;
  auto self = std::static_pointer_cast<KavelinLoginViewController>(shared_from_this());
  AccountManager::sharedManager()->loginWithPhoneAnswer(answer, [self](bool success, const std::optional<fnd::Error>&) {
    if (success) self->hideSelfWithNotice(std::nullopt, true);
    else self->hideSelfWithNotice(std::string(kFailureNotice), false);
  });
}

void KavelinLoginViewController::webViewDidFailLoad(ui::WebView&, const fnd::Error&) {
  if (loggingIn_ || closing_) return;
  hideSelfWithNotice(std::string(kNetworkNotice), false);
}

void KavelinLoginViewController::hideSelfWithNotice(const std::optional<std::string>& notice, bool status) {
  // Left with the back item while the login was on its way: its result is still reported.
  if (closedByBack_) {
    callbackLoginStatus(status);
    return;
  }
  if (closing_) return;
  closing_ = true;
  closingStatus_ = status;
  dismissPage();
  if (notice) std::make_shared<ui::AlertView>("提示", *notice, std::string("确定"))->show();
}

void KavelinLoginViewController::dismissPage() {
  auto self = std::static_pointer_cast<KavelinLoginViewController>(shared_from_this());
  if (dismissViewController(true, [self] { self->callbackLoginStatus(self->closingStatus_); })) return;
  // A page still sliding in cannot be dismissed yet: it goes as soon as it is in place.
  if (presentingViewController() && appearanceState() != ui::AppearanceState::Appeared) dismissWhenShown_ = true;
  else callbackLoginStatus(closingStatus_);
}

void KavelinLoginViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (!dismissWhenShown_) return;
  dismissWhenShown_ = false;
  dismissPage();
}

void KavelinLoginViewController::callbackLoginStatus(bool status) {
  if (!loginCompletionBlock_) return;
  if (status) loginCompletionBlock_(true, std::nullopt);
  else loginCompletionBlock_(false, fnd::Error{"", 0, kFailureNotice});
}

}  // namespace kv
