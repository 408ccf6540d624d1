#pragma once
// A real HTTP server on 127.0.0.1 for the client's tests, run on its own threads.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvtest {

class TestServer {
 public:
  TestServer() {
    // One request per connection: an idle kept-alive connection would hold stop() for seconds.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  ~TestServer() {
    release();
    // stop() only works once the accept loop runs; it starts at once, so this wait is short.
    while (!server_.is_running()) std::this_thread::yield();
    server_.stop();
    thread_.join();
  }

  httplib::Server& routes() { return server_; }
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // How long a hold or a wait for held requests lasts at most: a safety net against a hang,
  // generous because a loaded machine is slow (a passing test never waits this long).
  static constexpr std::chrono::seconds kHoldLimit{30};

  // For handlers: marks the request as arrived, then holds the answer back until `release()`
  // (or kHoldLimit). Once released, every later hold() passes at once.
  void hold() { holdForRelease(false); }
  // The same for a hold armed again after a release: only a release() issued after this request
  // arrived lets it go.
  void holdUntilNextRelease() { holdForRelease(true); }
  // Blocks the test until `count` held requests have arrived (at most kHoldLimit; returns
  // whether they did).
  bool waitForHeld(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHoldLimit, [&] { return arrived_ >= count; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    ++releases_;
    changed_.notify_all();
  }

  // Routes /sized (with its length) and /chunked (none announced), both answering `body`,
  // which must outlive the server.
  void serveBody(const std::string& body) {
    server_.Get("/sized", [&body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/octet-stream");
    });
    server_.Get("/chunked", [&body](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [&body](size_t offset, httplib::DataSink& sink) {
        if (offset >= body.size()) {
          sink.done();
          return true;
        }
        return sink.write(body.data() + offset, std::min<size_t>(64 * 1024, body.size() - offset));
      });
    });
  }

  // A loopback port with nobody listening (bound, then closed).
  static int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

 private:
  void holdForRelease(bool ownRelease) {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    const int before = ownRelease ? releases_ : 0;
    changed_.wait_for(lock, kHoldLimit, [&] { return releases_ > before; });
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  int releases_ = 0;
};

}  // namespace kvtest
