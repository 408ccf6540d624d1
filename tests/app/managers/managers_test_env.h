#pragma once
// What the app-wide manager tests share: the account fixture's loopback server and sign-in,
// with the application's own delegate and its five-tab shell as the window's root.
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/core/application.h"
#include "tests/app/account/account_test_env.h"

namespace kvtest {

class ManagersTestEnvironment : public AccountTestEnvironment {
 protected:
  void SetUp() override {
    AccountTestEnvironment::SetUp();
    server.on("/api/user_data", [this](const RecordingServer::Request& r) {
      if (r.params.count("accountAction")) return RecordingServer::json({{"status", true}});
      return ownRecord();
    });
  }

  // The answer to "user_data": the signed-in user with the count of those they follow now.
  RecordingServer::Reply ownRecord() {
    fnd::Value user = sampleUser();
    std::lock_guard lock(followsMutex_);
    user["following"] = std::to_string(follows_.size());
    return RecordingServer::json({{"status", true}, {"data", user}});
  }

  // "rs_action" as the product's server takes it, with the signed-in user following `follows`
  // and others, 12 users in all: a follow or unfollow is accepted whether or not it changes them.
  void serveFollows(const std::set<std::string>& follows = {}) {
    {
      std::lock_guard lock(followsMutex_);
      follows_ = withOthers(follows);
    }
    server.on("/api/rs_action", [this](const RecordingServer::Request& r) {
      std::lock_guard lock(followsMutex_);
      const std::string other = r.params.count("to_user") ? r.params.at("to_user") : "";
      if (r.params.count("type") && r.params.at("type") == "1") follows_.insert(other);
      else follows_.erase(other);
      return RecordingServer::json({{"status", true}});
    });
  }

  // Makes the application's delegate the app's and its tab bar the window's root (after any
  // sign-in, whose pages are shown over the fixture's plain root). The first launch's intro was
  // finished before, so the shell shows as it is.
  void showTabs() {
    fnd::UserDefaults::standard()->setBool(kv::UDKeyNameShowAppIntroGame, true);
    delegate = std::make_shared<kv::AppDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    tabs = delegate->tabBarController();
    window->setRootViewController(tabs);
    loop.runFor(1);
  }

  // The navigation controller of tab `index`.
  std::shared_ptr<ui::NavigationController> tabNavigation(size_t index) {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(index));
  }

  // The action sheet on screen (not one still sliding away), or null.
  std::shared_ptr<ui::ActionSheet> visibleSheet() { return visibleSheetIn(window); }
  static std::shared_ptr<ui::ActionSheet> visibleSheetIn(const ui::ViewPtr& view) {
    if (auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(view); sheet && sheet->isVisible()) return sheet;
    for (const auto& child : view->subviews())
      if (auto found = visibleSheetIn(child)) return found;
    return nullptr;
  }

  std::shared_ptr<kv::AppDelegate> delegate;
  std::shared_ptr<kv::KVTabBarController> tabs;

 private:
  static std::set<std::string> withOthers(std::set<std::string> follows) {
    for (int i = 0; follows.size() < 12; ++i) follows.insert("3000" + std::to_string(i));
    return follows;
  }

  std::mutex followsMutex_;
  std::set<std::string> follows_ = withOthers({});
};

}  // namespace kvtest
