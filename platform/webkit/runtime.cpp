#include "platform/webkit/runtime.h"

#include <dirent.h>
#include <limits.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui::wpe {

namespace {

constexpr char kBackendLibrary[] = "libWPEBackend-fdo-1.0.so.1";
// The thread answers at once unless the machine is badly overloaded.
constexpr auto kStartLimit = std::chrono::seconds(20);
// What a program that does not end the runtime itself gives it at exit (Runtime::end).
constexpr double kExitLimit = 0.25;

gboolean runTask(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void deleteTask(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// Queues `task` on `context` after those of its priority queued before it. Never runs it in the
// call, as g_main_context_invoke does on the context's own thread: there it would run under the
// caller's locks, and before the tasks already queued.
void queueTask(GMainContext* context, std::function<void()> task, int priority = G_PRIORITY_DEFAULT) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, priority);
  g_source_set_callback(source, runTask, new std::function<void()>(std::move(task)), deleteTask);
  g_source_attach(source, context);
  g_source_unref(source);
}

// Whether a context's requests are kept to this machine (see keepToMachine), on the context.
constexpr char kLoopbackOnlyKey[] = "kv-loopback-only";

// A loopback port that refuses every connection for the life of the process: bound and never
// listened on, connections to it are reset, and held, nothing else can listen there. A fixed
// port might have a listener, even a proxy that would carry the requests on. Without a socket:
// 0, where nothing can listen either.
int refusingPort() {
  static const int port = [] {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      if (fd >= 0) close(fd);
      return 0;
    }
    return int(ntohs(address.sin_port));  // the socket stays open
  }();
  return port;
}

// Whether the process is ending (Runtime::end), and the runtime once it runs.
struct Ending {
  std::mutex mutex;
  bool ended = false;
  Runtime* running = nullptr;
};

Ending& ending() {
  static Ending* e = new Ending();  // never destroyed: posts may come while the exit runs
  return *e;
}

constexpr char kWebProcessProgram[] = "WPEWebProcess";

// This process's children that run WebKit's web process program (found in /proc: WebKit does
// not say which processes it started).
std::vector<pid_t> webProcesses() {
  std::vector<pid_t> found;
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = readdir(proc)) {
    char* rest = nullptr;
    const long pid = std::strtol(entry->d_name, &rest, 10);
    if (pid <= 0 || *rest) continue;
    const std::string folder = std::string("/proc/") + entry->d_name;
    char stat[512] = {};
    if (FILE* file = std::fopen((folder + "/stat").c_str(), "re")) {
      (void)std::fread(stat, 1, sizeof stat - 1, file);
      std::fclose(file);
    }
    // The parent comes after the state, which follows the name in parentheses (the name may
    // hold spaces and parentheses itself).
    const char* nameEnd = std::strrchr(stat, ')');
    char state = 0;
    long parent = 0;
    if (!nameEnd || std::sscanf(nameEnd + 1, " %c %ld", &state, &parent) != 2 || parent != self) continue;
    char program[PATH_MAX];
    const ssize_t length = readlink((folder + "/exe").c_str(), program, sizeof program - 1);
    if (length <= 0) continue;  // it has ended
    program[length] = 0;
    const char* name = std::strrchr(program, '/');
    if (std::strcmp(name ? name + 1 : program, kWebProcessProgram) == 0) found.push_back(pid_t(pid));
  }
  closedir(proc);
  return found;
}

void killWebProcesses() {
  for (const pid_t pid : webProcesses()) kill(pid, SIGKILL);
}

}  // namespace

