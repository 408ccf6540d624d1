#include "platform/web/wpe_web_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/value.h"
#include "platform/net/reach.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "platform/web/basic_web_engine.h"

namespace ui {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// How long a settle waits for the engine thread to say what the page is now.
constexpr double kCatchUpLimit = 1;
// What the start-up check allows for its page's first frame.
constexpr double kCheckLimit = 15;

Clock::duration seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// An answer the main thread waits for.
struct Answer {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<fnd::Result<std::string>> result;

  void set(fnd::Result<std::string> value) {
    {
      std::lock_guard lock(mutex);
      result = std::move(value);
    }
    ready.notify_all();
  }
};

// Whether WebKit loaded and its thread started; the reason when not. Loads it on first use.
const fnd::Status& engineStatus() {
  const auto& loaded = webkit::module();
  if (!loaded) {
    static const fnd::Status notLoaded = loaded.error();
    return notLoaded;
  }
  return (*loaded)->status();
}

// The loaded module whose thread runs; null otherwise.
webkit::Module* runningModule() { return engineStatus().ok() ? *webkit::module() : nullptr; }

// Where the engines of the sandbox keep cookies and cache; none without a sandbox.
std::optional<fs::path> dataFolder() {
  if (fnd::Sandbox::home().empty()) return std::nullopt;
  return fnd::Sandbox::caches() / "WebKit";
}

// Why no page may be loaded from `url`: a file outside `bundle`, or a host the process may not
// reach.
std::optional<fnd::Error> refusedAddress(const fnd::URL& url, const fs::path& bundle) {
  if (url.scheme() == "file") {
    auto path = pageFilePath(url, bundle);
    if (!path) return path.error();
    return std::nullopt;
  }
  if (auto refused = refusedPort(url)) return refused;
  return net::refusedHost(url);
}

// A page made ahead of need (WpeWebEngine::prestart) for the next engine to take.
struct Spare {
  std::mutex mutex;
  std::shared_ptr<webkit::Page> page;
  std::optional<fs::path> folder;
  bool loopbackOnly = false;
  bool running = false;    // a prestart is under way
  uint64_t pagesMade = 0;  // pages engines made for themselves, having found no spare
  std::function<void(WpeWebEngine::StartUpStep)> observer;
  std::thread thread;  // the last prestart's, joined by the next one or at the exit
};

Spare& spare() {
  static Spare* s = new Spare();
  return *s;
}

// The spare page when it keeps its data in `folder` and reaches what `loopbackOnly` lets it
// (the sandbox may have changed since); otherwise null, and a spare of another sandbox is let go.
std::shared_ptr<webkit::Page> takeSpare(const std::optional<fs::path>& folder, bool loopbackOnly) {
  std::shared_ptr<webkit::Page> page;
  {
    std::lock_guard lock(spare().mutex);
    page = std::move(spare().page);
    if (!page) return nullptr;
    if (spare().folder == folder && spare().loopbackOnly == loopbackOnly) return page;
  }
  if (auto* engine = runningModule()) engine->post([page] { page->destroy(); });
  return nullptr;
}

}  // namespace

// Main thread only: cleared when the engine goes, so reports to it drop.
struct WpeWebEngine::Link {
  WpeWebEngine* engine = nullptr;
};

// A page's reports, from the engine thread to the engine on the main run loop.
class WpeWebEngine::Events final : public webkit::PageEvents {
 public:
  Events(std::shared_ptr<Link> link, fs::path bundle) : link_(std::move(link)), bundle_(std::move(bundle)) {}

