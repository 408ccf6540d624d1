#pragma once
// What the pin step's tests share: the development server behind a relay that writes down what
// the app asks of "kavelin_search" (and may answer it with a test's own page instead), a fresh
// world pointed at the relay with a visible window on a chosen screen, a sample photo, fingers
// and snapshots.
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/url.h"
#include "platform/graphics/image.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "tests/app/account/account_test_env.h"
#include "tests/support/dev_server.h"

namespace kvtest {

class PinTestEnvironment : public NetworkTestEnvironment {
 protected:
  using Params = std::map<std::string, std::string>;
  using Request = RecordingServer::Request;
  using Reply = RecordingServer::Reply;

  static constexpr char kSearchPath[] = "/api/kavelin_search";

  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    devServer = startDevServer();
    ASSERT_GT(devServer->port(), 0);
    relayToDevServer();
    openWindow(ui::ScreenModel::Phone375x667);
  }
  void TearDown() override {
    devServer.reset();
    NetworkTestEnvironment::TearDown();
  }

  // The relay passes "kavelin_search" (and the sign-in's "user_data"), or the `paths` given, on
  // to the development server: the default ...
  void relayToDevServer(std::initializer_list<const char*> paths = {kSearchPath, "/api/user_data"}) {
    for (const char* path : paths) {
      relay.on(path, [port = devServer->port()](const Request& r) {
        fnd::Value fields = fnd::Value::object();
        for (const auto& [name, value] : r.params) fields[name] = value;
        const std::string query = *fnd::queryString(fields);
        httplib::Client client("127.0.0.1", port);
        auto answer = r.method == "POST" ? client.Post(r.path, query, "application/x-www-form-urlencoded")
                                         : client.Get(r.path + "?" + query);
        if (!answer) return Reply{502, R"({"status": false, "message": "development server gone"})"};
        return Reply{answer->status, answer->body};
      });
    }
  }
  // ... or answers it with `handler`.
  void answerSearch(RecordingServer::Handler handler) { relay.on(kSearchPath, std::move(handler)); }
  // A page of `n` goods items numbered from `first`, every one with a picture.
  static Reply goodsPage(int n, int first = 1) {
    fnd::Value rows = fnd::Value::array();
    for (int i = first; i < first + n; ++i)
      rows.push_back({{"id", "t" + std::to_string(i)},
                      {"title", "好物 " + std::to_string(i)},
                      {"desc", "第 " + std::to_string(i) + " 件"}});
    return RecordingServer::json({{"status", true}, {"data", rows}});
  }

  // What reached "kavelin_search", without the signing the client adds.
  std::vector<Params> sent() {
    std::vector<Params> out;
    for (auto r : relay.requests(kSearchPath)) {
      for (const char* key : {"appid", "version", "sign"}) EXPECT_EQ(r.params.erase(key), 1u) << key;
      out.push_back(r.params);
    }
    return out;
  }

  // A fresh world on the relay, on a screen of `model`, with a visible window whose root is a
  // plain screen.
  void openWindow(ui::ScreenModel model) {
    useSiteRoot(relay.port());
    ui::Screen::main().select(model);
    window = std::make_shared<ui::Window>();
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
  }

  // A sample photo of a meal, as the camera hands it on (a square).
  static gfx::ImagePtr photo() {
    auto image = gfx::Image::fromFile(devServerImages() / "photo-12.jpg", 2);
    EXPECT_TRUE(image.ok());
    return image.ok() ? *image : nullptr;
  }

  // Touches land on the window as a person would see it: laid out.
  void touch(ui::Touch::Phase phase, gfx::Point at) {
    window->layoutIfNeeded();
    ASSERT_TRUE(window->sendTouch(phase, at, 0).ok());
  }
  void tap(gfx::Point at) {
    touch(ui::Touch::Phase::Began, at);
    loop.runFor(0.05);
    touch(ui::Touch::Phase::Ended, at);
  }
  // A finger from `from` to `to` in ten moves, lifted there.
  void drag(gfx::Point from, gfx::Point to) {
    touch(ui::Touch::Phase::Began, from);
    for (int i = 1; i <= 10; ++i) {
      loop.runFor(0.016);
      touch(ui::Touch::Phase::Moved, {from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
    }
    touch(ui::Touch::Phase::Ended, to);
  }

  // Renders the window into the test's scratch folder (and KV_SNAPSHOT_DIR when set).
  void snapshot(const std::string& name) {
    const std::filesystem::path png = scratch("snapshots") / name;
    ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      std::filesystem::copy_file(png, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing);
  }

  std::unique_ptr<devserver::DevServer> devServer;
  RecordingServer relay;
  std::shared_ptr<ui::Window> window;
};

}  // namespace kvtest
