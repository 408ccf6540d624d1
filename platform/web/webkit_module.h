#pragma once
// The seam between the WebKit engine (wpe_web_engine.h, linked into the app) and the part of it
// that calls WebKit itself, which is built as a loadable module (platform/webkit): WebKit and
// the hundred-odd libraries under it are loaded only when the first web page needs them, not by
// the dynamic loader before main(). Internal to platform/web.
//
// Only what is defined in headers crosses the seam: plain structs, abstract classes and
// standard types. The module links none of the app's libraries (the app's copies of run loops,
// bundles and screens are singletons), so whatever it needs of the app it asks through
// PageEvents, which the app implements.
#include <cairo.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/result.h"
#include "platform/graphics/geometry.h"
#include "platform/web/web_request.h"

namespace ui::webkit {

// What the engine thread last said about a page.
struct PageState {
  std::optional<std::string> url;
  std::string title;
  bool canGoBack = false, canGoForward = false;
  std::optional<std::string> backURL, forwardURL;
  bool loading = false;
  uint64_t navigationsSeen = 0;      // app navigations the engine thread has taken on
  uint64_t stopsSeen = 0;            // the app's stops the engine thread has carried out
  uint64_t sequence = 0;             // the order in which the engine thread made it
  uint64_t commits = 0;              // loads that showed their page
  uint64_t committedNavigation = 0;  // the last of them: its app navigation (0: the page's own)
  std::string committedURL;          // and the address it showed
};

// What both threads share: the latest frame and what a settle waits for.
struct FrameShare {
  std::mutex mutex;
  std::condition_variable changed;
  cairo_surface_t* frame = nullptr;  // device pixels
  uint64_t frames = 0;               // frames that came
  uint64_t completed = 0;            // the last frame whose frame-complete went back
  uint64_t framesAtCommit = 0;       // frames that came before the page shown now
  bool committed = false;            // a page has been shown
  bool loading = false;
  uint64_t loadsBegun = 0;
  uint64_t drawWaits = 0;   // the app's waits for a frame (Page::afterNextFrame)
  uint64_t drawnUpTo = 0;   // the last of them that ended
  bool drawFailed = false;  // and whether the page could not run it

  FrameShare() = default;
  FrameShare(const FrameShare&) = delete;
  FrameShare& operator=(const FrameShare&) = delete;
  ~FrameShare() {
    if (frame) cairo_surface_destroy(frame);
  }
  // Marks the latest frame as drawn; whether its frame-complete is to be sent. Locked.
  bool takeCompletion() {
    if (completed >= frames) return false;
    completed = frames;
    return true;
  }
};

// What a page tells the app. Called on the engine thread; the app takes each report to its
// main run loop in the order given.
class PageEvents {
 public:
  virtual ~PageEvents() = default;
  virtual void stateChanged(const PageState& state) = 0;
  virtual void loadStarted(const PageState& state) = 0;
  virtual void loadFinished(const PageState& state) = 0;
  virtual void loadFailed(const PageState& state, const fnd::Error& error) = 0;
  virtual void editingChanged(bool editing) = 0;
  // A navigation the page started (or a new window it asked for, or the address that is no page
  // a redirect of the page's own load led to) waits for Page::decided; `byTap`: a person's tap
  // led to it.
  virtual void askToStart(uint64_t decision, const std::string& url, WebNavigationType type, bool byTap) = 0;
  // A person's tap led the page to `address`, which it does not show (a file): it goes to the
  // phone (openOutsideWebView).
  virtual void openOutside(const std::string& address) = 0;
  virtual void showDialog(uint64_t dialog, bool confirm, const std::string& message) = 0;
  virtual void scriptMessage(const std::string& message) = 0;
  // A new frame is in the FrameShare.
  virtual void frameArrived() = 0;
  // Why a page may not go to `address`: a file outside the application bundle, or a host the
  // process may not reach (net/reach.h); none when it may. Any thread.
  virtual std::optional<fnd::Error> refuseAddress(const std::string& address) const = 0;
};

enum class TouchType { Down, Motion, Up };
enum class Key { BackSpace, Return };

struct PageOptions {
  // How long a finished load may wait for a frame of the loaded page.
  double frameTimeout = 5;
  // How long WebKit may take to start a load it was asked for (its web process may be
  // starting), however short the request's own limit.
  double startTimeout = WebRequest::kDefaultTimeout;
};

// One page on the engine thread: a WebKit view, its frames and its loads. Every method: the
// engine thread (Module::post).
class Page {
 public:
  virtual ~Page() = default;
  // Makes the view (its web process starts then).
  virtual void create() = 0;
  // The view goes, and its web process with it.
  virtual void destroy() = 0;
  // Whether create() made a view that destroy() has not let go.
  virtual bool exists() const = 0;
  // The page now reports to `events` (null: to nobody) and shares `frames`.
  virtual void attach(std::shared_ptr<PageEvents> events, std::shared_ptr<FrameShare> frames, PageOptions options) = 0;
  virtual void setScale(double scale) = 0;
  virtual void setSize(gfx::Size size) = 0;

