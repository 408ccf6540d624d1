#pragma once
// What the watermark library tests share: the development server (the sample community and
// packs, or a test's own data and packs folders) with its request log, the app's five-tab shell
// in a window pointed at it, 林小满 (10086) signed in, the library opened as push type 5 opens it,
// its rows by pack title, fingers on the window, and what the library leaves on screen (banners,
// the invite card, the store's alert).
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "services/banner/notification_banner.h"
#include "share/InvitePopView.h"
#include "tests/app/watermark/watermark_test_env.h"
#include "tests/network/network_test_env.h"
#include "tests/support/dev_server.h"
#include "watermark/WatermarkLibraryViewCell.h"
#include "watermark/WatermarkLibraryViewController.h"
#include "watermark/WatermarkManager.h"
#include "watermark/WatermarkPackTasks.h"

namespace kvtest {

// The sample packs: 林小满 has 120 points and pack 102; 103 is no longer on sale; 104 costs 300.
inline constexpr char kJournal[] = "手账时光";  // 101, 30 points
inline constexpr char kPoems[] = "竖排诗笺";    // 102, hers, not installed
inline constexpr char kReceipt[] = "咖啡小票";  // 103, not on sale
inline constexpr char kStamps[] = "旅行印章";   // 104, 300 points

// Every view of `root`'s tree of class `T`, depth first.
template <class T>
void collect(const ui::ViewPtr& root, std::vector<std::shared_ptr<T>>& out) {
  if (auto match = std::dynamic_pointer_cast<T>(root)) out.push_back(match);
  for (const auto& child : root->subviews()) collect(child, out);
}
template <class T>
std::shared_ptr<T> find(const ui::ViewPtr& root) {
  std::vector<std::shared_ptr<T>> all;
  collect(root, all);
  return all.empty() ? nullptr : all.front();
}

class WatermarkLibraryEnvironment : public NetworkTestEnvironment {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    startServer(sourceDir() / "tools/devserver/data", devServerPacks());
  }
  void TearDown() override {
    server.reset();
    NetworkTestEnvironment::TearDown();
  }

  // The server over `data` and `packs`, the app pointed at it, on the screen `model`, and the
  // tab shell in a window (the first launch's intro done before).
  void startServer(const std::filesystem::path& data, const std::filesystem::path& packs,
                   ui::ScreenModel model = ui::ScreenModel::Phone375x667) {
    server.reset();
    devserver::Options options = devServerOptions(data);
    options.log = keptIn(log_);
    options.packsDir = packs;
    server = std::make_unique<devserver::DevServer>(std::move(options));
    ASSERT_TRUE(server->start().ok());
    useSiteRoot(server->port());
    launch(model);
  }

  // The program ends and is launched again on the same home, against the same server, as the
  // phone launches it: the singletons are made afresh, the answer cache and the sign-in read
  // again from disk.
  void relaunch() {
    window.reset();
    delegate.reset();
    restart();
    loop.runUntilIdle();
    auto app = ui::Application::shared();
    delegate = std::make_shared<kv::AppDelegate>();
    app->setDelegate(delegate);
    ASSERT_TRUE(app->launch());
    window = delegate->window();
    loop.runFor(1);
    loop.runUntilIdle();
  }

  // The tab shell in a window on the screen `model` (the first launch's intro done before).
  void launch(ui::ScreenModel model) {
    ui::Screen::main().select(model);
    fnd::UserDefaults::standard()->setBool(kv::UDKeyNameShowAppIntroGame, true);
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    delegate = std::make_shared<kv::AppDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    window->setRootViewController(delegate->tabBarController());
    loop.runFor(1);
  }

  // 林小满 (10086) signs in with her Weibo account and the session the sample gives her.
  void signIn() {
    kv::AccountManager::sharedManager()->requestUserDataWithParameters(
        {{"sina_id", "2810375501"}, {"token", "sample-token-10086"}, {"username", "林小满"}}, "sina", true);
    loop.runUntilIdle();
    ASSERT_TRUE(kv::AccountManager::sharedManager()->isAlreadyLogged());
  }

