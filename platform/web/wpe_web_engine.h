#pragma once
// A web engine on WPE WebKit: pages are laid out and drawn as a browser draws them, their
// scripts run, links and forms are followed, touches and typing reach the page as on a phone.
//
// WebKit runs on a thread of its own and does its own HTTP; cookies and cache
// are kept per sandbox, in the app's Caches folder ("WebKit"). Each page is drawn by a web
// process of its own into frames handed over in shared memory, one device pixel per point x
// screen scale; `drawPage` draws the latest frame scaled to the view. The next frame is let
// through only once the app has drawn the last one, so frames follow the host's drawing (a new
// page always gets its first frame). Every report reaches the client on the main run loop;
// once `waitUntilSettled` returns, what the engine answers about the page (its address, title,
// history) is already the settled page's, its reports still to come. A page is settled when
// no load is in flight and a frame the page drew after everything it was asked to do so far
// (scripts run, messages posted, input sent and handled by then) has come: the page says so
// from its next animation frames, in a script world of the engine's own.
//
// The page side: `window.webkit.messageHandlers.bridge.postMessage(value)` sends a message to
// the app (a string as it is, other values as JSON); the app's messages arrive as
// "bridgemessage" events on `window` whose `data` is the text. `alert` and `confirm` show as
// the app's own alert in the key window; other dialogs are dismissed.
//
// Loads: start, then finish or failure, each reported once. A failed load keeps the page shown
// before (WebKit's own error page is never shown); a cancelled one (stopped, or replaced by
// another) reports nothing more. A finished load is reported once a frame of the loaded page
// came; none within `frameTimeout` is a failure (kPageNotDrawn). A request that has not begun to
// arrive within its timeout of WebKit sending it fails with kTimedOut (the time its web process
// takes to start first does not count: `startTimeout` at most); a move back or forward, which has
// no timeout of the app's, has `startTimeout`. Cache policies map to request headers:
// ReloadIgnoringLocalCacheData asks for a fresh answer, the two ReturnCacheData policies accept a
// stale cached one (the network is still used when WebKit's cache has none). File URLs show only
// files inside the application bundle; an answer of a type a page cannot show fails rather
// than being downloaded, but for the page's own load (a link): that ends without a report, the
// page staying, and the file goes to the phone when a tap led to it (loadsPageNavigation says
// what becomes of a page's link to an address that is no page). A page that opens a new window (a
// link to one, or window.open from a person's tap) shows it in this view instead (asked as a
// link). A move back or forward that WebKit makes within the page (to an entry the page's
// script made with the history API, or a fragment) is no load: only the state reports it, the
// address shown then the entry's. Made while the page still loads (a picture on its way), it
// leaves that load going, to be reported as it ends.
//
// A crashed web process reloads its page once; a second crash reports a failure
// (kWebProcessCrashed). Nothing about pages, addresses or answers is logged.
//
// WebKit and the libraries under it are loaded when the first engine is made (or the engine is
// prestarted), not when the program starts (webkit_module.h); where they do not load, pages
// fail as when the runtime does not start.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/web/web_engine.h"
#include "platform/web/webkit_module.h"

namespace ui {

class AlertView;

struct WpeWebEngineOptions {
  // How long evaluateScript waits for the page's answer.
  double scriptTimeout = 5;
  // How long a finished load may wait for a frame of the loaded page.
  double frameTimeout = 5;
  // How long WebKit may take to start a load (a minute: its web process may be starting on a
  // busy machine); a load it has not started by then fails with kTimedOut.
  double startTimeout = WebRequest::kDefaultTimeout;
};

class WpeWebEngine : public WebEngine {
 public:
  using Options = WpeWebEngineOptions;
  // The alert buttons.
  static constexpr const char kAlertOKTitle[] = "好";
  static constexpr const char kAlertCancelTitle[] = "取消";

  // Whether WPE WebKit works here: the runtime starts and a page is drawn within a few seconds.
  // Checked once per process (blocking, under a second when it works); later calls return the
  // first answer.
  static const fnd::Status& startUpCheck();
  // Makes new web views use this engine (setWebEngineFactory) when `check` (startUpCheck by
  // default) passes when the first one is made; when it fails, they keep the text-only engine
  // and `log` is told so once, with the reason.
  static void install(std::function<void(const std::string& line)> log, std::function<fnd::Status()> check = {});

  // Starts the engine ahead of need, on a thread of its own so the caller does not wait: loads
  // WebKit, runs the start-up check, and makes a page whose web process starts at once and
  // that the next engine made takes over, so its first page is not held up by a process
  // starting. Call it when the app is idle. Nothing while a prestarted page waits or another
  // prestart runs. An engine that takes the page prestarts the next one when the app is idle
  // again, so there is one page ready at a time. `done` (may be empty) runs on the main run
  // loop once it is over, with the check's outcome. Nobody waits for it: the main loop counts
  // as idle meanwhile.
  static void prestart(std::function<void(const fnd::Status&)> done = {});
  // Prestarts once the main run loop is idle (nothing due, no background work), looking every
  // `interval` seconds from now on. Main thread.
  static void prestartWhenIdle(double interval = 0.25, std::function<void(const fnd::Status&)> done = {});
  // As prestartWhenIdle, but once the screen's first frame is drawn (Screen::framesDrawn), so
  // that the engine's start does not compete with it; where no frame comes (headless, nothing
  // snapshotted), once `limit` seconds have passed. For a launching app. Main thread.
  static void prestartAfterFirstFrame(double interval = 0.25, double limit = 2,
                                      std::function<void(const fnd::Status&)> done = {});
  // Whether a prestarted page is waiting for the next engine (main thread).
  static bool hasSparePage();

