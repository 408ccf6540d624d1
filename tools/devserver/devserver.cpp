#include "tools/devserver/devserver.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "network/KVNetworkConfigManager.h"
#include "tools/devserver/sample_data.h"

namespace devserver {
namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kJSONType = "application/json; charset=utf-8";

// When the request being answered on this worker thread arrived; the logger reads it.
thread_local std::optional<std::chrono::steady_clock::time_point> requestStart;

// Outside text made safe for a log line: control bytes become "?".
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

bool sameText(std::string_view a, std::string_view b) {
  // Compares every byte whatever the first difference, so the time taken tells nothing.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

void sendEnvelope(httplib::Response& res, int status, const fnd::Value& envelope) {
  res.status = status;
  res.set_content(envelope.dump(-1, ' ', false, fnd::Value::error_handler_t::replace), kJSONType);
}

// Why the parameters do not prove they come from the app, or none when they do: exactly one
// "appid", equal to ours, and exactly one "sign", equal to the signature of every other entry.
std::optional<std::string> signatureProblem(const Parameters& params, const Options& options) {
  auto appid = params.find("appid");
  if (params.count("appid") != 1 || appid->second != options.appId)
    return "missing or unknown appid";
  auto sign = params.find("sign");
  if (params.count("sign") != 1) return "missing signature";
  std::vector<std::string> entries;
  for (const auto& [name, value] : params)
    if (name != "sign") entries.push_back(name + "=" + value);
  if (!sameText(kv::signatureFor(std::move(entries), options.secret), sign->second))
    return "bad signature";
  return std::nullopt;
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

}  // namespace

struct DevServer::Impl {
  httplib::Server server;
  std::thread thread;
  std::atomic<bool> listenEnded{false};
  std::mutex logMutex;
};

DevServer::DevServer(Options options) : options_(std::move(options)) {}

DevServer::~DevServer() { stop(); }

std::string DevServer::origin() const { return std::string("http://") + kHost + ":" + std::to_string(port_); }

fnd::Status DevServer::start() {
  if (impl_) return fnd::Error{"devserver", 1, "the server is already running"};
  std::error_code ec;
  if (!std::filesystem::is_directory(options_.dataDir, ec))
    return fnd::Error{"devserver", 2, "no data folder at " + options_.dataDir.string()};

  auto impl = std::make_unique<Impl>();
  auto& server = impl->server;
  Impl* state = impl.get();

  auto api = [this](const httplib::Request& req, httplib::Response& res, std::string_view endpoint) {
    if (auto problem = signatureProblem(req.params, options_))
      return sendEnvelope(res, 403, failureEnvelope(*problem));
    Answer answer = sampleAnswer(options_.dataDir / "api", endpoint, req.params, origin());
    sendEnvelope(res, answer.status, answer.envelope);
  };
  auto image = [this](const httplib::Request& req, httplib::Response& res, std::string_view relative) {
    if (isUnsafeRelativePath(relative)) {
      res.status = 403;
      return res.set_content("path not allowed\n", "text/plain; charset=utf-8");
    }
    auto file = fileInside(options_.dataDir / "images", relative);
    auto bytes = file ? readFile(*file) : std::nullopt;
    if (!bytes) {
      res.status = 404;
      return res.set_content("no such image\n", "text/plain; charset=utf-8");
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
  auto route = [api, image, wechat](const httplib::Request& req, httplib::Response& res) {
    std::string_view path = req.path;
    if (path.starts_with("/api/")) return api(req, res, path.substr(5));
    if (req.method != "POST" && path == "/sns/userinfo") return wechat(req, res);
    if (req.method != "POST" && path.starts_with("/images/")) return image(req, res, path.substr(8));
    res.status = 404;
    res.set_content("not found\n", "text/plain; charset=utf-8");
  };
  server.Get(".*", route);
  server.Post(".*", route);

  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStart = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_logger([this, state](const httplib::Request& req, const httplib::Response& res) {
    // Parameter names only: values such as "token" and "sign" must never reach a log.
    std::string names;
    for (auto it = req.params.begin(); it != req.params.end(); it = req.params.upper_bound(it->first))
      names += (names.empty() ? "" : ", ") + printable(it->first);
    std::string duration = "-";
    if (requestStart) {
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                            *requestStart).count();
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.1f ms", ms);
      duration = buf;
    }
    requestStart.reset();
    std::string line = printable(req.method) + " " + printable(req.path) +
                       (names.empty() ? "" : " (" + names + ")") + " " +
                       std::to_string(res.status) + " " + duration;
    std::lock_guard lock(state->logMutex);
    if (options_.log) options_.log(line);
    else std::fprintf(stderr, "devserver: %s\n", line.c_str());
  });
  // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a second
  // server share a port that is in use instead of failing.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // An idle kept-alive connection holds a worker; keep that short so stop() is quick.
  server.set_keep_alive_timeout(1);

  int port = options_.port == 0 ? server.bind_to_any_port(kHost)
                                : (server.bind_to_port(kHost, options_.port) ? options_.port : -1);
  if (port <= 0)
    return fnd::Error{"devserver", 3,
                      "cannot listen on " + std::string(kHost) + ":" + std::to_string(options_.port)};
  port_ = port;
  impl->thread = std::thread([state] {
    state->server.listen_after_bind();
    state->listenEnded = true;
  });
  // stop() only reaches a server whose accept loop has begun, so wait for it here.
  while (!server.is_running() && !state->listenEnded) std::this_thread::yield();
  impl_ = std::move(impl);
  if (state->listenEnded) {
    stop();
    return fnd::Error{"devserver", 4, "the server stopped as it started"};
  }
  return fnd::Status::success();
}

void DevServer::stop() {
  if (!impl_) return;
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_.reset();
  port_ = 0;
}

}  // namespace devserver