Runtime& Runtime::shared() {
  // Never destroyed: WebKit cannot move to another thread, so the runtime lasts as long as the
  // process. Its thread is ended at exit (end), before static objects it might touch go.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

Runtime::Runtime() {
  // Set before any WebKit process starts: they inherit the environment.
  unsetenv("EGL_PLATFORM");
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  // No accessibility bus is looked for (there is none to find, and WebKit would say so on
  // stderr) unless one is named.
  setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 0);

  auto started = std::make_shared<std::promise<fnd::Status>>();
  std::future<fnd::Status> result = started->get_future();
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  thread_ = std::thread([this, started] {
    g_main_context_push_thread_default(context_);
    fnd::Status status;
    if (!wpe_loader_init(kBackendLibrary)) {
      status = fnd::Error{"WPE", 1, std::string("the WPE backend ") + kBackendLibrary + " does not load"};
    } else if (!wpe_fdo_initialize_shm()) {
      status = fnd::Error{"WPE", 2, "the WPE backend cannot hand frames over in shared memory"};
    }
    const bool ok = status.ok();
    started->set_value(std::move(status));
    if (ok) g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
  threadId_ = thread_.get_id();
  if (result.wait_for(kStartLimit) != std::future_status::ready) {
    status_ = fnd::Error{"WPE", 3, "the web engine's thread did not start"};
    thread_.detach();
    return;
  }
  status_ = result.get();
  if (!status_.ok()) {
    thread_.join();
    return;
  }
  {
    std::lock_guard lock(ending().mutex);
    ending().running = this;
  }
  // For programs that do not end it before they exit (the app does: WpeWebEngine::endForExit).
  std::atexit([] { end(kExitLimit); });
}

void Runtime::end(double limit) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> killed = done->get_future();
  {
    std::lock_guard lock(ending().mutex);
    if (ending().ended) return;
    ending().ended = true;
    Runtime* runtime = ending().running;
    if (!runtime) return;  // nothing started a web process, and nothing will now
    // The last task the thread runs: posted under the lock that post() takes.
    queueTask(runtime->context_, [done] {
      killWebProcesses();
      done->set_value();
      // WebKit would hear of its processes' end and start others.
      for (;;) pause();
    });
  }
  // The thread is busy inside WebKit (or is this one, ending from a task): what it starts
  // meanwhile is not seen here.
  if (ending().running->isEngineThread() ||
      killed.wait_for(std::chrono::duration<double>(limit)) != std::future_status::ready)
    killWebProcesses();
}

void Runtime::post(std::function<void()> task) {
  if (!status_.ok()) return;
  std::lock_guard lock(ending().mutex);
  if (ending().ended) return;
  queueTask(context_, std::move(task));
}

void Runtime::postAfterWebKit(std::function<void()> task) {
  if (!status_.ok()) return;
  std::lock_guard lock(ending().mutex);
  if (ending().ended) return;
  // GLib's idle priority: after the sources WebKit has ready on the thread, its processes'
  // messages among them.
  queueTask(context_, std::move(task), G_PRIORITY_DEFAULT_IDLE);
}

Runtime::Timer& Runtime::Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    source_ = other.source_;
    other.source_ = nullptr;
  }
  return *this;
}

void Runtime::Timer::cancel() {
  if (!source_) return;
  g_source_destroy(source_);
  g_source_unref(source_);
  source_ = nullptr;
}

Runtime::Timer Runtime::after(double seconds, std::function<void()> task) {
  Timer timer;
  timer.source_ = g_timeout_source_new(guint(std::max(0.0, seconds) * 1000));
  g_source_set_callback(timer.source_, runTask, new std::function<void()>(std::move(task)), deleteTask);
  g_source_attach(timer.source_, context_);
  return timer;
}

WebKitWebContext* Runtime::webContext(const std::filesystem::path& folder) {
  auto& context = webContexts_[folder.string()];
  if (context) return context;
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", (folder / "data").c_str(), "base-cache-directory", (folder / "cache").c_str(), nullptr);
  context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                               (folder / "cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return context;
}

void Runtime::keepToMachine(WebKitWebContext* context, bool loopbackOnly) {
  if (bool(g_object_get_data(G_OBJECT(context), kLoopbackOnlyKey)) == loopbackOnly) return;
  g_object_set_data(G_OBJECT(context), kLoopbackOnlyKey, GINT_TO_POINTER(loopbackOnly));
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
  if (!loopbackOnly)
    return webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
  // Every request, of any scheme, goes to the refusing proxy but those for this machine's own
  // names and addresses; these match without a lookup, as the hosts the rest of the app lets
  // through (net/reach.h). Nothing looks the other hosts' names up: the proxy would.
  static const char* const kThisMachine[] = {"localhost", "127.0.0.0/8", "::1", nullptr};
  const std::string proxy = "http://127.0.0.1:" + std::to_string(refusingPort());
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxy.c_str(), kThisMachine);
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
  webkit_network_proxy_settings_free(settings);
}

}  // namespace ui::wpe
