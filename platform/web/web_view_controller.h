#pragma once
// A screen showing one web page: a web view filling the screen and, when wanted, a tool bar at
// the bottom with back, forward, reload and share buttons. Back and forward are enabled while
// the page history allows them; share calls the app's share action, or else offers the page's
// address in a sheet (copy it, or open it outside the app). The page is the screen's
// URL, loaded once the view exists (and again whenever the URL changes), with the local cache
// ignored and a 4.0 s timeout unless the app sets others. A load that fails (no connection, a
// timeout) covers the page with a failure notice until the next load starts; a tap on the
// notice loads again. A screen given no title takes the page's own once the page has one. The
// screen is its web view's delegate. Main thread only.
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/url.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/web/web_view.h"

namespace ui {

class WebViewController : public ViewController, public WebViewDelegate {
 public:
  static constexpr double kToolbarHeight = 44;
  static constexpr double kDefaultTimeout = 4.0;
  // Accessibility identifiers of the tool bar and its buttons.
  static constexpr const char kToolbarIdentifier[] = "web.toolbar";
  static constexpr const char kBackIdentifier[] = "web.back";
  static constexpr const char kForwardIdentifier[] = "web.forward";
  static constexpr const char kReloadIdentifier[] = "web.reload";
  static constexpr const char kShareIdentifier[] = "web.share";
  // The buttons of the share sheet.
  static constexpr const char kCopyLinkTitle[] = "复制链接";
  static constexpr const char kOpenOutsideTitle[] = "在浏览器中打开";
  static constexpr const char kCancelTitle[] = "取消";
  // The notice over a page that did not load, and its accessibility identifier.
  static constexpr const char kLoadFailedText[] = "网页加载失败，轻触重新加载";
  static constexpr const char kLoadFailedIdentifier[] = "web.loadFailed";

  // The page starts below the navigation bar rather than under it: the text engine has no
  // insets to keep its top clear of the bar.
  WebViewController() { setEdgesForExtendedLayout(RectEdge::None); }

  std::string className() const override { return "WebViewController"; }

  // The page to show; none shows nothing. Setting another URL loads it when the view exists
  // (else when it is loaded); the same URL again does nothing.
  const std::optional<fnd::URL>& URL() const { return url_; }
  void setURL(std::optional<fnd::URL> url);

  // Whether the tool bar is shown (the web view then ends above it). Off by default.
  bool showsToolbar() const { return showsToolbar_; }
  void setShowsToolbar(bool shows);

  // How the page's request is made. ReloadIgnoringLocalCacheData and 4.0 s by default; used
  // from the next load.
  URLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
  void setCachePolicy(URLRequestCachePolicy policy) { cachePolicy_ = policy; }
  double timeoutInterval() const { return timeout_; }
  void setTimeoutInterval(double seconds) { timeout_ = seconds; }

  // Called by the share button with this screen. None by default: the button then shows an
  // action sheet titled with the page's address, whose buttons copy it to the general
  // pasteboard or hand it to Application::openURL.
  void setShareAction(std::function<void(WebViewController&)> action);

  // The address the share button offers: the page shown (a page without an address of its
  // own, about:blank, counts as none), else the screen's URL; none when there is neither (the
  // share button is then disabled).
  std::optional<fnd::URL> pageAddress() const;

  // The screen's parts (loading the view on first use).
  const std::shared_ptr<WebView>& webView();
  const std::shared_ptr<View>& toolbar();
  const std::shared_ptr<Button>& backButton();
  const std::shared_ptr<Button>& forwardButton();
  const std::shared_ptr<Button>& reloadButton();
  const std::shared_ptr<Button>& shareButton();
  // The failure notice: hidden unless the last load failed; a tap on it calls reload.
  const std::shared_ptr<Button>& loadFailedView();

  // The tool bar's actions.
  void goBack();
  void goForward();
  // Reloads the page shown, or loads the URL when no page has arrived yet.
  void reload();
  void share();

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // The failure notice follows the loads: hidden as one starts, shown when one fails (a load
  // replaced by another is no failure).
  void webViewDidStartLoad(WebView& webView) override;
  void webViewDidFailLoad(WebView& webView, const fnd::Error& error) override;
  // Without a title of its own, the screen shows the page's (its document title).
  void webViewDidFinishLoad(WebView& webView) override;

 private:
  void loadURL();
  void updateToolbar();
  // Shows the page's title unless the screen was given one.
  void followPageTitle();
  void showShareSheet();
  std::shared_ptr<Button> makeToolbarButton(const char* identifier, int icon, void (WebViewController::*action)());

  std::optional<fnd::URL> url_;
  bool showsToolbar_ = false;
  URLRequestCachePolicy cachePolicy_ = URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
  double timeout_ = kDefaultTimeout;
  std::function<void(WebViewController&)> shareAction_;
  std::string pageTitle_;  // the page's title the screen took last

  std::shared_ptr<WebView> webView_;
  std::shared_ptr<View> toolbar_;
  std::shared_ptr<Button> back_, forward_, reload_, share_;
  std::shared_ptr<Button> loadFailed_;
};

}  // namespace ui
