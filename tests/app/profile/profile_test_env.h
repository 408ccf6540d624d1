#pragma once
// What the profile tests share: a recording loopback server that answers the profile's three
// requests as the product's server would (a user's record as the signer sees it, pages of
// pictures and of pinned goods with "has_more", follows that change the records), and the profile shown as the tab's
// root or pushed over another screen in a window.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/KVTabBarController.h"
#include "base/BaseViewController.h"
#include "base/KVNavigationController.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "profile/ProfileViewController.h"
#include "tests/app/account/account_test_env.h"

namespace kvtest {

class ProfileTestEnvironment : public AccountTestEnvironment {
 protected:
  using Params = std::map<std::string, std::string>;
  using Value = fnd::Value;

  void SetUp() override {
    AccountTestEnvironment::SetUp();
    server.on("/api/user_data", [this](const RecordingServer::Request& r) {
      if (r.method == "POST")
        return r.params.count("accountAction") ? RecordingServer::json({{"status", true}})
                                               : RecordingServer::json({{"status", true}, {"data", sampleUser()}});
      const std::string id = r.params.count("get_didudozed") ? r.params.at("get_didudozed")
                             : r.params.count("didudozed")   ? r.params.at("didudozed")
                                                             : "";
      std::lock_guard lock(recordsMutex_);
      if (!records_.count(id)) return RecordingServer::json({{"status", false}, {"message", "用户不存在"}});
      return RecordingServer::json({{"status", true}, {"data", records_.at(id)}});
    });
    server.on("/api/user_timeline", [this](const RecordingServer::Request& r) {
      return pageOf(
          r, pictureCount,
          [](const std::string& owner, int n) {
            return Value{{"picid", owner + "-" + std::to_string(n)},
                         {"title", "照片 " + std::to_string(n)},
                         {"owner", {{"didudozed", owner}, {"username", owner}}}};
          },
          "pictures");
    });
    server.on("/api/user_pin_list", [this](const RecordingServer::Request& r) {
      return pageOf(
          r, pinCount,
          [](const std::string& owner, int n) {
            const std::string picid = owner + "-pin-" + std::to_string(n);
            return Value{{"user", {{"didudozed", owner}, {"username", owner}}},
                         {"to_user", {{"didudozed", owner}, {"username", owner}}},
                         {"picture", {{"picid", picid}}},
                         {"goods", {{"title", "好物 " + std::to_string(n)}}}};
          },
          "pins");
    });
    server.on("/api/rs_action", [this](const RecordingServer::Request& r) {
      if (!followAccepted) return RecordingServer::json({{"status", false}, {"message", "操作失败"}});
      // Taken whether or not it changes whom the signed-in user follows; only a change counts.
      const std::string other = r.params.count("to_user") ? r.params.at("to_user") : "";
      const bool follow = r.params.count("type") && r.params.at("type") == "1";
      std::lock_guard lock(recordsMutex_);
      if (records_.count(other) && records_.at(other).value("followed", false) != follow) {
        records_.at(other)["followed"] = follow;
        Value& me = records_.at("10086");
        me["following"] = std::to_string(std::stoi(me.value("following", "0")) + (follow ? 1 : -1));
      }
      return RecordingServer::json({{"status", true}, {"message", "关注成功"}});
    });
    records_["10086"] = {
        {"didudozed", "10086"}, {"username", "林小满"}, {"following", "13"}, {"followers", "28"},
        {"post", "25"},         {"like", 55},           {"point", 120},      {"desc", "喜欢拍生活里的小物件"}};
    records_["20002"] = {{"didudozed", "20002"}, {"username", "阿澈"}, {"following", "8"},
                         {"followers", "4"},     {"followed", false},  {"background", ""}};
  }

  // Signs in through the login service's page, which the window's plain root presents.
  void signIn() {
    window->setRootViewController(root);
    AccountTestEnvironment::signIn();
  }

  // One page ("page", 20 rows) of the `counts` rows of the user the request names.
  template <class Row>
  RecordingServer::Reply pageOf(const RecordingServer::Request& r, const std::map<std::string, int>& counts, Row row,
                                const char* key) {
    if (holdNext.exchange(false)) server.hold();
    const std::string owner = r.params.count("get_didudozed") ? r.params.at("get_didudozed") : "10086";
    const int total = counts.count(owner) ? counts.at(owner) : 0;
    const int page = r.params.count("page") ? std::stoi(r.params.at("page")) : 1;
    Value rows = Value::array();
    for (int n = (page - 1) * 20 + 1; n <= std::min(total, page * 20); ++n) rows.push_back(row(owner, n));
    return RecordingServer::json({{"status", true}, {"data", {{key, rows}, {"has_more", page * 20 < total}}}});
  }

  // What reached the server for `path`, without the signing the client adds.
  std::vector<Params> sent(const std::string& path) {
    std::vector<Params> out;
    for (auto r : server.requests(path)) {
      for (const char* key : {"appid", "version", "sign"}) r.params.erase(key);
      out.push_back(r.params);
    }
    return out;
  }
  Params signInParameters() {
    Params out;
    if (const auto& data = manager()->userData())
      for (const auto& [key, value] : data->items()) out[key] = value.get<std::string>();
    return out;
  }
  static Params merged(Params a, const Params& b) {
    a.insert(b.begin(), b.end());
    return a;
  }

  // `root` in a navigation controller, the one tab of the window's tab bar (where the app-wide
  // navigation finds the screen in front).
  void showInTab(const ui::ViewControllerPtr& screen) {
    navigation = ui::NavigationController::withRootViewController<kv::KVNavigationController>(screen);
    auto tabs = std::make_shared<kv::KVTabBarController>();
    tabs->setViewControllers({navigation});
    window->setRootViewController(tabs);
  }
  // The profile tab's root.
  std::shared_ptr<kv::ProfileViewController> showTabRoot() {
    auto screen = std::make_shared<kv::ProfileViewController>();
    showInTab(screen);
    settle();
    return screen;
  }
  // The profile of `user` pushed over a plain screen.
  std::shared_ptr<kv::ProfileViewController> pushProfile(std::shared_ptr<kv::UserModel> user) {
    showInTab(std::make_shared<kv::BaseViewController>());
    auto screen = std::make_shared<kv::ProfileViewController>(std::move(user));
    EXPECT_TRUE(navigation->pushViewController(screen, false));
    settle();
    return screen;
  }
  static std::shared_ptr<kv::UserModel> user(const char* id, const char* name = nullptr) {
    Value json = {{"didudozed", id}};
    if (name) json["username"] = name;
    return kv::UserModel::fromJSON(json).value();
  }
  void settle() {
    loop.runUntilIdle();
    window->layoutIfNeeded();
    loop.runFor(1.5);  // a pull-down's answer is applied 1.0 s after it arrives
    window->layoutIfNeeded();
  }

  // The users' records "user_data" answers with. A follow changes them on a server thread: a
  // test changes them only through here.
  void changeRecords(const std::function<void(std::map<std::string, Value>&)>& change) {
    std::lock_guard lock(recordsMutex_);
    change(records_);
  }

  std::map<std::string, int> pictureCount{{"10086", 25}, {"20002", 25}};
  std::map<std::string, int> pinCount{{"10086", 23}, {"20002", 3}};
  std::atomic<bool> followAccepted = true;
  // The next list request is held at the server until `server.release()`.
  std::atomic<bool> holdNext = false;
  std::shared_ptr<ui::NavigationController> navigation;

 private:
  std::mutex recordsMutex_;
  std::map<std::string, Value> records_;  // under recordsMutex_
};

}  // namespace kvtest
