#pragma once
// The thread WPE WebKit runs on (internal to the WebKit module; platform/web/wpe_web_engine.h is
// the engine).
// WebKit's side of the app is single-threaded and stays on the thread that first used it, so
// one thread with its own GLib main context runs it for the whole process: web views post their
// WebKit work here and get answers back on the main run loop.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "platform/foundation/result.h"

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GSource GSource;
typedef struct _WebKitWebContext WebKitWebContext;

namespace ui::wpe {

class Runtime {
 public:
  // The process's runtime, started on first use: the thread, the fdo backend and its
  // shared-memory frames. Before starting it clears EGL_PLATFORM (a value naming another
  // platform leaves the web process without frames) and asks Mesa for software rendering, as
  // there is no GPU to count on. Any thread; the first call waits for the thread to start.
  static Runtime& shared();

  // Whether it started; the reason when it did not.
  const fnd::Status& status() const { return status_; }

  // Runs `task` on the engine thread after the tasks posted before it, never within the call
  // (a task may post). Dropped when the runtime did not start, and once the process is ending
  // (end). Any thread.
  void post(std::function<void()> task);
  // The same, but once WebKit has nothing of its own ready to run: what its processes said in the
  // meantime is taken in first. Such tasks run in the order posted. Any thread.
  void postAfterWebKit(std::function<void()> task);

  // For the process's exit: kills the web processes WebKit started and stops the engine thread for
  // good, so that nothing it would still do runs under the exit's teardown. A web process still
  // connecting to the display the engine thread serves would find it gone as the process ends,
  // and abort; killed, it ends without a word. The kill runs on the engine thread after what was
  // posted before (it alone starts web processes, so none starts after it); when the thread does
  // not get to it within `limit`, the calling thread kills those there are. Nothing posted later
  // runs, even when the runtime starts only later. Once; any thread; does not start the runtime.
  static void end(double limit);
  bool isEngineThread() const { return std::this_thread::get_id() == threadId_; }

  // --- Engine thread ---

  // A task the engine thread runs after a delay unless it is cancelled (or the timer destroyed)
  // first. An empty timer does nothing.
  class Timer {
   public:
    Timer() = default;
    Timer(Timer&& other) noexcept : source_(other.source_) { other.source_ = nullptr; }
    Timer& operator=(Timer&& other) noexcept;
    ~Timer() { cancel(); }
    void cancel();
    explicit operator bool() const { return source_ != nullptr; }

   private:
    friend class Runtime;
    GSource* source_ = nullptr;
  };
  Timer after(double seconds, std::function<void()> task);

  // The web context whose cookies, cache and site data live in `folder` (made on first use).
  WebKitWebContext* webContext(const std::filesystem::path& folder);

  // Keeps what pages of `context` ask for to this machine while `loopbackOnly`: a request for
  // any other host fails without its name being looked up. Otherwise the system's proxy
  // settings hold.
  void keepToMachine(WebKitWebContext* context, bool loopbackOnly);

 private:
  Runtime();

  fnd::Status status_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::thread::id threadId_;
  std::map<std::string, WebKitWebContext*> webContexts_;
};

}  // namespace ui::wpe
