#pragma once
// What the network tests share: a fresh world that can point the app at a loopback server and
// "restart" on the same home, and a loopback server whose answers each test sets.
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/value.h"
#include "tests/net/test_server.h"
#include "tests/support/test_env.h"

namespace kvtest {

// A loopback server answering each path with the reply set for it, counting what arrives.
// Unknown paths get 404. Replies are set from the test thread; handlers run on the server's.
class AnswerServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    bool hold = false;     // keep the answer back until a `release` after it came, or the server goes away
    std::string redirect;  // answer with a redirect to this target instead

    // An answer with `body` (JSON) and `status`.
    static Reply json(std::string body, int status = 200) {
      Reply r;
      r.status = status;
      r.body = std::move(body);
      return r;
    }
    // No answer until the server goes away.
    static Reply held() {
      Reply r;
      r.hold = true;
      return r;
    }
    // A redirect to `target`.
    static Reply redirectTo(std::string target) {
      Reply r;
      r.redirect = std::move(target);
      return r;
    }
  };

  AnswerServer() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      Reply reply;
      {
        std::lock_guard lock(mutex_);
        ++counts_[req.path];
        targets_[req.path] = req.target;
        auto it = replies_.find(req.path);
        if (it == replies_.end()) {
          res.status = 404;
          res.set_content(R"({"status": false, "message": "no such endpoint"})", "application/json");
          return;
        }
        reply = it->second;
      }
      if (reply.hold) server_.holdUntilNextRelease();
      if (!reply.redirect.empty()) {
        res.set_redirect(reply.redirect);
        return;
      }
      res.status = reply.status;
      res.set_content(reply.body, reply.contentType);
    };
    server_.routes().Get(".*", handler);
    server_.routes().Post(".*", handler);
  }

  void set(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }
  // A 200 answer with `envelope` as its JSON body.
  void setEnvelope(const std::string& path, const fnd::Value& envelope) { set(path, Reply::json(envelope.dump())); }
  // How many requests for `path` arrived so far.
  int count(const std::string& path) {
    std::lock_guard lock(mutex_);
    return counts_[path];
  }
  // The request target ("/path?query") of the last request for `path`.
  std::string lastTarget(const std::string& path) {
    std::lock_guard lock(mutex_);
    return targets_[path];
  }

  int port() const { return server_.port(); }
  std::string url(const std::string& path) const { return server_.url(path); }
  // Waits (bounded) until `count` held requests have arrived.
  bool waitForHeld(int count) { return server_.waitForHeld(count); }
  // Lets the held answers go.
  void release() { server_.release(); }

 private:
  std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, int> counts_;
  std::map<std::string, std::string> targets_;
  TestServer server_;
};

// A fresh world whose site root can be a loopback server: the settings file in the home says
// "http://127.0.0.1:<port>". `restart` sets the same world up again, as a new launch of the app
// on the same home does (singletons dropped, the answer cache closed and reopened on next use).
class NetworkTestEnvironment : public TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    options_ = {home(), bundleDir(), home() / "settings.json"};
  }

  // Points the app at 127.0.0.1:`port` and starts a fresh world on the same home.
  void useSiteRoot(int port) {
    std::ofstream(options_.settingsFile, std::ios::trunc)
        << R"({"server": {"scheme": "http", "host": "127.0.0.1:)" << port << R"("}})";
    restart();
  }
  void restart() { fnd::Environment::setUp(options_); }

  fnd::RunLoop& loop = fnd::RunLoop::main();

 private:
  fnd::Environment::Options options_;
};

}  // namespace kvtest
