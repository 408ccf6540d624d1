/*
 * Implements the web view as a thin shell over a web engine, with most public calls going straight
 * to the engine. The view keeps a scroll view holding a page view whose height follows the
 * engine's laid-out page. Input reaches the engine by one of two paths: numbered raw touches when
 * the engine takes touches, otherwise a tap recognizer; typing is forwarded while the engine
 * reports a focused field. Engine callbacks come back through the WebEngineClient methods, which
 * relay them to the delegate, the navigation state handler and the script message handler.
 */
#include "platform/web/web_view.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/ui/gestures/tap_gesture_recognizer.h"

namespace ui {

// The page itself: the engine draws it; a tap on it goes to the engine, or every touch does
// when the engine takes touches. It takes typing while a field of the page has the focus.
class WebView::PageView : public View, public TextInput {
 public:
  explicit PageView(std::shared_ptr<WebEngine> engine) : engine_(std::move(engine)) {
    layer().setRedrawsEveryFrame(true);  // the engine's latest frame, drawn on its own thread
  }
  std::string className() const override { return "WebPageView"; }
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override {
    // The context's state is saved around the engine's drawing, so nothing the engine sets leaks
    // into later drawing.
    context.save();
    engine_->drawPage(context, bounds());
    context.restore();
  }

  void touchesBegan(const TouchSet& touches, const Event* event) override {
    // Without engine touches the base View handling runs, so the tap recognizer on this view sees
    // the touches.
    if (engine_->handlesTouches()) pass(touches);
    else View::touchesBegan(touches, event);
  }
  void touchesMoved(const TouchSet& touches, const Event* event) override {
    if (engine_->handlesTouches()) pass(touches);
    else View::touchesMoved(touches, event);
  }
  void touchesEnded(const TouchSet& touches, const Event* event) override {
    if (engine_->handlesTouches()) pass(touches);
    else View::touchesEnded(touches, event);
  }
  void touchesCancelled(const TouchSet& touches, const Event* event) override {
    if (engine_->handlesTouches()) pass(touches);
    else View::touchesCancelled(touches, event);
  }

  bool editing = false;  // a field of the page has the focus
  // Only a page with a focused field can take the keyboard.
  bool canBecomeFirstResponder() const override { return editing; }
  bool hasText() const override { return true; }  // the page's field may hold text; backspace goes to it
  void insertText(const std::string& text) override {
    // Keys are forwarded only while this view is first responder, so typing after the focus has
    // moved elsewhere never reaches the page.
    if (isFirstResponder()) engine_->insertText(validUtf8(text));
  }
  void deleteBackward() override {
    if (isFirstResponder()) engine_->deleteBackward();
  }
  void pressReturn() override {
    if (isFirstResponder()) engine_->pressReturn();
  }

 protected:
  void didResignFirstResponder() override {
    // The keyboard went while the field kept the focus: the page lets go of it too.
    if (editing) engine_->endEditing();
  }

 private:
  void pass(const TouchSet& touches) {
    for (const auto& touch : touches) {
      // Each touch object keeps one finger number for its whole life, and each new touch takes the
      // next number, which keeps rising. For example, two fingers go down as 0 and 1, finger 0
      // lifts and is forgotten, and the next new touch is 2.
      auto [it, added] = fingers_.try_emplace(touch.get(), nextFinger_);
      if (added) ++nextFinger_;
      engine_->touch(touch->phase, it->second, touch->locationInView(this), touch->timestamp);
      // The entry is removed once the touch ends or is cancelled, so a Touch object later reused
      // at the same address starts as a new finger.
      if (touch->phase == Touch::Phase::Ended || touch->phase == Touch::Phase::Cancelled) fingers_.erase(it);
    }
  }