  void stateChanged(const State& state) override {
    toMain([state](WpeWebEngine& engine) {
      engine.applyState(state);
      if (engine.client_) engine.client_->webEngineNavigationStateDidChange();
    });
  }
  void loadStarted(const State& state) override {
    toMain([state](WpeWebEngine& engine) {
      if (!engine.applyState(state)) return;
      if (engine.client_) engine.client_->webEngineDidStartLoad();
    });
  }
  void loadFinished(const State& state) override {
    toMain([state](WpeWebEngine& engine) {
      if (!engine.applyState(state)) return;
      if (engine.client_) engine.client_->webEngineDidFinishLoad();
    });
  }
  void loadFailed(const State& state, const fnd::Error& error) override {
    toMain([state, error](WpeWebEngine& engine) {
      if (!engine.applyState(state)) return;
      if (engine.client_) engine.client_->webEngineDidFailLoad(error);
    });
  }
  void editingChanged(bool editing) override {
    toMain([editing](WpeWebEngine& engine) { engine.editingChanged(editing); });
  }
  void askToStart(uint64_t decision, const std::string& url, WebNavigationType type, bool byTap) override {
    toMain([decision, url, type, byTap](WpeWebEngine& engine) { engine.askToStart(decision, url, type, byTap); });
  }
  void openOutside(const std::string& address) override {
    toMain([address](WpeWebEngine&) {
      if (auto url = fnd::URL::parse(address)) openOutsideWebView(*url);
    });
  }
  void showDialog(uint64_t dialog, bool confirm, const std::string& message) override {
    toMain([dialog, confirm, message](WpeWebEngine& engine) { engine.showDialog(dialog, confirm, message); });
  }
  void scriptMessage(const std::string& message) override {
    toMain([message](WpeWebEngine& engine) {
      if (engine.client_) engine.client_->webEngineDidReceiveScriptMessage(message);
    });
  }
  // The window host draws after any task: this one is the sign that there is a new frame.
  void frameArrived() override {
    toMain([](WpeWebEngine&) {});
  }
  std::optional<fnd::Error> refuseAddress(const std::string& address) const override {
    auto url = fnd::URL::parse(address);
    if (!url) return url.error();
    return refusedAddress(*url, bundle_);
  }

 private:
  template <class F>
  void toMain(F f) {
    fnd::RunLoop::main().post([link = link_, f = std::move(f)]() mutable {
      if (link->engine) f(*link->engine);
    });
  }

  std::shared_ptr<Link> link_;
  fs::path bundle_;
};

void WpeWebEngine::removeWebsiteData(const std::string& host, WebsiteDataDone done) {
  BasicWebEngine::removeWebsiteData(host, nullptr);
  // The main loop is not idle until `done` ran.
  auto finish = [done = std::move(done), work = std::make_shared<fnd::RunLoop::WorkInFlight>(
                                             fnd::RunLoop::main().beginWorkInFlight())](fnd::Status status) {
    fnd::RunLoop::main().post([done, work, status = std::move(status)] {
      if (done) done(status);
      work->reset();
    });
  };
  const fnd::Status& runtime = engineStatus();
  if (!runtime.ok()) return finish(runtime);
  // Views without a sandbox keep nothing (see the Page's ephemeral context).
  auto folder = dataFolder();
  if (!folder) return finish({});
  webkit::Module* engine = *webkit::module();
  engine->post([engine, host, finish, folder = *folder] {
    // Records are named by site: the host's own, a site the host lies under, or one under the host.
    engine->removeSiteData(
        folder, [host](const std::string& site) { return hostIsWithin(site, host) || hostIsWithin(host, site); },
        finish);
  });
}

// --- The start-up check and the factory ---

const fnd::Status& WpeWebEngine::startUpCheck() {
  static const fnd::Status status = []() -> fnd::Status {
    const fnd::Status& runtime = engineStatus();
    if (!runtime.ok()) return runtime;
    webkit::Module* engine = *webkit::module();
    // A small page in a context that keeps nothing must reach its first frame.
    auto shared = std::make_shared<Shared>();
    auto page = engine->makePage(std::nullopt, fnd::Environment::loopbackOnly(), 1, gfx::Size{16, 16});
    engine->post([page, shared] {
      page->attach(nullptr, shared, {});
      page->create();
      page->loadHTML(0, "<html><body style=\"background:#fff\"></body></html>", "about:blank");
    });
    std::unique_lock lock(shared->mutex);
    const bool drawn = shared->changed.wait_for(lock, seconds(kCheckLimit), [&] { return shared->frames > 0; });
    lock.unlock();
    engine->post([page] { page->destroy(); });
    if (!drawn) return fnd::Error{"WPE", 4, "a test page was not drawn within a few seconds"};
    return {};
  }();
  return status;
}

