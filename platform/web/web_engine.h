#pragma once
// The engine behind a web view: it fetches and shows pages, keeps their history and runs (or
// answers) scripts. `ui::WebView` only talks to this interface, so a full browser engine
// (`WpeWebEngine`, which the program installs) can replace the default text-only one
// (`BasicWebEngine`) through `setWebEngineFactory` without touching the code that uses web views.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/result.h"
#include "platform/foundation/url.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/core/touch.h"
#include "platform/web/web_request.h"

namespace ui {

// The error domain of engine failures that are not the network's: scripts that throw or do not
// answer, pages that are never drawn, a web process that keeps crashing.
inline constexpr const char kWebEngineErrorDomain[] = "WebEngineErrorDomain";
namespace webengineerror {
inline constexpr long kScriptFailed = 1;        // the script threw, or its value cannot be handed over
inline constexpr long kScriptTimedOut = 2;      // the page did not answer in time
inline constexpr long kPageNotDrawn = 3;        // the page loaded but no frame of it came
inline constexpr long kWebProcessCrashed = 4;   // the page's process crashed again after a reload
inline constexpr long kSiteDataNotRemoved = 5;  // the engine's store did not remove a site's data
}  // namespace webengineerror

// What an engine tells its web view. Every call comes on the main thread from the run loop,
// never inside the engine call that started the load.
class WebEngineClient {
 public:
  virtual ~WebEngineClient() = default;
  // A navigation is about to start; false refuses it (nothing is loaded, the page stays).
  // Unlike the calls below, this one is asked inside the call that navigates when the app
  // navigates (load, reload, back, forward); a navigation the page starts (a link, a form, a
  // script) is asked from the run loop.
  virtual bool webEngineShouldStartLoad(const WebRequest& request, WebNavigationType type) = 0;
  virtual void webEngineDidStartLoad() = 0;
  virtual void webEngineDidFinishLoad() = 0;
  virtual void webEngineDidFailLoad(const fnd::Error& error) = 0;
  // Back, forward or the loading state may have changed (also after navigations inside one
  // page, which start no load).
  virtual void webEngineNavigationStateDidChange() = 0;
  // A message the page's scripts posted to the native side (see web_bridge_message.h).
  virtual void webEngineDidReceiveScriptMessage(const std::string& message) = 0;
  // A field of the page that takes typing gained (true) or lost (false) the focus: the web
  // view then takes typing from the keyboard (insertText and the keys below) or gives it up.
  virtual void webEngineEditingDidChange(bool editing) {}
};

// All methods: main thread.
class WebEngine {
 public:
  virtual ~WebEngine() = default;

  // The web view the engine reports to; null for none. Not owned: the web view clears it
  // before it goes away.
  virtual void setClient(WebEngineClient* client) = 0;

  // Asks the client whether to start, then loads the request, dropping a load in flight (which
  // reports nothing more). A load reports didStart, then didFinish or didFail. Failures (no
  // connection, a timeout, a file outside the bundle, an unsupported scheme) keep the page shown
  // before.
  virtual void loadRequest(const WebRequest& request) = 0;
  // Shows `html` as a page whose address is `baseURL` (relative links resolve against it), or
  // "about:blank" without one; the same start and finish reports as a request.
  virtual void loadHTMLString(const std::string& html, const std::optional<fnd::URL>& baseURL) = 0;
  // Drops the load in flight, if any, without reporting more.
  virtual void stopLoading() = 0;
  // Loads the current history entry again (navigation type Reload). Nothing without one.
  virtual void reload() = 0;
  // Moves one entry back / forward in the history (navigation type BackForward). Nothing when
  // there is no such entry.
  virtual void goBack() = 0;
  virtual void goForward() = 0;
  virtual bool canGoBack() const = 0;
  virtual bool canGoForward() const = 0;
  virtual bool isLoading() const = 0;

  // The request of the page shown (its URL the final one after redirects); none before the
  // first page.
  virtual std::optional<WebRequest> request() const = 0;
  // The address of the page shown; none before the first page.
  virtual std::optional<fnd::URL> currentURL() const = 0;
  // The page's title; "" when it has none.
  virtual std::string title() const = 0;
  // The page's visible text, blocks separated by line breaks; "" for none.
  virtual std::string pageText() const = 0;

  // Runs `script` in the page and returns its value as text: a string as it is, a number or
  // boolean written out, an object or array as JSON, "" for undefined and null. An error
  // (kWebEngineErrorDomain) when the script throws or the page does not answer in time; it
  // never waits without a bound.
  virtual fnd::Result<std::string> evaluateScript(std::string_view script) = 0;
  // Hands `message` to the page's scripts, later on the run loop.
  virtual void postScriptMessage(const std::string& message) = 0;

