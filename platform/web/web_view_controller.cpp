/*
 * Builds a browser screen around a web view. loadView makes the web view, a full-size notice for
 * failed loads and a bottom tool bar with back, forward, reload and share buttons. viewDidLoad
 * then wires the controller in as the web view's delegate and navigation state handler before
 * loading the URL. The view is built lazily, so setters touch views only once isViewLoaded is
 * true, and the accessors load the view first. Navigation state changes refresh the buttons and
 * the screen's title, while load callbacks show or hide the failure notice.
 */
#include "platform/web/web_view_controller.h"

#include <cairo.h>

#include <numbers>

#include "platform/graphics/bitmap_context.h"
#include "platform/net/url_error.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/pasteboard.h"
#include "platform/ui/core/screen.h"

namespace ui {

namespace {

enum Icon { kBackIcon, kForwardIcon, kReloadIcon, kShareIcon };

const gfx::Color kToolbarColor = gfx::Color::white(0.97);
const gfx::Color kHairlineColor = gfx::Color::white(0.7);
const gfx::Color kIconColor = gfx::Color::white(0.2);
const gfx::Color kNoticeColor = gfx::Color::rgb(152, 144, 138);
constexpr double kIconSize = 24;

// The tool bar's pictures, drawn as strokes at the screen's scale: a chevron each way, a
// circular arrow, and a tray with an arrow leaving it.
gfx::ImagePtr drawIcon(int icon) {
  // Icons are drawn on a 24 x 24 point grid at the main screen's scale; if the bitmap cannot be
  // made, the button gets a null image.
  auto bitmap = gfx::BitmapContext::create({kIconSize, kIconSize}, Screen::main().scale());
  if (!bitmap.ok()) return nullptr;
  auto& c = bitmap->context();
  cairo_set_line_cap(c.cairo(), CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(c.cairo(), CAIRO_LINE_JOIN_ROUND);
  c.setColor(kIconColor);
  c.setLineWidth(2);
  gfx::Path path;
  switch (icon) {
    case kBackIcon:
      path.moveTo({15, 4});
      path.lineTo({7, 12});
      path.lineTo({15, 20});
      break;
    case kForwardIcon:
      path.moveTo({9, 4});
      path.lineTo({17, 12});
      path.lineTo({9, 20});
      break;
    case kReloadIcon: {
      // A circle open at the top right, ending at the top in an arrow going clockwise.
      const double pi = std::numbers::pi;
      // The arc is stroked on its own, then the path starts afresh for the arrowhead, which the
      // final stroke after the switch draws.
      path.arc({12, 13}, 7, -pi * 0.28, pi * 1.5, true);
      c.stroke(path);
      path = gfx::Path();
      path.moveTo({10, 2.5});
      path.lineTo({13.5, 6});
      path.lineTo({10, 9.5});
      break;
    }
    case kShareIcon:
      path.moveTo({8, 10});
      path.lineTo({5, 10});
      path.lineTo({5, 21});
      path.lineTo({19, 21});
      path.lineTo({19, 10});
      path.lineTo({16, 10});
      // The tray is stroked first, then a new path holds the arrow; the second moveTo separates
      // the shaft from the head within that one stroke.
      c.stroke(path);
      path = gfx::Path();
      path.moveTo({12, 15});
      path.lineTo({12, 2});
      path.moveTo({8, 6});
      path.lineTo({12, 2});
      path.lineTo({16, 6});
      break;
  }
  c.stroke(path);
  return bitmap->image();
}

}  // namespace

void WebViewController::setURL(std::optional<fnd::URL> url) {
  // An equal URL does nothing, so setting the same address never reloads. Before the view loads,
  // viewDidLoad picks up the stored URL.
  if (url == url_) return;
  url_ = std::move(url);
  if (isViewLoaded()) loadURL();
}

void WebViewController::setShareAction(std::function<void(WebViewController&)> action) {
  shareAction_ = std::move(action);
  if (isViewLoaded()) updateToolbar();
}

std::optional<fnd::URL> WebViewController::pageAddress() const {
  if (webView_)
    if (auto shown = webView_->currentURL(); shown && shown->scheme() != "about") return shown;
  return url_;
}

void WebViewController::setShowsToolbar(bool shows) {
  if (shows == showsToolbar_) return;
  showsToolbar_ = shows;
  if (!isViewLoaded()) return;
  toolbar_->setHidden(!shows);
  // Layout runs at once, so the web view is already resized for the bar's new state when this
  // returns.
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

const std::shared_ptr<WebView>& WebViewController::webView() {
  // Loading the view first guarantees the returned member exists; the accessors below do the same.
  view();
  return webView_;
}

const std::shared_ptr<View>& WebViewController::toolbar() {
  view();
  return toolbar_;
}

const std::shared_ptr<Button>& WebViewController::backButton() {
  view();
  return back_;
}

const std::shared_ptr<Button>& WebViewController::forwardButton() {
  view();
  return forward_;
}

const std::shared_ptr<Button>& WebViewController::reloadButton() {
  view();
  return reload_;
}

const std::shared_ptr<Button>& WebViewController::shareButton() {
  view();
  return share_;
}

const std::shared_ptr<Button>& WebViewController::loadFailedView() {
  view();
  return loadFailed_;
}

std::shared_ptr<Button> WebViewController::makeToolbarButton(const char* identifier, int icon,
                                                             void (WebViewController::*action)()) {
  // Buttons are square and as tall as the bar, and viewDidLayoutSubviews positions them. toolbar_
  // must already exist, which loadView ensures by creating it before any button.
  auto button = std::make_shared<Button>(gfx::Rect(0, 0, kToolbarHeight, kToolbarHeight));
  button->setImage(drawIcon(icon), ControlStates::Normal);
  button->setAccessibilityIdentifier(identifier);
  button->addAction(this, ControlEvent::TouchUpInside,
                    [weak = std::weak_ptr<ViewController>(weak_from_this()), action](Control&) {
                      if (auto self = std::static_pointer_cast<WebViewController>(weak.lock())) ((*self).*action)();
                    });
  toolbar_->addSubview(button);
  return button;
}

void WebViewController::loadView() {
  ViewController::loadView();
  const gfx::Rect bounds = view()->bounds();
  view()->setBackgroundColor(gfx::Color::whiteColor());

  // Subviews are added in the order web view, failure notice, tool bar, so each later one draws
  // above the earlier ones.
  webView_ = std::make_shared<WebView>(bounds);
  view()->addSubview(webView_);

  // Over the page, as large as the web view: a failed load otherwise leaves a blank screen.
  loadFailed_ = std::make_shared<Button>(bounds);
  loadFailed_->setBackgroundColor(gfx::Color::whiteColor());
  loadFailed_->setTitle(std::string(kLoadFailedText), ControlStates::Normal);
  loadFailed_->setTitleColor(kNoticeColor, ControlStates::Normal);
  loadFailed_->titleLabel()->setFont(gfx::Font::systemFont(15));
  loadFailed_->setAccessibilityIdentifier(kLoadFailedIdentifier);
  loadFailed_->setHidden(true);
  // Tapping the notice retries through reload.
  loadFailed_->addAction(this, ControlEvent::TouchUpInside,
                         [weak = std::weak_ptr<ViewController>(weak_from_this())](Control&) {
                           if (auto self = std::static_pointer_cast<WebViewController>(weak.lock())) self->reload();
                         });
  view()->addSubview(loadFailed_);

  toolbar_ = std::make_shared<View>(gfx::Rect(0, bounds.height() - kToolbarHeight, bounds.width(), kToolbarHeight));
  toolbar_->setBackgroundColor(kToolbarColor);
  toolbar_->setAccessibilityIdentifier(kToolbarIdentifier);
  auto hairline = std::make_shared<View>(gfx::Rect(0, 0, bounds.width(), 0.5));
  hairline->setBackgroundColor(kHairlineColor);
  hairline->setAutoresizingMask(Autoresizing::FlexibleWidth);
  toolbar_->addSubview(hairline);
  back_ = makeToolbarButton(kBackIdentifier, kBackIcon, &WebViewController::goBack);
  forward_ = makeToolbarButton(kForwardIdentifier, kForwardIcon, &WebViewController::goForward);
  reload_ = makeToolbarButton(kReloadIdentifier, kReloadIcon, &WebViewController::reload);
  share_ = makeToolbarButton(kShareIdentifier, kShareIcon, &WebViewController::share);
  toolbar_->setHidden(!showsToolbar_);
  view()->addSubview(toolbar_);
}

void WebViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // setDelegate takes a weak pointer, so the web view does not keep the controller alive.
  webView_->setDelegate(std::static_pointer_cast<WebViewController>(shared_from_this()));
  webView_->setNavigationStateHandler([weak = std::weak_ptr<ViewController>(weak_from_this())] {
    if (auto self = std::static_pointer_cast<WebViewController>(weak.lock())) self->updateToolbar();
  });
  // The buttons are set before the first load, so they start in the state of the still empty web
  // view.
  updateToolbar();
  loadURL();
}

void WebViewController::viewDidLayoutSubviews() {
  ViewController::viewDidLayoutSubviews();
  const gfx::Rect bounds = view()->bounds();
  const double barHeight = showsToolbar_ ? kToolbarHeight : 0;
  // The web view loses the bar's height only when the bar shows; the bar keeps its place at the
  // bottom even while hidden.
  webView_->setFrame({bounds.x(), bounds.y(), bounds.width(), bounds.height() - barHeight});
  loadFailed_->setFrame(webView_->frame());
  toolbar_->setFrame({bounds.x(), bounds.maxY() - kToolbarHeight, bounds.width(), kToolbarHeight});
  // Four buttons spread evenly over the bar.
  const std::shared_ptr<Button> buttons[] = {back_, forward_, reload_, share_};
  // Each button sits in the middle of one quarter of the width; at a width of 360 the centres fall
  // at 45, 135, 225 and 315.
  const double slot = bounds.width() / 4;
  for (size_t i = 0; i < 4; ++i) buttons[i]->setCenter({slot * (double(i) + 0.5), kToolbarHeight / 2});
}

void WebViewController::loadURL() {
  // Without a URL nothing loads, and the web view keeps whatever it shows.
  if (!url_) return;
  webView_->loadRequest(WebRequest(*url_, cachePolicy_, timeout_));
}

void WebViewController::webViewDidStartLoad(WebView&) { loadFailed_->setHidden(true); }

void WebViewController::webViewDidFailLoad(WebView&, const fnd::Error& error) {
  // A cancelled load leaves the notice hidden; every other failure shows it over the page.
  if (error.domain == net::kURLErrorDomain && error.code == net::urlerror::kCancelled) return;
  loadFailed_->setHidden(false);
}

void WebViewController::webViewDidFinishLoad(WebView&) { followPageTitle(); }

void WebViewController::followPageTitle() {
  // A title the creator set differs from the page's the screen took last: it stays.
  if (!title().empty() && title() != pageTitle_) return;
  const std::string shown = webView_->title();
  // Nothing changes when the page's title is already the screen's title.
  if (shown == title()) return;
  pageTitle_ = shown;
  setTitle(shown);
}

void WebViewController::updateToolbar() {
  back_->setEnabled(webView_->canGoBack());
  forward_->setEnabled(webView_->canGoForward());
  // Share is enabled when there is a custom action, or when there is a page address for the
  // built-in sheet; the reload button is never disabled here.
  share_->setEnabled(shareAction_ || pageAddress());
  // The page's title may come after its load (a script sets it).
  followPageTitle();
}

void WebViewController::goBack() {
  // webView_ exists only once the view is loaded, so before that these calls do nothing.
  if (isViewLoaded()) webView_->goBack();
}

void WebViewController::goForward() {
  if (isViewLoaded()) webView_->goForward();
}

void WebViewController::reload() {
  if (!isViewLoaded()) return;
  // While the web view has no request, as before any page has loaded, there is nothing to reload,
  // so the controller's own URL is loaded again.
  if (webView_->request()) webView_->reload();
  else loadURL();
}

void WebViewController::share() {
  if (!shareAction_) return showShareSheet();
  // The action runs through a copy while the controller is held alive, so it may replace itself or
  // release the screen.
  auto keepAlive = shared_from_this();
  auto action = shareAction_;
  action(*this);
}

void WebViewController::showShareSheet() {
  const auto address = pageAddress();
  if (!address || !isViewLoaded()) return;
  const std::string text = address->absoluteString();
  auto sheet = std::make_shared<ActionSheet>(text, kCancelTitle, std::nullopt,
                                             std::vector<std::string>{kCopyLinkTitle, kOpenOutsideTitle});
  sheet->setClickHandler([text](ActionSheet& sheet, int index) {
    // The first added button copies the address and the one after it opens the address outside the
    // app; Cancel matches neither and does nothing.
    const int copy = sheet.firstOtherButtonIndex();
    if (index == copy) Pasteboard::general()->setString(text);
    else if (index == copy + 1) Application::shared()->openURL(text);
  });
  sheet->showInView(view());
}

}  // namespace ui