  virtual void load(uint64_t navigation, const std::string& uri, URLRequestCachePolicy policy, double timeout) = 0;
  virtual void loadHTML(uint64_t navigation, const std::string& html, const std::string& base) = 0;
  virtual void reload(uint64_t navigation) = 0;
  virtual void go(uint64_t navigation, int steps) = 0;
  virtual void stop(uint64_t stop) = 0;
  virtual void decided(uint64_t decision, bool allowed) = 0;
  virtual void closeDialog(uint64_t dialog, bool confirmed) = 0;
  // Runs `script` in the page; `done` (may be empty) gets its value as text, or an error.
  virtual void run(const std::string& script, std::function<void(fnd::Result<std::string>)> done) = 0;
  virtual void touch(TouchType type, int finger, int x, int y, uint32_t time) = 0;
  virtual void commitText(const std::string& text) = 0;
  virtual void key(Key key) = 0;
  virtual PageState current() const = 0;
  // The app drew the latest frame: WebKit may draw the next.
  virtual void frameComplete() = 0;
  // Calls `done` once a frame drawn after everything the page was asked to do so far has come:
  // true then, false when the page could not run the wait. Callers bound their wait.
  virtual void afterNextFrame(std::function<void(bool)> done) = 0;
};

// The module's entry: the engine thread and what runs on it.
class Module {
 public:
  virtual ~Module() = default;
  // Whether the engine thread started; the reason when not. Starts it on first use.
  virtual const fnd::Status& status() = 0;
  // Runs `task` on the engine thread after the tasks posted before it, never within the call
  // (a task may post); dropped once the engine has ended. Any thread.
  virtual void post(std::function<void()> task) = 0;
  // For the process's exit: kills the web processes WebKit started, whatever they are doing, and
  // stops the engine thread for good, so that none starts after them (a web process left
  // connecting to the engine's display as the process ends aborts). Waits about `limit` seconds
  // at most. Once; any thread; does not start the engine thread.
  virtual void end(double limit) = 0;
  // A page whose cookies and cache live in `dataFolder`, or that keeps nothing without one.
  // While `loopbackOnly` (the process is kept to its own machine: net/reach.h) what it asks of
  // other hosts fails before their names are looked up. Any thread; create() it on the engine
  // thread.
  virtual std::shared_ptr<Page> makePage(std::optional<std::filesystem::path> dataFolder, bool loopbackOnly,
                                         double scale, gfx::Size size) = 0;
  // Removes the cookies and cached answers of the sites `matches` names from the store in
  // `dataFolder`; `done` gets the outcome on the engine thread. Engine thread.
  virtual void removeSiteData(const std::filesystem::path& dataFolder,
                              std::function<bool(const std::string& site)> matches,
                              std::function<void(fnd::Status)> done) = 0;
};

// The module, loaded on first use (blocking while the dynamic loader loads WebKit); an error
// when it does not load. Later calls return the first answer. Any thread.
const fnd::Result<Module*>& module();

// For the process's exit: ends the module's engine (Module::end) when it is loaded, or as it
// loads when a load is under way, neither loading it nor waiting for a load. Any thread.
void endForExit(double limit);

}  // namespace ui::webkit

// The module's exported entry point (platform/webkit).
extern "C" ui::webkit::Module* kv_webkit_module();
