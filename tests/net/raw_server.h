#pragma once
// A loopback HTTP/1.1 server on plain sockets, for the cases a full server library hides: it
// keeps connections alive and closes one at a chosen moment, before or after reading a request,
// without answering. Each connection is served on a thread of its own.
#include <atomic>
#include <cctype>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvtest {

class RawServer {
 public:
  // What to do with a request that has arrived whole: answer it (and keep the connection), or
  // close the connection without a word.
  enum class Reply { Answer, AnswerThenClose, Close };
  using Policy = std::function<Reply(const std::string& method, const std::string& target)>;

  explicit RawServer(Policy policy) : policy_(std::move(policy)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~RawServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
    {
      std::lock_guard lock(mutex_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);  // wakes the connection threads
    }
    for (auto& t : connections_) t.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // "POST /api/write" for each request read whole, in arrival order.
  std::vector<std::string> arrived() const {
    std::lock_guard lock(mutex_);
    return arrived_;
  }

 private:
  void serve() {
    while (!stopping_) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      std::lock_guard lock(mutex_);
      open_.push_back(fd);
      connections_.emplace_back([this, fd] {
        serveConnection(fd);
        std::lock_guard lock(mutex_);
        std::erase(open_, fd);
        ::close(fd);
      });
    }
  }

  void serveConnection(int fd) {
    std::string buffer;
    for (;;) {
      size_t end;
      while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!readMore(fd, buffer)) return;
      const std::string head = buffer.substr(0, end);
      size_t length = 0;
      if (auto at = lowered(head).find("content-length:"); at != std::string::npos)
        length = std::stoul(head.substr(at + 15));
      while (buffer.size() < end + 4 + length)
        if (!readMore(fd, buffer)) return;
      buffer.erase(0, end + 4 + length);

      const std::string line = head.substr(0, head.find("\r\n"));
      const std::string method = line.substr(0, line.find(' '));
      const std::string target = line.substr(method.size() + 1, line.rfind(' ') - method.size() - 1);
      {
        std::lock_guard lock(mutex_);
        arrived_.push_back(method + " " + target);
      }
      const Reply reply = policy_(method, target);
      if (reply == Reply::Close) return;
      const std::string body = "{}";
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body;
      if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
      if (reply == Reply::AnswerThenClose) return;
    }
  }

  static bool readMore(int fd, std::string& buffer) {
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }

  static std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  Policy policy_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<std::thread> connections_;  // touched by the accept thread, then the destructor
  mutable std::mutex mutex_;
  std::vector<int> open_;
  std::vector<std::string> arrived_;
};

}  // namespace kvtest