  // The steps of a prestart, in order: WebKit's libraries load, the engine's thread starts, the
  // start-up check's page is drawn, the spare page is made.
  enum class StartUpStep { LoadingLibraries, StartingThread, CheckPage, SparePage };
  // For tests: `observer` (empty: none) hears each step of a prestart as its thread begins it,
  // on that thread. Set it before the prestart.
  static void observeStartUp(std::function<void(StartUpStep)> observer);
  // For the end of main, the program's one way out (headless or windowed), with the status it
  // returns: first kills the web processes WebKit started and stops the engine for good (no web
  // process outlives the program, nor is left connecting to a display that goes with it: it would
  // abort), within kEndLimit; then returns when the process may end as usual, or, while a
  // prestart is under way, ends the process with `status` itself, its output flushed, without
  // the exit handlers. Main thread.
  static void endForExit(int status);
  static constexpr double kEndLimit = 0.25;

  // Removes the cookies and cached answers WebKit keeps in the sandbox (see above) for `host` and
  // the hosts under it, and the text-only engine's (BasicWebEngine::removeWebsiteData) too.
  // WebKit keeps them by site (registrable domain, or the address itself for an IP address):
  // asking for "www.example.com" removes all of "example.com". `done` (may be empty) gets the
  // outcome on the main run loop; an error when the runtime did not start. install() makes this
  // the remover of removeWebsiteData.
  static void removeWebsiteData(const std::string& host, WebsiteDataDone done);

  // An engine showing nothing yet, its view the main screen's size until told otherwise. Pages
  // fail to load when the runtime did not start.
  explicit WpeWebEngine(Options options = {});
  ~WpeWebEngine() override;

  // --- WebEngine ---
  void setClient(WebEngineClient* client) override { client_ = client; }
  void loadRequest(const WebRequest& request) override;
  void loadHTMLString(const std::string& html, const std::optional<fnd::URL>& baseURL) override;
  void stopLoading() override;
  void reload() override;
  void goBack() override;
  void goForward() override;
  bool canGoBack() const override { return state_.canGoBack; }
  bool canGoForward() const override { return state_.canGoForward; }
  bool isLoading() const override;
  std::optional<WebRequest> request() const override;
  std::optional<fnd::URL> currentURL() const override;
  std::string title() const override { return state_.title; }
  // The page's text as it is shown now (asked of the page; "" when it does not answer).
  std::string pageText() const override;
  fnd::Result<std::string> evaluateScript(std::string_view script) override;
  void postScriptMessage(const std::string& message) override;
  void drawPage(gfx::DrawingContext& context, const gfx::Rect& bounds) override;
  void setViewSize(gfx::Size size) override;
  bool handlesTouches() const override { return true; }
  void touch(Touch::Phase phase, int finger, gfx::Point point, double timestamp) override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void pressReturn() override;
  void endEditing() override;
  fnd::Status waitUntilSettled(double seconds) override;

  // Whether a field of the page has the focus.
  bool isEditing() const { return editing_; }

 private:
  using Page = webkit::Page;
  using Shared = webkit::FrameShare;
  using State = webkit::PageState;
  struct Link;
  class Events;

  // `fetches`: the request's address is loaded (not a page made of given markup), so its host
  // must be one the process may reach; a file address must lie in the bundle either way.
  void navigate(const WebRequest& request, WebNavigationType type, bool fetches,
                std::function<void(Page&, uint64_t)> start);
  fnd::Result<std::string> evaluate(std::string script, double timeout) const;
  // Keeps the main loop from counting as idle while a load is in flight (see RunLoop::
  // beginWorkInFlight), so time on a virtual clock waits for the page.
  void holdWhileLoading();
  void post(std::function<void(Page&)> task) const;
  // Reports from the engine thread (main thread).
  // False for a report sent before the engine thread took the app's last stop: what a stopped
  // load still said is not heard, and a newer state follows the stop. A state older than the
  // one applied (see catchUp) is not applied again.
  bool applyState(const State& state);
  // Applies what the engine thread says now, without waiting for its reports in the run loop.
  void catchUp();
  fnd::Status settle(double seconds);
  void committed(uint64_t navigation, const std::string& url);
  void askToStart(uint64_t decision, const std::string& url, WebNavigationType type, bool byTap);
  void showDialog(uint64_t dialog, bool confirm, const std::string& message);
  void editingChanged(bool editing);

  Options options_;
  WebEngineClient* client_ = nullptr;
  std::shared_ptr<Page> page_;
  std::shared_ptr<Link> link_;
  std::shared_ptr<Shared> shared_;
  double scale_ = 1;
  gfx::Size viewSize_;
  State state_;
  uint64_t navigations_ = 0;                 // app navigations sent to the engine thread
  uint64_t stops_ = 0;                       // the app's stops sent to the engine thread
  std::map<uint64_t, WebRequest> requests_;  // the app's requests not yet shown, by navigation
  std::optional<WebRequest> shown_;
  bool editing_ = false;
  std::map<uint64_t, std::weak_ptr<AlertView>> alerts_;
  fnd::RunLoop::WorkInFlight loadInFlight_;
};

}  // namespace ui