  std::shared_ptr<WebEngine> engine_;
  std::map<const Touch*, int> fingers_;
  int nextFinger_ = 0;
};

WebView::WebView(const gfx::Rect& frame, std::shared_ptr<WebEngine> engine)
    : View(frame), engine_(engine ? std::move(engine) : makeWebEngine()) {
  setBackgroundColor(gfx::Color::whiteColor());
  setClipsToBounds(true);
  // The engine calls back into this view until the destructor clears the client.
  engine_->setClient(this);
  scrollView_ = std::make_shared<ScrollView>(bounds());
  scrollView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  page_ = std::make_shared<PageView>(engine_);
  page_->setFrame(bounds());
  // An engine that takes touches gets no tap recognizer, since every touch already reaches it
  // through PageView.
  if (engine_->handlesTouches()) {
    scrollView_->setScrollEnabled(false);  // the engine scrolls the page
  } else {
    auto tap = std::make_shared<TapGestureRecognizer>(
        [engine = std::weak_ptr<WebEngine>(engine_)](GestureRecognizer& r) {
          auto view = r.view();
          auto e = engine.lock();
          if (!view || !e || r.state() != GestureRecognizer::State::Recognized) return;
          e->tapAt(r.locationInView(view.get()), view->bounds().width());
        });
    page_->addGestureRecognizer(tap);
  }
  scrollView_->addSubview(page_);
  addSubview(scrollView_);
}

WebView::~WebView() {
  // The client is cleared first, so stopping the load cannot call back into a view that is being
  // destroyed.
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
fnd::Result<std::string> WebView::evaluateScript(std::string_view script) { return engine_->evaluateScript(script); }
void WebView::postScriptMessage(const std::string& message) { engine_->postScriptMessage(message); }

void WebView::layoutSubviews() {
  View::layoutSubviews();
  scrollView_->setFrame(bounds());
  layOutPage();
}

void WebView::layOutPage() {
  const gfx::Size size = bounds().size;
  engine_->setViewSize(size);
  // The page is at least as tall as the view. A 320 x 480 view with a page laid out 1200 high gets
  // a 320 x 1200 page; a page 300 high is stretched to 480.
  const gfx::Size page{size.width, std::max(size.height, engine_->pageHeight(size.width))};
  page_->setFrame({0, 0, page.width, page.height});
  scrollView_->setContentSize(page);
  // A shorter page may leave the offset past its end.
  const gfx::Point offset = scrollView_->contentOffset();
  const gfx::Point last = scrollView_->maximumContentOffset();
  // Only a vertical overshoot is clamped; the page is always exactly as wide as the view.
  if (offset.y > last.y) scrollView_->setContentOffset({offset.x, last.y});
}

void WebView::addDumpFields(nlohmann::json& node) const {
  if (const auto url = currentURL()) node["url"] = url->absoluteString();
  std::string text = title();
  const std::string body = pageText();
  // A title of Home and text of Welcome give Home\nWelcome; when either is empty, no newline is
  // added.
  if (!text.empty() && !body.empty()) text += '\n';
  text += body;
  node["text"] = text;
}

// The delegate may release this view from any of its calls: each call holds the view (and so
// the engine) until it returns.

bool WebView::webEngineShouldStartLoad(const WebRequest& request, WebNavigationType type) {
  auto delegate = delegate_.lock();
  // Without a delegate, every navigation goes ahead.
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
  // A new page shows from its top.
  layOutPage();
  // Layout runs first, so the offset range matches the new page's height before the offset is
  // reset.
  scrollView_->setContentOffset(scrollView_->minimumContentOffset());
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
  if (!stateHandler_) return;
  auto self = weak_from_this().lock();
  auto handler = stateHandler_;  // it may replace itself
  handler();
}

void WebView::webEngineEditingDidChange(bool editing) {
  // editing is set before becomeFirstResponder, which asks canBecomeFirstResponder. On false it is
  // cleared before resigning, so didResignFirstResponder does not tell the engine to end an
  // editing session the engine has just reported as over.
  page_->editing = editing;
  if (editing) page_->becomeFirstResponder();
  else if (page_->isFirstResponder()) page_->resignFirstResponder();
}

fnd::Status WebView::waitForContentToSettle(double seconds) { return engine_->waitUntilSettled(seconds); }

void WebView::webEngineDidReceiveScriptMessage(const std::string& message) {
  if (!scriptHandler_) return;
  auto self = weak_from_this().lock();
  // The handler is called through a copy, so it may replace itself.
  auto handler = scriptHandler_;
  handler(message);
}

}  // namespace ui