void WpeWebEngine::install(std::function<void(const std::string&)> log, std::function<fnd::Status()> check) {
  if (!check) check = [] { return startUpCheck(); };
  setWebsiteDataRemover(&WpeWebEngine::removeWebsiteData);
  auto said = std::make_shared<bool>(false);
  setWebEngineFactory([log = std::move(log), check = std::move(check), said]() -> std::shared_ptr<WebEngine> {
    const fnd::Status passed = check();
    if (passed.ok()) return std::make_shared<WpeWebEngine>();
    if (!*said && log)
      log("web pages are shown as text only: the web engine did not start (" + passed.error().message + ")");
    *said = true;
    return nullptr;
  });
}

void WpeWebEngine::prestart(std::function<void(const fnd::Status&)> done) {
  uint64_t pagesBefore = 0;
  std::thread last;
  {
    std::lock_guard lock(spare().mutex);
    if (spare().running || spare().page) return;
    spare().running = true;
    pagesBefore = spare().pagesMade;
    last = std::move(spare().thread);
  }
  // Past its work (no longer running): it ends at once.
  if (last.joinable()) last.join();
  // The engine thread sets these as it starts (platform/webkit/runtime.cpp), for WebKit's
  // processes to inherit; set first here on the main thread, the thread that starts the engine
  // off it finds them set and moves nothing in the environment under the app's feet.
  unsetenv("EGL_PLATFORM");
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 0);
  // The sandbox is read here, on the main thread; the page is made in its store.
  const auto folder = dataFolder();
  const bool loopbackOnly = fnd::Environment::loopbackOnly();
  const double scale = Screen::main().scale();
  const gfx::Size size = Screen::main().bounds().size;
  std::thread thread([folder, loopbackOnly, scale, size, pagesBefore, done = std::move(done)] {
    const auto step = [](StartUpStep step) {
      std::function<void(StartUpStep)> observer;
      {
        std::lock_guard lock(spare().mutex);
        observer = spare().observer;
      }
      if (observer) observer(step);
    };
    // Loading the libraries and starting a first process take a while: none of it on the main
    // thread.
    step(StartUpStep::LoadingLibraries);
    (void)webkit::module();
    step(StartUpStep::StartingThread);
    (void)engineStatus();
    step(StartUpStep::CheckPage);
    const fnd::Status checked = startUpCheck();
    // A page an engine made meanwhile is starting its own process: a spare starting beside it,
    // as the check's process goes, is more than a busy machine starts in time (WebKit then
    // gives up on a helper process it finds slow, and the page's load with it). The spare
    // waits for the next idle moment. Asked on the main thread: an engine made there while it
    // waited for the check has counted its page by the time the question is read.
    bool later = false;
    if (checked.ok()) {
      auto decided = std::make_shared<std::promise<bool>>();
      std::future<bool> answer = decided->get_future();
      fnd::RunLoop::main().post([decided, pagesBefore] {
        std::lock_guard lock(spare().mutex);
        decided->set_value(spare().pagesMade != pagesBefore);
      });
      later = answer.wait_for(seconds(kCheckLimit)) != std::future_status::ready || answer.get();
    }
    if (checked.ok() && !later) {
      step(StartUpStep::SparePage);
      webkit::Module* engine = *webkit::module();
      auto page = engine->makePage(folder, loopbackOnly, scale, size);
      // WebKit starts a view's web process on its first load or script, not when the view is
      // made; and the process sets up its drawing (its compositor and GL context, which holds
      // its main thread, and with software GL takes longer than the rest) only when the page is
      // first drawn. Waiting for a frame of the empty page does both and leaves no history: the
      // page is ready once a frame came, and the next load starts at once.
      auto answered = std::make_shared<Answer>();
      engine->post([page, answered] {
        page->create();
        page->afterNextFrame([answered](bool drawn) {
          answered->set(drawn ? fnd::Result<std::string>(std::string())
                              : fnd::Result<std::string>(fnd::Error{"WPE", 6, "the page drew no frame"}));
        });
      });
      std::unique_lock wait(answered->mutex);
      const bool ready = answered->ready.wait_for(wait, seconds(kCheckLimit),
                                                  [&] { return answered->result.has_value(); });
      wait.unlock();
      if (ready && answered->result->ok()) {
        std::lock_guard lock(spare().mutex);
        spare().page = std::move(page);
        spare().folder = folder;
        spare().loopbackOnly = loopbackOnly;
      } else {
        engine->post([page] { page->destroy(); });
      }
    }
    {
      std::lock_guard lock(spare().mutex);
      spare().running = false;
    }
    if (later && checked.ok()) {
      fnd::RunLoop::main().post([done] { prestartWhenIdle(0.25, done); });
      return;
    }
    if (done) fnd::RunLoop::main().post([done, checked] { done(checked); });
  });
  std::lock_guard lock(spare().mutex);
  spare().thread = std::move(thread);
}

