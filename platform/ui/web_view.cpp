/*
 * Shows a page through a web engine. Navigation calls and queries pass straight to the engine, and
 * drawing asks the engine to paint the page at the view's bounds. The engine reports back through
 * the client methods at the bottom, which relay to the delegate or to the app's handlers. The view
 * makes itself the engine's client on construction. It clears that before stopping any load in the
 * destructor.
 */
#include "platform/ui/web_view.h"

#include <nlohmann/json.hpp>

namespace ui {

WebView::WebView(const gfx::Rect& frame, std::shared_ptr<WebEngine> engine)
    : View(frame), engine_(engine ? std::move(engine) : makeWebEngine()) {
  setBackgroundColor(gfx::Color::whiteColor());
  setClipsToBounds(true);
  engine_->setClient(this);
}

WebView::~WebView() {
  engine_->setClient(nullptr);
  engine_->stopLoading();
}

void WebView::loadRequest(const WebRequest& request) { engine_->loadRequest(request); }

void WebView::loadHTMLString(const std::string& html, const std::optional<fnd::URL>& baseURL) {
  engine_->loadHTMLString(html, baseURL);
}

void WebView::stopLoading() { engine_->stopLoading(); }
void WebView::reload() { engine_->reload(); }
void WebView::goBack() { engine_->goBack(); }
void WebView::goForward() { engine_->goForward(); }
bool WebView::canGoBack() const { return engine_->canGoBack(); }
bool WebView::canGoForward() const { return engine_->canGoForward(); }
bool WebView::isLoading() const { return engine_->isLoading(); }
std::optional<WebRequest> WebView::request() const { return engine_->request(); }
std::optional<fnd::URL> WebView::currentURL() const { return engine_->currentURL(); }
std::string WebView::title() const { return engine_->title(); }
std::string WebView::pageText() const { return engine_->pageText(); }
std::string WebView::evaluateScript(std::string_view script) { return engine_->evaluateScript(script); }
void WebView::postScriptMessage(const std::string& message) { engine_->postScriptMessage(message); }

// Saving and restoring around the engine's drawing keeps any state it changes in the context from
// leaking into later drawing.
void WebView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
  context.save();
  engine_->drawPage(context, bounds());
  context.restore();
}

// The dump's text is the title, then the page text, joined by a newline only when both are
// non-empty.
void WebView::addDumpFields(nlohmann::json& node) const {
  if (const auto url = currentURL()) node["url"] = url->absoluteString();
  std::string text = title();
  const std::string body = pageText();
  if (!text.empty() && !body.empty()) text += '\n';
  text += body;
  node["text"] = text;
}

// The delegate may release this view from any of its calls: each call holds the view (and so
// the engine) until it returns.

bool WebView::webEngineShouldStartLoad(const WebRequest& request, WebNavigationType type) {
  // With no delegate, every navigation is allowed to start.
  auto delegate = delegate_.lock();
  if (!delegate) return true;
  auto self = weak_from_this().lock();
  return delegate->webViewShouldStartLoad(*this, request, type);
}

void WebView::webEngineDidStartLoad() {
  if (auto delegate = delegate_.lock()) {
    auto self = weak_from_this().lock();
    delegate->webViewDidStartLoad(*this);
  }
}

void WebView::webEngineDidFinishLoad() {
  if (auto delegate = delegate_.lock()) {
    auto self = weak_from_this().lock();
    delegate->webViewDidFinishLoad(*this);
  }
}

void WebView::webEngineDidFailLoad(const fnd::Error& error) {
  if (auto delegate = delegate_.lock()) {
    auto self = weak_from_this().lock();
    delegate->webViewDidFailLoad(*this, error);
  }
}

void WebView::webEngineNavigationStateDidChange() {
  // The handler is copied before the call, so a handler that replaces stateHandler_ does not
  // destroy the function that is running.
  if (!stateHandler_) return;
  auto self = weak_from_this().lock();
  auto handler = stateHandler_;  // it may replace itself
  handler();
}

void WebView::webEngineDidReceiveScriptMessage(const std::string& message) {
  if (!scriptHandler_) return;
  auto self = weak_from_this().lock();
  // Copied for the same reason as the state handler: the handler may reset scriptHandler_ while it
  // runs.
  auto handler = scriptHandler_;
  handler(message);
}

}  // namespace ui
