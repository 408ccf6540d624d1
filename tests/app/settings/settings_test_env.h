#pragma once
// What the settings and favourites tests share: the profile tests' recording loopback server,
// which here also keeps the signer's favourites (GET "collect/picture" pages of 20 with
// "has_more", POST "type" "0" takes one out unless the test makes it refuse or fail), and the
// app's five-tab shell in a window with 林小满 signed in and the settings pushed over her
// profile tab, as its header's settings item pushes them.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"
#include "platform/ui/core/application.h"
#include "settings/SettingViewController.h"
#include "tests/app/profile/profile_test_env.h"

namespace kvtest {

class SettingsTestEnvironment : public ProfileTestEnvironment {
 protected:
  // How a removal is answered.
  enum class Removal { Accept, Refuse, Fail };

  void SetUp() override {
    ProfileTestEnvironment::SetUp();
    for (int n = 1; n <= 25; ++n) favourites.push_back("p" + std::to_string(n));
    server.on("/api/collect/picture", [this](const RecordingServer::Request& r) {
      // Held before the lock, so the other requests go on meanwhile.
      if (r.method == "POST" ? holdRemoval.exchange(false) : holdNext.exchange(false)) server.holdUntilNextRelease();
      std::lock_guard lock(favouritesMutex);
      if (r.method == "POST") {
        if (removal == Removal::Fail) return RecordingServer::json({{"status", false}}, 500);
        if (removal == Removal::Refuse) return RecordingServer::json({{"status", false}, {"message", "操作失败"}});
        std::erase(favourites, r.params.count("picid") ? r.params.at("picid") : "");
        return RecordingServer::json({{"status", true}, {"message", "取消收藏成功"}});
      }
      const int page = r.params.count("page") ? std::stoi(r.params.at("page")) : 1;
      if (page == 1 && refuseNextFirstPage.exchange(false))
        return RecordingServer::json({{"status", false}, {"message", "稍后再试"}});
      Value rows = Value::array();
      const int total = static_cast<int>(favourites.size());
      for (int i = (page - 1) * 20; i < std::min(total, page * 20); ++i) rows.push_back(pictureJSON(favourites[i]));
      return RecordingServer::json(
          {{"status", true}, {"data", {{"pictures", rows}, {"has_more", claimMore || page * 20 < total}}}});
    });
  }

  static Value pictureJSON(const std::string& picid) {
    return {{"picid", picid},
            {"title", "  收藏 " + picid + "\n"},
            {"desc", "描述 " + picid},
            {"src", "http://127.0.0.1:1/images/" + picid + ".jpg"},
            {"owner", {{"didudozed", "20002"}, {"username", "阿澈"}}}};
  }

  // Signed in, the shell on screen with the profile tab chosen; the settings pushed over her
  // profile. Returns the settings screen, loaded and on screen.
  std::shared_ptr<kv::SettingViewController> openSettings(bool signedIn = true) {
    if (signedIn) signIn();
    delegate = std::make_shared<kv::AppDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    tabs = delegate->tabBarController();
    window->setRootViewController(tabs);
    tabs->setSelectedIndex(4);
    settle();
    navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    auto settings = std::make_shared<kv::SettingViewController>();
    settings->setHidesBottomBarWhenPushed(true);
    EXPECT_TRUE(navigation && navigation->pushViewController(settings, false));
    settle();
    return settings;
  }

  ui::ViewControllerPtr top() const { return navigation ? navigation->topViewController() : nullptr; }

  std::vector<std::string> favourites;
  std::mutex favouritesMutex;
  std::atomic<Removal> removal = Removal::Accept;
  // The next removal is held at the server until `server.release()`.
  std::atomic<bool> holdRemoval = false;
  // The next request for page 1 is refused (a refusal is not answered from the cache, as a
  // transport failure is).
  std::atomic<bool> refuseNextFirstPage = false;
  // Every page says there is more (a server that pages wrongly).
  std::atomic<bool> claimMore = false;
  std::shared_ptr<kv::AppDelegate> delegate;
  std::shared_ptr<kv::KVTabBarController> tabs;
};

}  // namespace kvtest