void WpeWebEngine::prestartWhenIdle(double interval, std::function<void(const fnd::Status&)> done) {
  fnd::RunLoop::main().postDelayed(interval, [interval, done = std::move(done)]() mutable {
    if (fnd::RunLoop::main().isIdle()) return prestart(std::move(done));
    prestartWhenIdle(interval, std::move(done));
  });
}

void WpeWebEngine::prestartAfterFirstFrame(double interval, double limit,
                                           std::function<void(const fnd::Status&)> done) {
  if (Screen::main().framesDrawn() > 0 || limit <= 0) return prestartWhenIdle(interval, std::move(done));
  fnd::RunLoop::main().postDelayed(interval, [interval, limit, done = std::move(done)]() mutable {
    prestartAfterFirstFrame(interval, limit - interval, std::move(done));
  });
}

void WpeWebEngine::observeStartUp(std::function<void(StartUpStep)> observer) {
  std::lock_guard lock(spare().mutex);
  spare().observer = std::move(observer);
}

void WpeWebEngine::endForExit(int status) {
  webkit::endForExit(kEndLimit);
  std::thread last;
  bool running = false;
  {
    std::lock_guard lock(spare().mutex);
    running = spare().running;
    if (!running) last = std::move(spare().thread);
  }
  if (!running) {
    // Past its work: it ends at once, and nothing of it is left to run under the teardown.
    if (last.joinable()) last.join();
    return;
  }
  // The exit handlers take the loaded libraries down, each marked as not set up as its
  // destructors run; a library the start-up loads meanwhile (WebKit's, or the WPE backend its
  // thread loads) then sets up those it uses again: GObject registers its types a second time
  // and aborts. The start-up can be neither stopped half way through loading nor waited for in
  // good time (seconds on a busy machine), so the process leaves without the library teardown:
  // what the app keeps is written by now, and WebKit's web processes have ended.
  std::fflush(nullptr);
  std::quick_exit(status);
}

bool WpeWebEngine::hasSparePage() {
  std::lock_guard lock(spare().mutex);
  return spare().page != nullptr;
}

// --- The engine (main thread) ---

WpeWebEngine::WpeWebEngine(Options options)
    : options_(options), link_(std::make_shared<Link>()), shared_(std::make_shared<Shared>()) {
  link_->engine = this;
  scale_ = Screen::main().scale();
  viewSize_ = Screen::main().bounds().size;
  webkit::Module* engine = runningModule();
  if (!engine) return;  // pages fail to load (navigate)
  const auto data = dataFolder();
  const bool loopbackOnly = fnd::Environment::loopbackOnly();
  auto events = std::make_shared<Events>(link_, fnd::Bundle::main().path());
  const webkit::PageOptions pageOptions{options_.frameTimeout, options_.startTimeout};
  if (auto taken = takeSpare(data, loopbackOnly)) {
    // Its web process started when the app was idle.
    page_ = std::move(taken);
    post([events, shared = shared_, pageOptions, scale = scale_, size = viewSize_](Page& page) {
      page.attach(events, shared, pageOptions);
      page.setScale(scale);
      page.setSize(size);
    });
    // One for the page after this, when the app is idle again.
    prestartWhenIdle();
    return;
  }
  {
    std::lock_guard lock(spare().mutex);
    ++spare().pagesMade;
  }
  page_ = engine->makePage(data, loopbackOnly, scale_, viewSize_);
  post([events, shared = shared_, pageOptions](Page& page) {
    page.attach(events, shared, pageOptions);
    page.create();
  });
}

WpeWebEngine::~WpeWebEngine() {
  link_->engine = nullptr;
  for (auto& [id, alert] : alerts_)
    if (auto shown = alert.lock()) shown->dismissWithClickedButtonIndex(shown->cancelButtonIndex(), false);
  post([](Page& page) { page.destroy(); });
}

