#pragma once
// What the account tests share: a loopback server that records what reaches it (parameters
// included) and answers each path with a reply the test chooses; and a fresh world pointed at
// it, with a window on screen for the login pages and a "restart" onto the same home.
#include <httplib.h>

#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/core/window.h"
#include "services/social/stand_in_social_service.h"
#include "tests/network/network_test_env.h"
#include "tests/support/view_search.h"

namespace kvtest {

class RecordingServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> params;  // query or form body, decoded
  };
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
  };
  using Handler = std::function<Reply(const Request&)>;

  static Reply json(const fnd::Value& body, int status = 200) {
    return {status, body.dump(), "application/json; charset=utf-8"};
  }

  RecordingServer() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      Request r{req.method, req.path, {}};
      for (const auto& [name, value] : req.params) r.params[name] = value;
      Handler handler;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(r);
        auto it = handlers_.find(req.path);
        if (it != handlers_.end()) handler = it->second;
      }
      Reply reply = handler ? handler(r) : Reply{404, R"({"status": false, "message": "no such endpoint"})"};
      res.status = reply.status;
      res.set_content(reply.body, reply.contentType);
    };
    server_.routes().Get(".*", handle);
    server_.routes().Post(".*", handle);
  }

  void on(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
  }
  void on(const std::string& path, Reply reply) {
    on(path, [reply](const Request&) { return reply; });
  }

  // The requests for `path` so far, oldest first.
  std::vector<Request> requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    std::vector<Request> out;
    for (const auto& r : requests_)
      if (r.path == path) out.push_back(r);
    return out;
  }
  // Every request so far, oldest first.
  std::vector<Request> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

  // For handlers: holds the answer back until `release()` (see TestServer::hold and
  // holdUntilNextRelease).
  void hold() { server_.hold(); }
  void holdUntilNextRelease() { server_.holdUntilNextRelease(); }
  bool waitForHeld(int count) { return server_.waitForHeld(count); }
  void release() { server_.release(); }

  int port() const { return server_.port(); }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }

 private:
  std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::vector<Request> requests_;
  TestServer server_;
};

// The login service as it runs here, except that it keeps the platforms it was asked to revoke
// and can be told to refuse revocations.
class RevocationRefusingService : public svc::StandInSocialService {
 public:
  bool refuse = false;
  std::vector<std::string> asked;  // every revocation asked for, in order
  void revokeAuthorization(std::string_view platform, svc::SocialCompletion completion) override {
    asked.emplace_back(platform);
    if (!refuse) return StandInSocialService::revokeAuthorization(platform, std::move(completion));
    fnd::RunLoop::main().post([completion = std::move(completion)] {
      svc::SocialResponse response;
      response.code = svc::kSocialFailed;
      response.message = "refused";
      if (completion) completion(response);
    });
  }
};

// The user record the server answers a login with.
inline fnd::Value sampleUser() {
  return {{"didudozed", "10086"}, {"username", "林小满"}, {"sina_id", "2810375501"},
          {"gender", "f"},        {"point", 120},         {"create_theme_cost", "50"}};
}

class AccountTestEnvironment : public NetworkTestEnvironment {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    serveUserData();
    server.on("/api/account_status",
              RecordingServer::json(
                  {{"status", true},
                   {"data",
                    {{"accounts",
                      {{{"account_id", "2810375501"}, {"account_type", 0}, {"is_main", true}, {"has_binded", true}},
                       {{"account_type", 7}, {"has_binded", true}}}}}}}));
    server.on("/sns/userinfo",
              RecordingServer::Reply{200, R"({"openid": "oKv3x0wTestOpenId0001", "unionid": "UNION-1"})",
                                     "text/plain; charset=utf-8"});
    std::ofstream(home() / "settings.json", std::ios::trunc) << fnd::Value{
        {"server", {{"scheme", "http"}, {"host", "127.0.0.1:" + std::to_string(server.port())}}},
        {"wechat", {{"apiBase", server.origin()}}},
        {"social", {{"tokenLifetimeSeconds", 3600}}}}.dump();
    launch();
  }

  // "user_data" as the server answers it: a login with the sample user, a logout with OK.
  void serveUserData() {
    server.on("/api/user_data", [](const RecordingServer::Request& r) {
      if (r.params.count("accountAction")) return RecordingServer::json({{"status", true}, {"message", "ok"}});
      return RecordingServer::json({{"status", true}, {"message", "ok"}, {"data", sampleUser()}});
    });
  }

  // A new launch on the same home: singletons dropped (the store closed, reopened on next use),
  // a new window on screen, notifications counted again.
  void launch() {
    restart();
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    logins = logouts = 0;
    auto center = fnd::NotificationCenter::defaultCenter();
    loginToken = center->addObserver(kv::notificationLoginSuccess, [this](const fnd::Notification&) { ++logins; });
    logoutToken = center->addObserver(kv::notificationLogoutSuccess, [this](const fnd::Notification&) { ++logouts; });
  }

  std::shared_ptr<kv::AccountManager> manager() { return kv::AccountManager::sharedManager(); }
  std::shared_ptr<fnd::UserDefaults> defaults() { return fnd::UserDefaults::standard(); }
  std::shared_ptr<svc::StandInSocialService> service() {
    return std::dynamic_pointer_cast<svc::StandInSocialService>(svc::SocialService::shared());
  }

  // Gives the service a grant for `platform` through its page, as the user would.
  void authorize(const std::string& platform) {
    service()->login(platform, root, nullptr);
    loop.runFor(1);
    ASSERT_TRUE(service()->authorizeOpenPage(0));
    loop.runFor(1);
  }

  // A handler that records its calls.
  struct Calls {
    std::vector<std::pair<bool, std::optional<fnd::Error>>> calls;
    kv::AccountManager::Completion handler() {
      return [this](bool ok, const std::optional<fnd::Error>& error) { calls.emplace_back(ok, error); };
    }
  };

  // A signed-in session on `platform` through the social login, handler-less; the server
  // requests it made are forgotten.
  void signIn(const std::string& platform = "sina") {
    authorize(platform);
    manager()->loginOAuthWithPlatform(platform, root, nullptr);
    loop.runUntilIdle();
    ASSERT_TRUE(manager()->isAlreadyLogged());
    server.clear();
    logins = 0;
  }

  RecordingServer server;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
  int logins = 0;
  int logouts = 0;
  fnd::ObserverToken loginToken, logoutToken;
};

inline void tap(const ui::ViewPtr& view) {
  auto control = std::dynamic_pointer_cast<ui::Control>(view);
  ASSERT_NE(control, nullptr);
  control->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
}

}  // namespace kvtest
