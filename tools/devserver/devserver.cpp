#include "tools/devserver/devserver.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/digest.h"
#include "tools/devserver/buckets.h"
#include "tools/devserver/endpoints.h"
#include "tools/devserver/sample_data.h"
#include "tools/devserver/signing.h"
#include "tools/devserver/store.h"

namespace devserver {
namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kJSONType = "application/json; charset=utf-8";

// When the request being answered on this worker thread arrived, and its arrival number; the
// logger reads them.
thread_local std::optional<std::chrono::steady_clock::time_point> requestStart;
thread_local std::optional<std::uint64_t> requestNumber;
// The parameters of a POST whose body the server read itself (the library's request, which the
// logger is given, does not hold them).
thread_local std::optional<httplib::Params> postParameters;

// Outside text made safe for a log line: control bytes become "?".
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

void sendEnvelope(httplib::Response& res, int status, const fnd::Value& envelope) {
  res.status = status;
  res.set_content(envelope.dump(-1, ' ', false, fnd::Value::error_handler_t::replace), kJSONType);
}

// Closes the connection a request came on, before any answer: the server library hands a
// handler no socket, so it is found among the process's sockets by its two ends.
void dropConnection(const httplib::Request& req, int serverPort) {
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return;
  while (dirent* entry = readdir(fds)) {
    int fd = std::atoi(entry->d_name);
    if (fd <= 2 || fd == dirfd(fds)) continue;
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || local.sin_family != AF_INET ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
      continue;
    char address[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
    if (ntohs(local.sin_port) == serverPort && ntohs(peer.sin_port) == req.remote_port && req.remote_addr == address) {
      shutdown(fd, SHUT_RDWR);
      break;
    }
  }
  closedir(fds);
}

// The largest form body taken: far beyond any text the app sends (a thousand characters of
// Chinese are 9 KB once percent-encoded), small enough that nobody can fill the memory with one.
constexpr size_t kFormLimit = 1024 * 1024;

// Reads a POST's body into `req` as the library would have: its form fields into `params`, or
// its parts into `files`. False when a form is larger than kFormLimit.
bool readBody(const httplib::ContentReader& content, httplib::Request& req) {
  if (req.is_multipart_form_data()) {
    // The library's payload limit (the largest photo and its fields) bounds a multipart body.
    httplib::MultipartFormData* part = nullptr;
    return content(
        [&](const httplib::MultipartFormData& header) {
          part = &req.files.emplace(header.name, header)->second;
          return true;
        },
        [&](const char* data, size_t size) {
          if (part) part->content.append(data, size);
          return true;
        });
  }
  // Past the limit the rest is read and dropped, so the connection stays in step for the answer.
  bool fits = true;
  const bool read = content([&](const char* data, size_t size) {
    fits = fits && req.body.size() + size <= kFormLimit;
    if (fits) req.body.append(data, size);
    return true;
  });
  if (!read || !fits) return false;
  if (req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
    httplib::detail::parse_query_text(req.body, req.params);
  return true;
}

// Whether a request under fault `f` still reaches the store.
bool carriedOut(const Fault& f) { return f.kind == Fault::Kind::Delay || f.kind == Fault::Kind::AnswerLost; }

// The request has been carried out; its answer never leaves (the connection closes first).
void loseAnswer(const httplib::Request& req, httplib::Response& res, int serverPort) {
  dropConnection(req, serverPort);
  sendEnvelope(res, 500, failureEnvelope("the answer was lost"));
}

// Writes `bytes` to `file` so that a reader sees the old file or the new one, never a mix:
// a temporary beside it, flushed to disk, then renamed over it.
fnd::Status writeAtomically(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::path temporary = file;
  temporary += ".partial";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fnd::Error{"devserver", 30, "cannot write " + temporary.string()};
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  bool ok = written == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  std::error_code ec;
  if (ok) std::filesystem::rename(temporary, file, ec);
  if (!ok || ec) {
    std::filesystem::remove(temporary, ec);
    return fnd::Error{"devserver", 30, "cannot write " + file.string()};
  }
  return fnd::Status::success();
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// The bucket a request's Host names ("kavelin.localhost:8080"), or none.
std::optional<std::string> bucketOfHost(const std::string& host) {
  const std::string name = host.substr(0, host.find(':'));
  constexpr std::string_view kSuffix = ".localhost";
  if (!name.ends_with(kSuffix)) return std::nullopt;
  std::string bucket = name.substr(0, name.size() - kSuffix.size());
  return isBucket(bucket) ? std::optional(bucket) : std::nullopt;
}

// Whether the site's tracking address (/try/redirect?to=) may send a browser to `to`: an address
// that is no web page (a phone number, another app's link, the app's own) or a path of this
// server. A web address elsewhere would make the server anyone's redirect; blanks and control
// characters have no place in an address.
bool isRedirectTarget(std::string_view to) {
  if (to.empty() || std::ranges::any_of(to, [](unsigned char c) { return c <= ' ' || c == 0x7f; })) return false;
  if (to.front() == '/') return to.size() == 1 || (to[1] != '/' && to[1] != '\\');
  const size_t colon = to.find(':');
  if (colon == std::string_view::npos || !std::isalpha(static_cast<unsigned char>(to.front()))) return false;
  std::string scheme;
  for (const char c : to.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    scheme += char(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme != "http" && scheme != "https";
}

ObservedRequest observed(const httplib::Request& req) {
  ObservedRequest out{req.method, req.path, req.get_header_value("Host"), {}, -1};
  for (const auto& [name, value] : req.params) out.parameters.emplace(name, value);
  for (const auto& [name, part] : req.files) {
    if (name == "file") out.fileSize = static_cast<long long>(part.content.size());
    else out.parameters.emplace(name, part.content);
  }
  return out;
}

// A system call's result, the call repeated while a signal interrupted it.
template <typename Call>
auto retried(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// A connection's bytes for the library's request reader, which takes a request line a byte at a
// time: read in blocks, as the library's own stream does. It lasts as long as the connection, so
// bytes of a next request that came with this one wait for it.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(int sock, int readTimeoutMs, int writeTimeoutMs)
      : sock_(sock), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {}

  // Bytes read from the socket that no request has taken yet.
  size_t buffered() const { return end_ - begin_; }

  bool is_readable() const override { return buffered() > 0 || ready(POLLIN, readTimeoutMs_); }
  bool is_writable() const override { return ready(POLLOUT, writeTimeoutMs_); }

  ssize_t read(char* ptr, size_t size) override {
    if (buffered() == 0) {
      if (!ready(POLLIN, readTimeoutMs_)) return -1;
      const ssize_t n = retried([&] { return ::recv(sock_, buffer_.data(), buffer_.size(), 0); });
      if (n <= 0) return n;
      begin_ = 0;
      end_ = size_t(n);
    }
    const size_t taken = std::min(size, buffered());
    std::memcpy(ptr, buffer_.data() + begin_, taken);
    begin_ += taken;
    return ssize_t(taken);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return retried([&] { return ::send(sock_, ptr, size, MSG_NOSIGNAL); });
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  // Whether the socket is ready for `events` within `timeoutMs`, and not broken.
  bool ready(short events, int timeoutMs) const {
    pollfd one{sock_, events, 0};
    const int n = retried([&] { return ::poll(&one, 1, timeoutMs); });
    return n > 0 && (one.revents & events) && !(one.revents & POLLERR);
  }
  void address(int (*of)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage where{};
    socklen_t size = sizeof where;
    char host[NI_MAXHOST] = {};
    if (of(sock_, reinterpret_cast<sockaddr*>(&where), &size) != 0 ||
        getnameinfo(reinterpret_cast<sockaddr*>(&where), size, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
      return;
    ip = host;
    port = ntohs(where.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&where)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&where)->sin_port);
  }

  int sock_;
  int readTimeoutMs_, writeTimeoutMs_;
  std::array<char, 4096> buffer_{};
  size_t begin_ = 0, end_ = 0;
};

}  // namespace

// The library's server, but a connection kept alive between requests waits for its next one
// only until the server stops: the library's own wait looks at that only after the whole
// keep-alive time, and stop() waited for every idle connection the app held open.
class Listener final : public httplib::Server {
 public:
  Listener() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Listener() override {
    if (wake_ >= 0) ::close(wake_);
  }

  // Whether connections can be told that the server stops.
  bool valid() const { return wake_ >= 0; }

  // Closes every connection waiting for a next request, now and from now on. A request being
  // answered is finished first; one its client had already sent is answered, as the
  // connection's last.
  void endIdleConnections() {
    ending_ = true;
    const std::uint64_t one = 1;
    // Never read: the descriptor stays readable and wakes every wait, present and future.
    (void)!::write(wake_, &one, sizeof one);
  }

 private:
  static int milliseconds(time_t sec, time_t usec) { return int(sec * 1000 + usec / 1000); }

  bool process_and_close_socket(socket_t sock) override {
    ConnectionStream stream(sock, milliseconds(read_timeout_sec_, read_timeout_usec_),
                            milliseconds(write_timeout_sec_, write_timeout_usec_));
    bool ok = false;
    for (size_t left = keep_alive_max_count_; left > 0 && nextRequestArrives(stream); --left) {
      bool closed = false;
      ok = process_request(stream, left == 1 || ending_, closed, nullptr);
      if (!ok || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }

  // Whether a request (or the client's close, which the reader then sees) comes on the
  // connection before its keep-alive time is up or the server stops. A request already sent
  // when the server stops is still taken.
  bool nextRequestArrives(const ConnectionStream& stream) const {
    if (stream.buffered() > 0) return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    while (true) {
      pollfd waits[2] = {{stream.socket(), POLLIN, 0}, {wake_, POLLIN, 0}};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
      const int n = ::poll(waits, 2, int(std::max<long long>(left, 0)));
      if (n < 0 && errno == EINTR) continue;
      if (n > 0 && waits[0].revents) return true;
      return false;  // the keep-alive time is up, the server stops, or the wait failed
    }
  }

  int wake_;
  std::atomic<bool> ending_{false};
};

struct DevServer::Impl {
  Listener server;
  std::thread thread;
  std::atomic<bool> listenEnded{false};
  // Set (under stopMutex) once the thread is about to accept connections: stop() then waits for
  // the accept loop to run before ending it.
  bool listenStarting = false;
  // Why the community did not load, when it was loaded in the background and failed: every
  // request is refused with it. Written before the accept loop starts.
  std::string loadProblem;
  std::mutex logMutex;
  // Requests taken so far: each is numbered as it arrives, before it is routed.
  std::atomic<std::uint64_t> arrivals{0};

  // The community; every endpoint runs under storeMutex.
  mutable std::mutex storeMutex;
  std::optional<Store> store;
  // Whether the load is over (under storeMutex), successful or not.
  bool loaded = false;
  std::condition_variable loadedSignal;
  // The community's revision the state file holds, and whether its last write failed (both under
  // storeMutex).
  std::uint64_t savedRevision = 0;
  bool saveFailed = false;
  // The object store's files.
  std::unique_ptr<BucketFiles> files;

  // Delays end early when the server stops.
  std::mutex stopMutex;
  std::condition_variable stopSignal;
  bool stopping = false;

  // One line to the log, from any thread.
  void log(const Options& options, const std::string& line) {
    std::lock_guard lock(logMutex);
    if (options.log) options.log(line);
    else std::fprintf(stderr, "devserver: %s\n", line.c_str());
  }
};

DevServer::DevServer(Options options) : options_(std::move(options)) {}

DevServer::~DevServer() { stop(); }

std::string DevServer::origin() const { return std::string("http://") + kHost + ":" + std::to_string(port_); }

std::optional<std::uint64_t> arrivalNumberOf(std::string_view logLine) {
  if (!logLine.starts_with('#')) return std::nullopt;
  std::uint64_t number = 0;
  const char* end = logLine.data() + logLine.size();
  const auto [rest, error] = std::from_chars(logLine.data() + 1, end, number);
  if (error != std::errc() || rest == end || *rest != ' ') return std::nullopt;
  return number;
}

std::string storageUploadURLAt(const std::string& origin) { return origin + kStorageUploadPath; }

std::string bucketURLAt(const std::string& origin, const std::string& bucket) { return bucketOrigin(origin, bucket); }

std::string DevServer::storageUploadURL() const { return storageUploadURLAt(origin()); }

std::string DevServer::bucketURL(const std::string& bucket) const { return bucketURLAt(origin(), bucket); }

fnd::Value DevServer::storeDocument() const {
  if (!impl_) return nullptr;
  std::unique_lock lock(impl_->storeMutex);
  impl_->loadedSignal.wait(lock, [this] { return impl_->loaded; });
  return impl_->store ? impl_->store->document() : fnd::Value();
}

void DevServer::changeStore(const std::function<void(Store&)>& change) {
  if (!impl_) return;
  std::unique_lock lock(impl_->storeMutex);
  impl_->loadedSignal.wait(lock, [this] { return impl_->loaded; });
  if (impl_->store) change(*impl_->store);
}

fnd::Status DevServer::start() {
  if (impl_) return fnd::Error{"devserver", 1, "the server is already running"};
  std::error_code ec;
  if (!std::filesystem::is_directory(options_.dataDir, ec))
    return fnd::Error{"devserver", 2, "no data folder at " + options_.dataDir.string()};

  auto impl = std::make_unique<Impl>();
  auto& server = impl->server;
  if (!server.valid()) return fnd::Error{"devserver", 6, "cannot make the signal that ends idle connections"};
  Impl* state = impl.get();
  if (!options_.clock)
    options_.clock = [] {
      return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
  if (options_.imagesDir.empty()) options_.imagesDir = options_.dataDir / "images";
  if (options_.packsDir.empty()) options_.packsDir = options_.dataDir / "packs";

  // The community: the state of an earlier run, else the sample.
  auto load = [this, state]() -> fnd::Status {
    std::error_code ec;
    if (!options_.stateFile.empty() && std::filesystem::exists(options_.stateFile, ec)) {
      auto bytes = readFile(options_.stateFile);
      fnd::Value document = bytes ? fnd::Value::parse(*bytes, nullptr, false) : fnd::Value();
      auto loaded = document.is_discarded() || document.is_null()
                        ? fnd::Result<Store>(fnd::Error{"devserver", 14, "it is not well-formed JSON"})
                        : Store::fromDocument(document, options_.clock());
      if (loaded) {
        state->store = std::move(*loaded);
      } else {
        std::filesystem::path aside = options_.stateFile;
        aside += ".unreadable";
        std::filesystem::rename(options_.stateFile, aside, ec);
        state->log(options_, "state file " + options_.stateFile.string() + " is unreadable (" + loaded.error().message +
                                 "); kept as " + aside.string() + ", starting from the sample data");
      }
    }
    if (!state->store && !std::filesystem::exists(options_.dataDir / "store", ec)) {
      // A data folder of fixed answers only, as some tests make: an empty community.
      state->store = Store();
    }
    if (!state->store) {
      auto sample = Store::loadSample(options_.dataDir / "store", options_.clock());
      if (!sample) return sample.error();
      state->store = std::move(*sample);
    }
    state->savedRevision = state->store->revision();
    return fnd::Status::success();
  };
  if (!options_.loadInBackground) {
    if (fnd::Status loaded = load(); !loaded.ok()) return loaded;
    impl->loaded = true;
  }
  std::filesystem::path filesFolder;
  if (!options_.stateFile.empty()) {
    filesFolder = options_.stateFile;
    filesFolder += ".files";
  }
  state->files = std::make_unique<BucketFiles>(filesFolder);

  // Writing into a connection the app has already closed must not end the process.
  if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) return fnd::Error{"devserver", 5, "cannot ignore SIGPIPE"};

  auto fault = [this, state](const httplib::Request& req, httplib::Response& res, const Fault& f) {
    switch (f.kind) {
      case Fault::Kind::Refuse: return sendEnvelope(res, 200, failureEnvelope(f.message));
      case Fault::Kind::Error: return sendEnvelope(res, 500, failureEnvelope(f.message));
      case Fault::Kind::Drop: return loseAnswer(req, res, port_);
      case Fault::Kind::CutShort: {
        std::string body = failureEnvelope(f.message).dump(-1, ' ', false, fnd::Value::error_handler_t::replace);
        res.status = 200;
        res.set_content_provider(body.size(), kJSONType, [body](size_t, size_t, httplib::DataSink& sink) {
          sink.write(body.data(), body.size() / 2);
          return false;  // the library then closes the connection
        });
        return;
      }
      case Fault::Kind::Answer: return sendEnvelope(res, 200, f.envelope);
      case Fault::Kind::AnswerLost: return;  // the request is carried out; `loseAnswer` follows
      case Fault::Kind::Delay: {
        std::unique_lock lock(state->stopMutex);
        state->stopSignal.wait_for(lock, std::chrono::duration<double>(f.seconds), [state] { return state->stopping; });
        return;
      }
    }
  };

  // `site`: one of the site's signed endpoints outside "/api/", which no answer file replaces.
  auto api = [this, state, fault](const httplib::Request& req, httplib::Response& res, std::string_view endpoint,
                                  const Endpoint* site = nullptr) {
    if (auto problem = signatureProblem(req.params, {options_.appId, options_.secret}))
      return sendEnvelope(res, 403, failureEnvelope(*problem));
    auto f = options_.faults.take(std::string(endpoint));
    if (f) {
      fault(req, res, *f);
      if (!carriedOut(*f)) return;
    }
    // Whatever answers the request (a file, the store, a refusal), a lost answer never leaves.
    auto answerWith = [&](int status, const fnd::Value& envelope) {
      if (f && f->kind == Fault::Kind::AnswerLost) return loseAnswer(req, res, port_);
      sendEnvelope(res, status, envelope);
    };
    // A fixed answer file, where there is one, answers in place of the store: plain-data
    // endpoints keep theirs, and a test can script the answers a list receives.
    std::error_code missing;
    bool fixed = !site && isEndpointName(endpoint) &&
                 std::filesystem::exists(options_.dataDir / "api" / (std::string(endpoint) + ".json"), missing);
    const Endpoint* handled = site ? site : fixed ? nullptr : findEndpoint(std::string(endpoint));
    if (!handled) {
      Answer answer = sampleAnswer(options_.dataDir / "api", endpoint, req.params, origin());
      return answerWith(answer.status, answer.envelope);
    }
    bool isPost = req.method == "POST";
    if ((handled->method == Endpoint::Method::Get && isPost) || (handled->method == Endpoint::Method::Post && !isPost))
      return answerWith(405, failureEnvelope(std::string(endpoint) + " does not take " + req.method));

    std::lock_guard lock(state->storeMutex);
    Store& store = *state->store;
    auto id = req.params.find("didudozed"), token = req.params.find("token");
    const User* signer = id == req.params.end() || token == req.params.end() ? nullptr
                                                                             : store.signer(id->second, token->second);
    if (handled->needsSigner && !signer) return answerWith(200, failureEnvelope("请先登录"));
    Call call{req.params, isPost, signer, origin(), std::floor(options_.clock()), {options_.utcOffset}};
    Answer answer = handled->handler(store, call);
    if (store.revision() != state->savedRevision && !options_.stateFile.empty()) {
      auto saved = writeAtomically(options_.stateFile,
                                   store.document().dump(1, ' ', false, fnd::Value::error_handler_t::replace));
      // Unsaved, a change is written with a later request once the disk takes it (it was full or
      // read-only); the failure is told once.
      if (saved) {
        state->savedRevision = store.revision();
        state->saveFailed = false;
      } else if (!std::exchange(state->saveFailed, true)) {
        state->log(options_, saved.error().message);
      }
    } else {
      state->savedRevision = store.revision();
    }
    answerWith(answer.status, answer.envelope);
  };
  // A file of the images or the packs folder.
  auto served = [](const std::filesystem::path& root, httplib::Response& res, std::string_view relative) {
    if (isUnsafeRelativePath(relative)) {
      res.status = 403;
      return res.set_content("path not allowed\n", "text/plain; charset=utf-8");
    }
    auto file = fileInside(root, relative);
    auto bytes = file ? readFile(*file) : std::nullopt;
    if (!bytes) {
      res.status = 404;
      return res.set_content("no such file\n", "text/plain; charset=utf-8");
    }
    res.status = 200;
    res.set_content(std::move(*bytes), contentTypeFor(*file));
  };
  // WeChat's user-info API, which answers JSON served as plain text.
  auto wechat = [this](const httplib::Request& req, httplib::Response& res) {
    Answer answer = sampleAnswer(options_.dataDir / "sns", "userinfo", req.params, origin());
    res.status = answer.status;
    res.set_content(answer.envelope.dump(-1, ' ', false, fnd::Value::error_handler_t::replace),
                    "text/plain; charset=utf-8");
  };
  // The product site's pages: "/web/report" is the file site/web/report.html.
  auto site = [this](const httplib::Request& req, httplib::Response& res, std::string_view relative) {
    if (!relative.empty() && isUnsafeRelativePath(relative)) {
      res.status = 403;
      return res.set_content("path not allowed\n", "text/plain; charset=utf-8");
    }
    auto file = relative.empty() ? std::nullopt
                                 : fileInside(options_.dataDir / "site", std::string(relative) + ".html");
    auto html = file ? readFile(*file) : std::nullopt;
    if (!html) {
      res.status = 404;
      return res.set_content("no such page\n", "text/plain; charset=utf-8");
    }
    res.status = 200;
    res.set_content(sitePage(*html, req.params, origin()), "text/html; charset=utf-8");
  };
  // The site's tracking address, as a shop's links go through one: 302 to the address it names.
  auto siteRedirect = [](const httplib::Request& req, httplib::Response& res) {
    const std::string to = req.get_param_value("to");
    if (!isRedirectTarget(to)) {
      res.status = 400;
      return res.set_content("to: an address that is no web page, or a path of this server\n",
                             "text/plain; charset=utf-8");
    }
    res.set_redirect(to);
  };
  // The stalled page's picture: a sample photo, answered only once its hold is over or the server
  // stops, and kept by no cache.
  auto stalledPicture = [this, state, served](httplib::Response& res) {
    {
      std::unique_lock lock(state->stopMutex);
      state->stopSignal.wait_for(lock, std::chrono::duration<double>(options_.stalledPictureSeconds),
                                 [state] { return state->stopping; });
    }
    served(options_.imagesDir, res, "photo-01.jpg");
    // Each load of the page waits for it again.
    res.set_header("Cache-Control", "no-store");
  };
  // The phone-login page, made from the store: it issues the tokens its links carry.
  auto phoneLogin = [this, state](const httplib::Request&, httplib::Response& res) {
    std::string page;
    {
      std::lock_guard lock(state->storeMutex);
      page = users::phoneLoginPage(*state->store, origin());
    }
    res.status = 200;
    // The page carries session tokens: no cache may keep it.
    res.set_header("Cache-Control", "no-store");
    res.set_content(page, "text/html; charset=utf-8");
  };
  // The object store's upload address: a multipart POST of "token", "key" and "file".
  auto storageUpload = [this, state, fault](const httplib::Request& req, httplib::Response& res) {
    const auto refuse = [&res](int status, const std::string& message) {
      res.status = status;
      res.set_content(fnd::Value{{"error", message}}.dump(), kJSONType);
    };
    auto f = options_.faults.take(kStorageUploadFault);
    if (f) {
      if (f->kind == Fault::Kind::Refuse) return refuse(401, f->message);
      fault(req, res, *f);
      if (!carriedOut(*f)) return;
    }
    if (!req.is_multipart_form_data() || !req.has_file("token")) return refuse(401, "an upload token is needed");
    if (!req.has_file("key") || !req.has_file("file")) return refuse(400, "a key and a file are needed");
    const std::string token = req.get_file_value("token").content, key = req.get_file_value("key").content;
    std::optional<Store::UploadGrant> grant;
    {
      std::lock_guard lock(state->storeMutex);
      grant = state->store->uploadGrant(token);
    }
    if (!grant || grant->key != key || grant->expires < options_.clock())
      return refuse(401, "the token does not allow this file");
    const std::string& bytes = req.get_file_value("file").content;
    if (bytes.size() > options_.storageLimit) return refuse(413, "the file is too large");
    if (auto kept = state->files->put(grant->bucket, key, bytes); !kept) {
      state->log(options_, kept.error().message);
      return refuse(500, "the file could not be kept");
    }
    if (f && f->kind == Fault::Kind::AnswerLost) return loseAnswer(req, res, port_);
    res.status = 200;
    res.set_content(fnd::Value{{"key", key}, {"hash", fnd::sha1Hex(bytes)}}.dump(), kJSONType);
  };
  // A file of a bucket, asked for at "<bucket>.localhost".
  auto bucketFile = [state](const httplib::Request& req, httplib::Response& res, const std::string& bucket) {
    const std::string key = req.path.substr(1);
    auto bytes = isPlainFileName(key) ? state->files->get(bucket, key) : std::nullopt;
    if (!bytes) {
      res.status = 404;
      return res.set_content("no such file\n", "text/plain; charset=utf-8");
    }
    res.status = 200;
    res.set_content(std::move(*bytes), contentTypeFor(key));
  };
  auto route = [this, api, served, fault, wechat, site, siteRedirect, stalledPicture, phoneLogin, storageUpload,
                bucketFile](const httplib::Request& req, httplib::Response& res) {
    if (options_.observe) options_.observe(observed(req));
    std::string_view path = req.path;
    if (auto bucket = bucketOfHost(req.get_header_value("Host"))) {
      if (req.method == "POST") {
        res.status = 405;
        return res.set_content("files are put through the upload address\n", "text/plain; charset=utf-8");
      }
      return bucketFile(req, res, *bucket);
    }
    if (req.method == "POST" && path == kStorageUploadPath) return storageUpload(req, res);
    if (path.starts_with("/api/")) return api(req, res, path.substr(5));
    if (const Endpoint* site = findSiteEndpoint(req.path)) return api(req, res, site->name, site);
    const bool get = req.method != "POST";
    if (get && path == "/sns/userinfo") return wechat(req, res);
    if (get && path == "/auth/phone") return phoneLogin(req, res);
    if (get && path.starts_with("/images/")) return served(options_.imagesDir, res, path.substr(8));
    if (get && path.starts_with("/packs/")) {
      // A pack's files answer badly only by their own name ("packs/101.zip"), never by "*":
      // icons and previews load beside an archive, and a fault meant for one must not go to another.
      const std::string name(path.substr(1));
      if (options_.faults.pending(name)) {
        if (auto f = options_.faults.take(name)) {
          fault(req, res, *f);
          if (!carriedOut(*f)) return;
          if (f->kind == Fault::Kind::AnswerLost) return loseAnswer(req, res, port_);
        }
      }
      return served(options_.packsDir, res, path.substr(7));
    }
    if (get && path == "/try/redirect") return siteRedirect(req, res);
    if (get && path == "/try/stalled.jpg") return stalledPicture(res);
    if (get && path.starts_with("/") && !path.starts_with("/sns/")) return site(req, res, path.substr(1));
    res.status = 404;
    res.set_content("not found\n", "text/plain; charset=utf-8");
  };
  auto carryOut = [this, route](const httplib::Request& req, httplib::Response& res) {
    route(req, res);
    if (options_.answering) options_.answering(observed(req));
  };
  server.Get(".*", carryOut);
  // POST bodies are read here rather than by the library, whose own limit on a form is 8 KB
  // (fixed when it was built) and refused without an envelope: a long comment is a real use.
  server.Post(".*", [this, carryOut](const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& content) {
    httplib::Request whole = req;
    const bool read = readBody(content, whole);
    postParameters = whole.params;
    if (!read) {
      if (options_.observe) options_.observe(observed(req));
      return sendEnvelope(res, 413, failureEnvelope("提交的内容太长"));
    }
    carryOut(whole, res);
  });

  server.set_pre_routing_handler([state](const httplib::Request&, httplib::Response& res) {
    requestStart = std::chrono::steady_clock::now();
    requestNumber = ++state->arrivals;
    if (state->loadProblem.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 503;
    res.set_content("the development server has no data: " + state->loadProblem + "\n", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.set_logger([this, state](const httplib::Request& req, const httplib::Response& res) {
    // Parameter names only: values such as "token" and "sign" must never reach a log.
    const httplib::Params& params = postParameters ? *postParameters : req.params;
    std::string names;
    for (auto it = params.begin(); it != params.end(); it = params.upper_bound(it->first))
      names += (names.empty() ? "" : ", ") + printable(it->first);
    postParameters.reset();
    std::string duration = "-";
    if (requestStart) {
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *requestStart).count();
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.1f ms", ms);
      duration = buf;
    }
    requestStart.reset();
    // The line is written once the answer has gone, when a later request may have been answered
    // already: the number tells the order they came in.
    const std::string number = requestNumber ? "#" + std::to_string(*requestNumber) : "#-";
    requestNumber.reset();
    state->log(options_, number + " " + printable(req.method) + " " + printable(req.path) +
                             (names.empty() ? "" : " (" + names + ")") + " " + std::to_string(res.status) + " " +
                             duration);
  });
  // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a second
  // server share a port that is in use instead of failing.
  // The socket the library listens on, made with these options (kept past start(): the library
  // keeps the options).
  auto listening = std::make_shared<std::atomic<socket_t>>(INVALID_SOCKET);
  server.set_socket_options([listening](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    *listening = sock;
  });
  // An answer goes out as headers and then body, two writes: with Nagle's algorithm the body of
  // an answer on a kept-alive connection waits for the client's delayed ACK of the headers
  // (about 40 ms). Accepted connections take the option from the listening socket.
  server.set_tcp_nodelay(true);
  // Room for the largest photo and its form fields; the upload address refuses a larger file.
  server.set_payload_max_length(options_.storageLimit + 64 * 1024);
  // An idle kept-alive connection holds a worker; keep enough workers that a screen loading a
  // page of images in parallel never waits for one.
  server.set_keep_alive_timeout(options_.keepAliveSeconds);
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };

  int port = options_.port == 0 ? server.bind_to_any_port(kHost)
                                : (server.bind_to_port(kHost, options_.port) ? options_.port : -1);
  if (port <= 0)
    return fnd::Error{"devserver", 3, "cannot listen on " + std::string(kHost) + ":" + std::to_string(options_.port)};
  // The library listens with a queue of 5 connections: a page of pictures loading at once, or a
  // busy machine that delays the accepting thread, overflows it, and the kernel then drops the
  // connections' handshakes and has their clients send them again, seconds later. Listening
  // again only makes the queue longer.
  if (*listening != INVALID_SOCKET) ::listen(*listening, SOMAXCONN);
  port_ = port;
  const bool background = options_.loadInBackground;
  // Connections made meanwhile wait in the listening socket's queue until the loop accepts them.
  impl->thread = std::thread([this, state, background, load = std::move(load)] {
    if (background) {
      std::unique_lock lock(state->storeMutex);
      if (fnd::Status loaded = load(); !loaded.ok()) {
        state->loadProblem = loaded.error().message;
        state->log(options_, "the community did not load: " + state->loadProblem);
      }
      state->loaded = true;
      lock.unlock();
      state->loadedSignal.notify_all();
    }
    {
      std::lock_guard lock(state->stopMutex);
      if (state->stopping) {
        state->listenEnded = true;
        return;
      }
      state->listenStarting = true;
    }
    state->server.listen_after_bind();
    state->listenEnded = true;
  });
  // stop() only reaches a server whose accept loop has begun, so wait for it here (when loading
  // in the background, stop() waits instead).
  while (!background && !server.is_running() && !state->listenEnded) std::this_thread::yield();
  impl_ = std::move(impl);
  if (state->listenEnded) {
    stop();
    return fnd::Error{"devserver", 4, "the server stopped as it started"};
  }
  return fnd::Status::success();
}

void DevServer::stop() {
  if (!impl_) return;
  bool listening = false;
  {
    std::lock_guard lock(impl_->stopMutex);
    impl_->stopping = true;
    listening = impl_->listenStarting;
  }
  impl_->stopSignal.notify_all();
  // The library ends only an accept loop that runs.
  while (listening && !impl_->server.is_running() && !impl_->listenEnded) std::this_thread::yield();
  impl_->server.endIdleConnections();
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_.reset();
  port_ = 0;
}

std::optional<double> clockOffsetFrom(const std::string& text) {
  // from_chars takes a minus but no plus; a plus is as good a sign as --utc-offset's.
  std::string_view digits = text;
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    if (digits.starts_with('-')) return std::nullopt;
  }
  double seconds = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(seconds)) return std::nullopt;
  return seconds;
}

std::optional<long> utcOffsetFrom(const std::string& text) {
  int hours = 0, minutes = 0;
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return std::nullopt;
  auto digits = [](const char* begin, int& out) {
    auto [end, ec] = std::from_chars(begin, begin + 2, out);
    return ec == std::errc() && end == begin + 2;
  };
  if (!digits(text.data() + 1, hours) || !digits(text.data() + 4, minutes) || hours > 14 || minutes > 59)
    return std::nullopt;
  const long seconds = hours * 3600L + minutes * 60L;
  return text[0] == '-' ? -seconds : seconds;
}

}  // namespace devserver