void WpeWebEngine::post(std::function<void(Page&)> task) const {
  if (!page_) return;
  (*webkit::module())->post([page = page_, task = std::move(task)] { task(*page); });
}

void WpeWebEngine::navigate(const WebRequest& request, WebNavigationType type, bool fetches,
                            std::function<void(Page&, uint64_t)> start) {
  if (client_ && !client_->webEngineShouldStartLoad(request, type)) return;
  // What cannot reach WebKit fails as a load does: started, then failed.
  std::optional<fnd::Error> refused;
  if (!engineStatus().ok()) refused = engineStatus().error();
  else if (fetches || request.url.scheme() == "file") refused = refusedAddress(request.url, fnd::Bundle::main().path());
  if (refused) {
    fnd::RunLoop::main().post([link = link_, error = *refused] {
      if (link->engine && link->engine->client_) link->engine->client_->webEngineDidStartLoad();
      if (link->engine && link->engine->client_) link->engine->client_->webEngineDidFailLoad(error);
    });
    return;
  }
  const uint64_t navigation = ++navigations_;
  requests_[navigation] = request;
  post([start = std::move(start), navigation](Page& page) { start(page, navigation); });
  holdWhileLoading();
}

void WpeWebEngine::holdWhileLoading() {
  if (!isLoading()) {
    loadInFlight_.reset();
  } else if (!loadInFlight_) {
    loadInFlight_ = fnd::RunLoop::main().beginWorkInFlight();
  }
}

void WpeWebEngine::loadRequest(const WebRequest& request) {
  navigate(request, WebNavigationType::Other, true,
           [uri = request.url.absoluteString(), policy = request.cachePolicy, timeout = request.timeoutInterval](
               Page& page, uint64_t navigation) { page.load(navigation, uri, policy, timeout); });
}

void WpeWebEngine::loadHTMLString(const std::string& html, const std::optional<fnd::URL>& baseURL) {
  const fnd::URL base = baseURL.value_or(*fnd::URL::parse("about:blank"));
  navigate(
      WebRequest(base), WebNavigationType::Other, false,
      [html, uri = base.absoluteString()](Page& page, uint64_t navigation) { page.loadHTML(navigation, html, uri); });
}

void WpeWebEngine::stopLoading() {
  if (!isLoading()) return;
  requests_.clear();
  state_.loading = false;
  state_.navigationsSeen = navigations_;
  post([stop = ++stops_](Page& page) { page.stop(stop); });
  holdWhileLoading();
}

void WpeWebEngine::reload() {
  auto shown = request();
  if (!shown) return;
  // The page may have moved within itself since it loaded (its script, a fragment): what loads
  // again is the address shown.
  if (auto url = currentURL()) shown->url = *url;
  navigate(*shown, WebNavigationType::Reload, true, [](Page& page, uint64_t navigation) { page.reload(navigation); });
}

void WpeWebEngine::goBack() {
  if (!canGoBack() || !state_.backURL) return;
  auto url = fnd::URL::parse(*state_.backURL);
  if (!url) return;
  navigate(WebRequest(*url), WebNavigationType::BackForward, true,
           [](Page& page, uint64_t navigation) { page.go(navigation, -1); });
}

void WpeWebEngine::goForward() {
  if (!canGoForward() || !state_.forwardURL) return;
  auto url = fnd::URL::parse(*state_.forwardURL);
  if (!url) return;
  navigate(WebRequest(*url), WebNavigationType::BackForward, true,
           [](Page& page, uint64_t navigation) { page.go(navigation, 1); });
}

bool WpeWebEngine::isLoading() const { return state_.loading || state_.navigationsSeen < navigations_; }

std::optional<WebRequest> WpeWebEngine::request() const {
  if (!state_.url) return std::nullopt;
  return shown_;
}

std::optional<fnd::URL> WpeWebEngine::currentURL() const {
  if (!state_.url) return std::nullopt;
  auto url = fnd::URL::parse(*state_.url);
  return url ? std::optional<fnd::URL>(*url) : std::nullopt;
}

bool WpeWebEngine::applyState(const State& state) {
  if (state.stopsSeen < stops_) return false;
  if (state.sequence <= state_.sequence) return true;  // a newer one is in already
  if (state.commits > state_.commits) committed(state.committedNavigation, state.committedURL);
  state_ = state;
  holdWhileLoading();
  return true;
}