  // The library pushed on the current screen, as push type 5 does, with its first page shown.
  std::shared_ptr<kv::WatermarkLibraryViewController> openLibrary() {
    auto library = std::make_shared<kv::WatermarkLibraryViewController>();
    EXPECT_TRUE(kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(library));
    settle();
    return library;
  }
  // Lets answers, downloads, installs and animations finish.
  void settle() {
    loop.runFor(1);
    loop.runUntilIdle();
    loop.runFor(1.5);  // a pull-down's result comes a second late; animations end
  }

  // The row of the screen's list that shows the pack titled `title`, or null.
  static std::shared_ptr<kv::WatermarkLibraryViewCell> row(const kv::WatermarkLibraryViewController& library,
                                                           const std::string& title) {
    for (const auto& cell : library.libraryView()->tableView()->visibleCells()) {
      auto row = std::dynamic_pointer_cast<kv::WatermarkLibraryViewCell>(cell);
      if (row && row->libraryModel() && row->libraryModel()->title == title) return row;
    }
    return nullptr;
  }
  // The titles of the rows, in order.
  static std::vector<std::string> titles(const kv::WatermarkLibraryViewController& library) {
    std::vector<std::string> out;
    for (const auto& pack : library.libraryView()->viewModel()->dataSource())
      out.push_back(std::static_pointer_cast<kv::WatermarkLibraryModel>(pack)->title.value_or("(none)"));
    return out;
  }
  static std::string statusText(const kv::WatermarkLibraryViewCell& row) {
    auto text = row.statusLabel()->attributedText();
    return text ? text->text() : row.statusLabel()->text();
  }
  static bool isBusy(const kv::WatermarkLibraryViewCell& row) {
    return row.statusButton()->isHidden() && row.activityIndicatorView()->isAnimating();
  }

  // A tap on the middle of `view`, as a finger gives it (where it is once laid out).
  void tap(const ui::View& view) {
    window->layoutIfNeeded();
    const gfx::Point at = view.convertPoint(view.bounds().center(), nullptr);
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, at, 0).ok());
    loop.runFor(0.05);
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, at, 0).ok());
  }

  // A finger swipes `row` to the left, as far as its delete button.
  void swipeLeft(const ui::View& row) {
    window->layoutIfNeeded();
    const gfx::Point middle = row.convertPoint(row.bounds().center(), nullptr);
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, {middle.x + 100, middle.y}, 0).ok());
    for (int i = 1; i <= 6; ++i) {
      loop.runFor(0.016);
      ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Moved, {middle.x + 100 - 30.0 * i, middle.y}, 0).ok());
    }
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, {middle.x - 80, middle.y}, 0).ok());
    loop.runFor(1);
  }

  // The banner on screen (or waiting first in line), as title and subtitle; empty when none.
  static std::pair<std::string, std::string> banner() {
    auto active = svc::NotificationBanners::shared()->activeBanner();
    if (!active) return {};
    return {active->title(), active->subtitle().value_or("")};
  }

  static bool packInstalled(const std::string& id) { return kv::WatermarkManager::existWithId(id); }
  static std::vector<std::string> categoryNames() {
    std::vector<std::string> names;
    if (auto model = kv::WatermarkManager::sharedManager()->watermarkModel())
      for (const auto& c : model->category) names.push_back(c->name.value_or("(none)"));
    return names;
  }

  // How many requests of the app reached `path` ("/api/mark_event", "/packs/101.zip"); complete
  // once the server has stopped (each line is written after its answer).
  int requestsAfterStop(const std::string& path) {
    server->stop();
    std::lock_guard lock(log_->mutex);
    int n = 0;
    for (const auto& line : log_->lines) n += line.find(" " + path + " ") != std::string::npos;
    return n;
  }

  // Writes `value` as the file `relative` of `folder`.
  static void writeJSON(const std::filesystem::path& folder, const std::string& relative, const fnd::Value& value) {
    std::filesystem::create_directories((folder / relative).parent_path());
    std::ofstream(folder / relative, std::ios::trunc) << value.dump();
  }

  void snapshot(const std::string& name) {
    const std::filesystem::path png = scratch("snapshots") / name;
    ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      std::filesystem::copy_file(png, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing);
  }

  std::shared_ptr<ServerLog> log_ = std::make_shared<ServerLog>();
  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<kv::AppDelegate> delegate;
};

}  // namespace kvtest
