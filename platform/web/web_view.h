#pragma once
// The web view: a view showing a web page through a web engine (web_engine.h), with a delegate
// that may refuse navigations and hears about loads, the history, scripts, and the channel the
// script bridge talks over. The page lies in a scroll view (`scrollView()`): a page longer than
// the view scrolls, each new page shows from its top, and a tap on the page goes to the engine
// (which follows a link there). An engine that takes touches itself (WpeWebEngine) gets every
// touch instead and scrolls the page on its own; while a field of its page has the focus the
// page takes typing (the keyboard rises). A link to what the view does not show (tel:, mailto:,
// another app's address, the app's own, a file) goes to the phone as on a phone, the page
// staying as it was (loadsPageNavigation). Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/result.h"
#include "platform/ui/core/text_input.h"
#include "platform/ui/core/view.h"
#include "platform/ui/lists/scroll_view.h"
#include "platform/web/web_engine.h"
#include "platform/web/web_request.h"

namespace ui {

class WebView;

// What a web view tells its delegate. Every call but shouldStartLoad comes from the run loop,
// never inside the web view call that started the load.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // Asked before every navigation (loads, links, back, forward, reload); false refuses it.
  // Asked too about a link the view hands to the phone (loadsPageNavigation), which false keeps
  // from it. Yes by default.
  virtual bool webViewShouldStartLoad(WebView& webView, const WebRequest& request, WebNavigationType type) {
    return true;
  }
  virtual void webViewDidStartLoad(WebView& webView) {}
  // The page arrived and is shown (also for a page answered with an HTTP error status).
  virtual void webViewDidFinishLoad(WebView& webView) {}
  // The load failed (no connection, timeout, refused file...); the page shown before stays.
  virtual void webViewDidFailLoad(WebView& webView, const fnd::Error& error) {}
};

class WebView : public View, private WebEngineClient {
 public:
  // A web view on `engine`, or on a new engine from makeWebEngine() when null. White, showing
  // nothing until a page is loaded.
  explicit WebView(const gfx::Rect& frame = {}, std::shared_ptr<WebEngine> engine = nullptr);
  ~WebView() override;

  std::string className() const override { return "WebView"; }

  // The delegate, held weakly.
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // --- Loading (see WebEngine for what each reports) ---

  void loadRequest(const WebRequest& request);
  // Shows `html` as a page at `baseURL` (relative resources and links resolve against it).
  void loadHTMLString(const std::string& html, const std::optional<fnd::URL>& baseURL = std::nullopt);
  void stopLoading();
  void reload();
  void goBack();
  void goForward();
  bool canGoBack() const;
  bool canGoForward() const;
  bool isLoading() const;

  // The request of the page shown (final URL after redirects); none before the first page.
  std::optional<WebRequest> request() const;
  // The page's address; none before the first page.
  std::optional<fnd::URL> currentURL() const;
  // The page's title, "" when none.
  std::string title() const;
  // The page's visible text, "" when none.
  std::string pageText() const;

  // Runs `script` in the page; its value as text ("" when none), or an error when it throws
  // or the page does not answer (see WebEngine::evaluateScript).
  fnd::Result<std::string> evaluateScript(std::string_view script);

  // Runs after anything that may change canGoBack, canGoForward or isLoading (a screen's tool
  // bar follows it). Later, on the run loop.
  void setNavigationStateHandler(std::function<void()> handler) { stateHandler_ = std::move(handler); }

  // --- The script channel (the script bridge speaks over it; web_bridge_message.h) ---

  // What receives the messages the page's scripts post; empty drops them.
  void setScriptMessageHandler(std::function<void(const std::string& message)> handler) {
    scriptHandler_ = std::move(handler);
  }
  // Hands `message` to the page's scripts, later.
  void postScriptMessage(const std::string& message);

  const std::shared_ptr<WebEngine>& engine() const { return engine_; }

  // The scroll view the page lies in (the page is its one subview, as tall as the page laid
  // out at the view's width, at least as tall as the view).
  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }

  void layoutSubviews() override;
  // Adds "url" (the page's address, when there is one) and "text" (the title, then the text).
  void addDumpFields(nlohmann::json& node) const override;
  // Waits for the engine to show the page as it will stay (WebEngine::waitUntilSettled).
  fnd::Status waitForContentToSettle(double seconds) override;

 private:
  class PageView;
  bool webEngineShouldStartLoad(const WebRequest& request, WebNavigationType type) override;
  void webEngineDidStartLoad() override;
  void webEngineDidFinishLoad() override;
  void webEngineDidFailLoad(const fnd::Error& error) override;
  void webEngineNavigationStateDidChange() override;
  void webEngineDidReceiveScriptMessage(const std::string& message) override;
  void webEngineEditingDidChange(bool editing) override;
  // Sizes the page and the scroll view's content to the page laid out at the current width.
  void layOutPage();

  std::shared_ptr<WebEngine> engine_;
  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<PageView> page_;
  std::weak_ptr<WebViewDelegate> delegate_;
  std::function<void()> stateHandler_;
  std::function<void(const std::string&)> scriptHandler_;
};

}  // namespace ui