void WpeWebEngine::catchUp() {
  if (!engineStatus().ok()) return;
  struct Now {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<State> state;
  };
  auto now = std::make_shared<Now>();
  post([now](Page& page) {
    {
      std::lock_guard lock(now->mutex);
      now->state = page.current();
    }
    now->ready.notify_all();
  });
  std::unique_lock lock(now->mutex);
  if (now->ready.wait_for(lock, ui::seconds(kCatchUpLimit), [&] { return now->state.has_value(); }))
    applyState(*now->state);
}

void WpeWebEngine::committed(uint64_t navigation, const std::string& url) {
  auto parsed = fnd::URL::parse(url);
  if (!parsed) return;
  auto it = requests_.find(navigation);
  WebRequest request = it != requests_.end() ? it->second : WebRequest();
  request.url = *parsed;
  shown_ = request;
  // The requests up to this one are over.
  requests_.erase(requests_.begin(), requests_.upper_bound(navigation));
}

std::string WpeWebEngine::pageText() const {
  auto text = evaluate("document.body ? document.body.innerText : ''", std::min(1.0, options_.scriptTimeout));
  return text ? *text : std::string();
}

fnd::Result<std::string> WpeWebEngine::evaluateScript(std::string_view script) {
  return evaluate(std::string(script), options_.scriptTimeout);
}

fnd::Result<std::string> WpeWebEngine::evaluate(std::string script, double timeout) const {
  if (const fnd::Status& runtime = engineStatus(); !runtime.ok()) return runtime.error();
  auto answer = std::make_shared<Answer>();
  post([script = std::move(script), answer](Page& page) {
    page.run(script, [answer](fnd::Result<std::string> result) { answer->set(std::move(result)); });
  });
  std::unique_lock lock(answer->mutex);
  if (!answer->ready.wait_for(lock, seconds(timeout), [&] { return answer->result.has_value(); })) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", timeout);
    return fnd::Error{kWebEngineErrorDomain, webengineerror::kScriptTimedOut,
                      std::string("the page did not answer within ") + limit + " s"};
  }
  return *answer->result;
}

void WpeWebEngine::postScriptMessage(const std::string& message) {
  const std::string script = "window.dispatchEvent(new MessageEvent('bridgemessage', {data: " +
                             fnd::Value(message).dump() + "}));";
  post([script](Page& page) { page.run(script, {}); });
}

void WpeWebEngine::drawPage(gfx::DrawingContext& context, const gfx::Rect& bounds) {
  bool complete = false;
  {
    std::lock_guard lock(shared_->mutex);
    cairo_surface_t* frame = shared_->frame;
    if (!frame || bounds.isEmpty()) return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    cairo_clip(cr);
    cairo_translate(cr, bounds.minX(), bounds.minY());
    // One device pixel of the frame per point x scale: the frame fills the view's width.
    const double k = bounds.width() / cairo_image_surface_get_width(frame);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    complete = shared_->takeCompletion();
  }
  if (complete) post([](Page& page) { page.frameComplete(); });
}

fnd::Status WpeWebEngine::waitUntilSettled(double seconds) {
  if (!engineStatus().ok()) return {};
  fnd::Status settled = settle(seconds);
  // What the app reads of the page (its address, title, history) is then the settled page's.
  catchUp();
  return settled;
}

fnd::Status WpeWebEngine::settle(double seconds) {
  const auto deadline = Clock::now() + ui::seconds(seconds);
  const auto notDrawn = [&] {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", seconds);
    return fnd::Error{kWebEngineErrorDomain, webengineerror::kPageNotDrawn,
                      std::string("the page was not drawn within ") + limit + " s"};
  };
  std::unique_lock lock(shared_->mutex);
  for (;;) {
    // The load in flight ends (the page lets its frames through meanwhile)...
    if (!shared_->changed.wait_until(lock, deadline, [&] { return !shared_->loading; })) return notDrawn();
    if (!shared_->committed) return {};  // nothing shown, nothing to wait for
    // ... then a frame of everything the page was asked to do by now comes.
    const uint64_t wait = ++shared_->drawWaits, loads = shared_->loadsBegun;
    lock.unlock();
    post([shared = shared_, wait](Page& page) {
      page.afterNextFrame([shared, wait](bool drawn) {
        {
          std::lock_guard lock(shared->mutex);
          shared->drawnUpTo = std::max(shared->drawnUpTo, wait);
          shared->drawFailed = !drawn;
        }
        shared->changed.notify_all();
      });
    });
    lock.lock();
    if (!shared_->changed.wait_until(lock, deadline,
                                     [&] { return shared_->drawnUpTo >= wait || shared_->loadsBegun != loads; }))
      return notDrawn();
    if (shared_->drawnUpTo >= wait) {
      if (shared_->drawFailed)
        return fnd::Error{kWebEngineErrorDomain, webengineerror::kPageNotDrawn, "the page could not be drawn"};
      return {};
    }
    // The page began another load meanwhile, which may never answer the wait: that load first.
  }
}

