/*
 * Connects a page's scripts to native code. The factory installs the bridge as the web view's
 * delegate and as its script message handler. Page messages flow through receive to a registered
 * handler, to the default handler or to a pending reply; native calls go out through callHandler
 * and post. Pending replies are keyed by generated callback ids and dropped when a new page
 * finishes loading, and every delegate call is forwarded to the delegate the bridge was made with.
 */
#include "platform/web/web_script_bridge.h"

#include <cstdio>

#include "platform/web/web_bridge_message.h"

namespace ui {

std::shared_ptr<WebScriptBridge> WebScriptBridge::bridgeForWebView(const std::shared_ptr<WebView>& webView,
                                                                   std::weak_ptr<WebViewDelegate> delegate,
                                                                   Handler defaultHandler) {
  // std::make_shared cannot reach the private constructor, so the bridge is built with new.
  std::shared_ptr<WebScriptBridge> bridge(new WebScriptBridge());
  bridge->webView_ = webView;
  bridge->delegate_ = std::move(delegate);
  bridge->defaultHandler_ = std::move(defaultHandler);
  if (webView) {
    webView->setDelegate(bridge);
    // The web view holds the bridge only weakly, both as delegate and through this closure, so the
    // returned pointer alone keeps the bridge alive; messages that arrive after it is released are
    // dropped.
    webView->setScriptMessageHandler([weak = std::weak_ptr<WebScriptBridge>(bridge)](const std::string& message) {
      if (auto self = weak.lock()) self->receive(message);
    });
  }
  return bridge;
}

void WebScriptBridge::registerHandler(const std::string& name, Handler handler) {
  handlers_[name] = std::move(handler);
}

void WebScriptBridge::callHandler(const std::string& name, const fnd::Value& data, Reply reply) {
  if (webView_.expired()) return;
  std::optional<std::string> callbackId;
  if (reply) {
    // Ids count up from 1 (native_cb_1, native_cb_2, ...), and a reply is stored only when the
    // caller asked for one.
    callbackId = "native_cb_" + std::to_string(nextCallbackId_++);
    pendingReplies_[*callbackId] = std::move(reply);
  }
  post(WebBridgeMessage::call(name, data, callbackId).serialize());
}

void WebScriptBridge::post(const std::string& message) {
  if (auto webView = webView_.lock()) webView->postScriptMessage(message);
}

void WebScriptBridge::receive(const std::string& message) {
  // A handler or a reply may release the last reference to the bridge; this keeps the bridge alive
  // until receive returns.
  auto keepAlive = shared_from_this();
  auto parsed = WebBridgeMessage::parse(message);
  if (!parsed) return report(parsed.error());

  if (parsed->isReply()) {
    const auto it = pendingReplies_.find(*parsed->responseId);
    if (it == pendingReplies_.end())
      return report({kWebBridgeErrorDomain, webbridgeerror::kUnknownResponse,
                     "reply to no call: \"" + excerptForLog(*parsed->responseId) + "\""});
    // The reply is moved out and erased before it runs, so a second answer to the same id finds
    // nothing, and the callback may call callHandler without disturbing the entry it came from.
    Reply reply = std::move(it->second);
    pendingReplies_.erase(it);
    reply(parsed->responseData);
    return;
  }

  Handler handler;
  if (parsed->handlerName) {
    const auto it = handlers_.find(*parsed->handlerName);
    if (it == handlers_.end())
      return report({kWebBridgeErrorDomain, webbridgeerror::kUnknownHandler,
                     "no native handler named \"" + excerptForLog(*parsed->handlerName) + "\""});
    handler = it->second;  // a copy: the handler may replace or remove itself
  } else {
    if (!defaultHandler_)
      return report({kWebBridgeErrorDomain, webbridgeerror::kUnknownHandler,
                     "message without a handler name and no default handler: " + excerptForLog(message)});
    handler = defaultHandler_;
  }

  // The reply posts through a weak pointer, so answering after the bridge is gone does nothing.
  Reply reply = replyFor(*parsed, [weak = weak_from_this()](const std::string& text) {
    if (auto self = weak.lock()) self->post(text);
  });
  handler(parsed->data, reply);
}

void WebScriptBridge::report(fnd::Error error) {
  std::fprintf(stderr, "WebScriptBridge: %s\n", error.message.c_str());
  if (errorHandler_) {
    // The handler is called through a copy so it may replace itself while running.
    auto handler = errorHandler_;
    handler(error);
  }
}

bool WebScriptBridge::webViewShouldStartLoad(WebView& webView, const WebRequest& request, WebNavigationType type) {
  auto delegate = delegate_.lock();
  // With no delegate, whether it was never given or has been released, every navigation is
  // allowed.
  return !delegate || delegate->webViewShouldStartLoad(webView, request, type);
}

void WebScriptBridge::webViewDidStartLoad(WebView& webView) {
  if (auto delegate = delegate_.lock()) delegate->webViewDidStartLoad(webView);
}

void WebScriptBridge::webViewDidFinishLoad(WebView& webView) {
  pendingReplies_.clear();  // the page that would have answered them is gone
  if (auto delegate = delegate_.lock()) delegate->webViewDidFinishLoad(webView);
}

void WebScriptBridge::webViewDidFailLoad(WebView& webView, const fnd::Error& error) {
  if (auto delegate = delegate_.lock()) delegate->webViewDidFailLoad(webView, error);
}

}  // namespace ui