  // Draws the page laid out `bounds.width()` wide into `bounds`, its top at the top. The web
  // view gives the whole page's rectangle (at least its own size) and clips to what shows.
  virtual void drawPage(gfx::DrawingContext& context, const gfx::Rect& bounds) = 0;
  // How tall the page is laid out `width` wide, for the web view to scroll through; 0 (the
  // default) when the engine scrolls by itself or has nothing to show.
  virtual double pageHeight(double width) { return 0; }
  // A person tapped the page at `point` (page coordinates, the page laid out `width` wide):
  // acts on what is there, such as following a link. Whether the tap met anything (false by
  // default).
  virtual bool tapAt(gfx::Point point, double width) { return false; }

  // --- Engines that lay the page out in a viewport of their own and take touches and typing
  // as a browser does (all do nothing by default) ---

  // The size, in points, of the view showing the page (its viewport). Empty sizes are ignored.
  virtual void setViewSize(gfx::Size size) {}
  // Whether the engine takes the page's touches itself: the web view then passes every touch
  // on through `touch`, neither scrolls the page nor calls tapAt.
  virtual bool handlesTouches() const { return false; }
  // A finger (`finger` tells fingers apart) changed at `point` (points in the view) at the
  // run loop's time `timestamp`.
  virtual void touch(Touch::Phase phase, int finger, gfx::Point point, double timestamp) {}
  // Typing into the page's focused field (see WebEngineClient::webEngineEditingDidChange).
  virtual void insertText(const std::string& text) {}
  virtual void deleteBackward() {}
  virtual void pressReturn() {}
  // Takes the focus away from the page's field (the keyboard went).
  virtual void endEditing() {}
  // Blocks, at most `seconds`, until the page is shown as it will stay: no load in flight and
  // a frame of the page drawn after everything it was asked to do so far. For snapshots and
  // pixel reads; kPageNotDrawn when the time ran out first. Nothing to wait for by default.
  virtual fnd::Status waitUntilSettled(double seconds) { return {}; }
};

// Hands `url`, which a person's tap on a page led to and which its web view does not show, to
// the phone (Application::openURL), as a phone's web view does: a file to what opens it, another
// app's address to that app, the app's own back to the app's link handling. Main thread.
void openOutsideWebView(const fnd::URL& url);
// Whether an engine loads the navigation to `url` that a page started (a link, a form, a script,
// a new window) once its client let it go. A page's address (isPageAddress) loads, but a data:
// address a tap led to is left alone: it would be the view's own page, and WebKit opens none at
// the top (a frame's, which no tap leads to, loads). Any other address is no page: it goes to
// the phone (openOutsideWebView) when a person's tap led there (`byTap`), and nowhere otherwise,
// as a phone's browser opens no app on a page's own say; a javascript: address, the page's own
// script (which an engine that runs scripts runs itself), goes nowhere either. What is not
// loaded reports nothing: the page stays as it was. An address that is no page which a redirect
// of the page's own load leads to is asked about as such a navigation (of the load's type and
// tap), the load ending without a report. Main thread.
bool loadsPageNavigation(const fnd::URL& url, bool byTap);

using WebEngineFactory = std::function<std::shared_ptr<WebEngine>()>;

// What web views keep of a site between pages: its cookies and cached answers. A remover takes
// them away for a host and the hosts under it, and reports the outcome later on the main run
// loop (never inside the call); the main loop does not count as idle meanwhile.
using WebsiteDataDone = std::function<void(const fnd::Status&)>;
using WebsiteDataRemover = std::function<void(const std::string& host, WebsiteDataDone done)>;

// Makes the engine of each new web view: a `BasicWebEngine` unless a factory was set. Main
// thread.
std::shared_ptr<WebEngine> makeWebEngine();
// Replaces the factory (empty brings back the default). Setting up the environment again
// brings back the default too. Main thread.
void setWebEngineFactory(WebEngineFactory factory);

// Removes what the engines in use keep for `host` (no port; also every host under it): the
// text-only engine's cached answers (BasicWebEngine::removeWebsiteData) unless a remover was
// set, in which case the remover does it. `done` (may be empty) gets the outcome. Main thread.
void removeWebsiteData(const std::string& host, WebsiteDataDone done);
// Replaces the remover (empty brings back the default); setting up the environment again
// brings back the default too. Main thread.
void setWebsiteDataRemover(WebsiteDataRemover remover);
// Whether `host` is `site` or a host under it ("a.b.example.com" is under "example.com"), case
// ignored.
bool hostIsWithin(std::string_view host, std::string_view site);

}  // namespace ui