void WpeWebEngine::setViewSize(gfx::Size size) {
  if (size.width <= 0 || size.height <= 0 || size == viewSize_) return;
  viewSize_ = size;
  post([size](Page& page) { page.setSize(size); });
}

void WpeWebEngine::touch(Touch::Phase phase, int finger, gfx::Point point, double timestamp) {
  webkit::TouchType type = webkit::TouchType::Motion;
  switch (phase) {
    case Touch::Phase::Began: type = webkit::TouchType::Down; break;
    case Touch::Phase::Moved: type = webkit::TouchType::Motion; break;
    case Touch::Phase::Stationary: return;
    case Touch::Phase::Ended:
    case Touch::Phase::Cancelled: type = webkit::TouchType::Up; break;
  }
  // The page takes device pixels.
  const int x = int(std::lround(point.x * scale_)), y = int(std::lround(point.y * scale_));
  const auto time = uint32_t(std::llround(timestamp * 1000) & 0xffffffff);
  post([type, finger, x, y, time](Page& page) { page.touch(type, finger, x, y, time); });
}

void WpeWebEngine::insertText(const std::string& text) {
  post([text](Page& page) { page.commitText(text); });
}

void WpeWebEngine::deleteBackward() {
  post([](Page& page) { page.key(webkit::Key::BackSpace); });
}

void WpeWebEngine::pressReturn() {
  post([](Page& page) { page.key(webkit::Key::Return); });
}

void WpeWebEngine::endEditing() {
  post([](Page& page) { page.run("document.activeElement && document.activeElement.blur()", {}); });
}

void WpeWebEngine::editingChanged(bool editing) {
  if (editing == editing_) return;
  editing_ = editing;
  if (client_) client_->webEngineEditingDidChange(editing);
}

void WpeWebEngine::askToStart(uint64_t decision, const std::string& url, WebNavigationType type, bool byTap) {
  auto parsed = fnd::URL::parse(url);
  // An address that does not read here is refused: nobody could have been asked about it.
  bool allowed = parsed.ok();
  if (allowed && client_) allowed = client_->webEngineShouldStartLoad(WebRequest(*parsed), type);
  if (allowed) allowed = loadsPageNavigation(*parsed, byTap);
  post([decision, allowed](Page& page) { page.decided(decision, allowed); });
}

void WpeWebEngine::showDialog(uint64_t dialog, bool confirm, const std::string& message) {
  auto answer = [this, dialog](bool confirmed) {
    alerts_.erase(dialog);
    post([dialog, confirmed](Page& page) { page.closeDialog(dialog, confirmed); });
  };
  std::string host;
  if (auto url = currentURL()) host = url->host();
  auto alert = confirm
                   ? std::make_shared<AlertView>(host, message, kAlertCancelTitle,
                                                 std::vector<std::string>{kAlertOKTitle})
                   : std::make_shared<AlertView>(host, message, std::nullopt, std::vector<std::string>{kAlertOKTitle});
  alert->setClickHandler([link = link_, dialog](AlertView& shown, int index) {
    if (!link->engine) return;
    link->engine->alerts_.erase(dialog);
    const bool confirmed = index != shown.cancelButtonIndex();
    link->engine->post([dialog, confirmed](Page& page) { page.closeDialog(dialog, confirmed); });
  });
  // Without a window to show it in, the page hears "cancel" (and an alert is just closed).
  if (!alert->show()) return answer(false);
  alerts_[dialog] = alert;
}

}  // namespace ui
