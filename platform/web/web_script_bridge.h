#pragma once
// The script bridge: named native handlers a page calls with data and an optional reply, named
// page handlers the native side calls the same way, and a default handler for page messages
// that name no handler. It speaks the wire format of web_bridge_message.h over the web view's
// script channel, so it works with any web engine.
//
// The bridge becomes the web view's delegate and passes every delegate call on to the delegate
// it was made with. Page messages that are malformed, name a handler nobody registered, or
// answer a call nobody made are logged (stderr) and reported to the error handler; they never
// reach a handler and never throw. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/web/web_view.h"

namespace ui {

class WebScriptBridge : public WebViewDelegate, public std::enable_shared_from_this<WebScriptBridge> {
 public:
  // Answers a call; the data goes back to the caller's reply callback. Calling it for a call
  // that asked for no reply, or a second time, does nothing.
  using Reply = std::function<void(const fnd::Value& responseData)>;
  // A native handler: the call's data (null when none) and its reply.
  using Handler = std::function<void(const fnd::Value& data, const Reply& reply)>;

  // A bridge for `webView` (held weakly): it becomes the web view's delegate and its script
  // message handler, passes the delegate calls on to `delegate` (held weakly; may be empty),
  // and gives page messages without a handler name to `defaultHandler` (when empty, they are
  // logged as unhandled).
  static std::shared_ptr<WebScriptBridge> bridgeForWebView(const std::shared_ptr<WebView>& webView,
                                                           std::weak_ptr<WebViewDelegate> delegate,
                                                           Handler defaultHandler = {});

  // The handler the page calls by `name`; replaces one of that name.
  void registerHandler(const std::string& name, Handler handler);
  void removeHandler(const std::string& name) { handlers_.erase(name); }
  // Calls the page handler `name` with `data`; `reply`, when given, gets the page's answer
  // (never when the page is left first). Nothing when the web view is gone.
  void callHandler(const std::string& name, const fnd::Value& data = nullptr, Reply reply = {});

  // Told of every page message the bridge could not deliver (kWebBridgeErrorDomain), after it
  // was logged.
  void setErrorHandler(std::function<void(const fnd::Error& error)> handler) { errorHandler_ = std::move(handler); }

  // --- WebViewDelegate: passed on to the delegate ---
  bool webViewShouldStartLoad(WebView& webView, const WebRequest& request, WebNavigationType type) override;
  void webViewDidStartLoad(WebView& webView) override;
  // Also forgets the calls the previous page had not answered.
  void webViewDidFinishLoad(WebView& webView) override;
  void webViewDidFailLoad(WebView& webView, const fnd::Error& error) override;

 private:
  WebScriptBridge() = default;
  void receive(const std::string& message);
  void report(fnd::Error error);
  void post(const std::string& message);

  std::weak_ptr<WebView> webView_;
  std::weak_ptr<WebViewDelegate> delegate_;
  Handler defaultHandler_;
  std::unordered_map<std::string, Handler> handlers_;
  std::unordered_map<std::string, Reply> pendingReplies_;
  uint64_t nextCallbackId_ = 1;
  std::function<void(const fnd::Error&)> errorHandler_;
};

}  // namespace ui
