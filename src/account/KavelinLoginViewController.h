#pragma once
// The phone-login page ("手机登录"): the product site's phone-number login shown in a web view,
// presented modally in a navigation controller. It stays on the product's site (the production
// site root of the settings): a navigation to another site is refused. When a page under
// "/auth/phone" finishes with a "response" in its address, that login answer signs the user in
// (AccountManager::loginWithPhoneAnswer) and the page closes: reporting YES once the session is
// committed, or NO with the alert "登录失败" when the answer does not read or the login fails. A
// load failure closes it with "网络不佳，暂时无法登录" and NO. The back item closes it and reports
// nothing. Nothing of the page's addresses, the answer or its token is logged. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/BaseViewController.h"
#include "platform/foundation/url.h"
#include "platform/web/web_view.h"

namespace kv {

class KavelinLoginViewController : public BaseViewController, public ui::WebViewDelegate {
 public:
  using Completion = std::function<void(bool success, const std::optional<fnd::Error>& error)>;

  static constexpr const char kTitle[] = "手机登录";
  static constexpr const char kNetworkNotice[] = "网络不佳，暂时无法登录";
  static constexpr const char kFailureNotice[] = "登录失败";
  // The path of the phone login on the product's site.
  static constexpr const char kPath[] = "/auth/phone";

  // The page's address: the production site root followed by kPath.
  static std::optional<fnd::URL> phoneLoginURL();

  std::string className() const override { return "KavelinLoginViewController"; }

  // Stores the handler of the page's result when one is given.
  void loginCompletion(Completion completion);

  // The back item, the title and a web view over the whole view loading phoneLoginURL().
  void viewDidLoad() override;
  // Goes now if it was told to close while it was still coming in.
  void viewDidAppear(bool animated) override;
  // The back item: closes the page without a result (unless a login is already on its way,
  // whose result still reaches the handler).
  void backItemPressed(ui::Control* sender) override;

  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }

  // --- ui::WebViewDelegate ---
  // Only addresses of the product's site (the scheme, host and port of phoneLoginURL()).
  bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebRequest& request, ui::WebNavigationType type) override;
  // Reads the login answer from the page's address when it has one.
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoad(ui::WebView& webView, const fnd::Error& error) override;

  // Closes the page (once), animated, showing the alert "提示" / `notice` when given; when it
  // has gone, callbackLoginStatus(status).
  void hideSelfWithNotice(const std::optional<std::string>& notice, bool status);
  // YES: the handler gets YES and no error; NO: NO and an error of code 0 without domain.
  void callbackLoginStatus(bool status);

 private:
  // Dismisses the presented page; when it has gone, reports closingStatus_.
  void dismissPage();

  std::shared_ptr<ui::WebView> webView_;
  Completion loginCompletionBlock_;
  bool closingStatus_ = false;
  bool dismissWhenShown_ = false;
  bool loggingIn_ = false;  // an answer was read; its login is on its way
  bool closing_ = false;    // the page is closing or closed
  bool closedByBack_ = false;
};

}  // namespace kv
