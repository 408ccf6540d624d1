#pragma once
// What the feed and picture-widget tests share: the development server with its sample
// community and a few pictures drawn here (kPictureColours), the app pointed at it, and the
// app's five-tab shell in a window, so the screens that rows and strips open are pushed where a
// person would see them (the home tab's stack).
#include <httplib.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "services/social/stand_in_social_service.h"
#include "tests/network/network_test_env.h"
#include "tests/support/dev_server.h"
#include "tests/support/request_gate.h"

namespace kvtest {

// The drawn pictures: "photo-<i>.jpg", a flat colour with a pale disc as a goods photo on a
// table, and "avatar-<i>.png", a disc of the colour.
inline const std::vector<gfx::Color> kPictureColours = {gfx::Color::rgb(196, 150, 108), gfx::Color::rgb(120, 146, 128),
                                                        gfx::Color::rgb(92, 112, 150), gfx::Color::rgb(170, 96, 88),
                                                        gfx::Color::rgb(150, 140, 120)};
inline constexpr gfx::Color kPictureDiscColour = gfx::Color::rgb(245, 240, 232);

inline void drawPictures(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (size_t i = 0; i < kPictureColours.size(); ++i) {
    for (bool avatar : {false, true}) {
      const double side = avatar ? 70 : 160;
      auto bitmap = gfx::BitmapContext::create({side, side}, 1);
      ASSERT_TRUE(bitmap.ok());
      auto& context = bitmap->context();
      context.setFillColor(kPictureColours[i]);
      if (avatar) {
        context.fill(gfx::Path::roundedRect({0, 0, side, side}, side / 2));
      } else {
        context.fillRect({0, 0, side, side});
        context.setFillColor(kPictureDiscColour);
        context.fill(gfx::Path::roundedRect({side * 0.3, side * 0.3, side * 0.4, side * 0.4}, side * 0.2));
      }
      auto bytes = avatar ? bitmap->image()->pngData() : bitmap->image()->jpegData(0.9);
      ASSERT_TRUE(bytes.ok());
      const std::string name = (avatar ? "avatar-" : "photo-") + std::to_string(i) + (avatar ? ".png" : ".jpg");
      std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    }
  }
}

class FeedsTestEnvironment : public NetworkTestEnvironment {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    devserver::Options options = devServerOptions(dataDir());
    options.log = keptIn(log_);
    options.imagesDir = imagesDir();
    options.packsDir.clear();
    options.clock = serverClock();
    options.utcOffset = serverUtcOffset();
    options.observe = requestObserver();
    gate.attach(options);
    server = std::make_unique<devserver::DevServer>(std::move(options));
    ASSERT_TRUE(server->start().ok());
    useSiteRoot(server->port());
  }
  // The server's data folder: the shipped sample, unless a fixture scripts answers of its own.
  virtual std::filesystem::path dataDir() { return sourceDir() / "tools/devserver/data"; }
  // A copy of the sample community with an empty "api" folder, for a fixture whose dataDir()
  // scripts some answers (a fixed answer file answers in place of the store).
  std::filesystem::path sampleWithScriptedAnswers() {
    const auto data = scratch("devdata");
    std::filesystem::copy(sourceDir() / "tools/devserver/data/store", data / "store",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(data / "api");
    return data;
  }
  // The server's clock: the system's, unless a fixture sets its own.
  virtual std::function<double()> serverClock() { return {}; }
  // The server's zone, seconds east of UTC: the machine's, unless a fixture sets its own.
  virtual std::optional<long> serverUtcOffset() { return std::nullopt; }
  // Told of each request the server takes: none, unless a fixture watches what the app sends.
  virtual std::function<void(const devserver::ObservedRequest&)> requestObserver() { return {}; }
  // The images the server serves: the pictures drawn here (kPictureColours), unless a fixture
  // wants the sample community's own (kvtest::devServerImages()).
  virtual std::filesystem::path imagesDir() {
    drawPictures(scratch("images"));
    return scratch("images");
  }
  void TearDown() override {
    gate.release();
    server.reset();
    NetworkTestEnvironment::TearDown();
  }
  // Starts the server again on `port` (the running one stopped first) with its community kept in
  // a file, so that a server stopped and started again, as one out of reach comes back, still
  // knows the signed-in session.
  void restartServer(int port) {
    server.reset();
    devserver::Options options = devServerOptions(dataDir());
    options.port = port;
    options.imagesDir = imagesDir();
    options.packsDir.clear();
    options.stateFile = scratch("state") / "state.json";
    server = std::make_unique<devserver::DevServer>(std::move(options));
    ASSERT_TRUE(server->start().ok());
  }

  // A window on the main screen (made now, so it takes the screen chosen before) showing the
  // app's tab bar, the first launch's intro finished before.
  void showTabs() {
    fnd::UserDefaults::standard()->setBool(kv::UDKeyNameShowAppIntroGame, true);
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    delegate = std::make_shared<kv::AppDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    window->setRootViewController(delegate->tabBarController());
    loop.runFor(1);
  }

  // The home tab's navigation stack, where the app-wide navigation pushes while it is selected.
  std::shared_ptr<ui::NavigationController> homeNavigation() const {
    return std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBarController()->viewControllers().at(0));
  }
  // The screen on top of the home stack after pushes have settled; pops back to the root.
  ui::ViewControllerPtr takePushedScreen() {
    loop.runFor(1);
    auto navigation = homeNavigation();
    auto top = navigation->topViewController();
    if (navigation->viewControllers().size() > 1) {
      navigation->popToRootViewController(false);
      loop.runFor(1);
      return top;
    }
    return nullptr;
  }

  // Signs in through the stand-in Weibo login as the sample's 林小满 (10086).
  void signIn() {
    auto service = std::dynamic_pointer_cast<svc::StandInSocialService>(svc::SocialService::shared());
    ASSERT_NE(service, nullptr);
    auto presenter = std::make_shared<ui::ViewController>();
    auto loginWindow = std::make_shared<ui::Window>();
    loginWindow->setRootViewController(presenter);
    loginWindow->makeKeyAndVisible();
    service->login("sina", presenter, nullptr);
    loop.runFor(1);
    ASSERT_TRUE(service->authorizeOpenPage(0));
    loop.runFor(1);
    kv::AccountManager::sharedManager()->loginOAuthWithPlatform("sina", presenter, nullptr);
    loop.runUntilIdle();
    ASSERT_TRUE(kv::AccountManager::sharedManager()->isAlreadyLogged());
    ASSERT_EQ(kv::AccountManager::sharedManager()->userModel()->didudozed, "10086");
  }

  // The envelope of a GET (or POST) of `endpoint` signed as the app signs, straight from the
  // server; marked with the parameter "by_test", so that the log tells it from the app's.
  fnd::Value serverAnswer(const std::string& endpoint, fnd::Value parameters, bool asPost = false) {
    httplib::Client client("127.0.0.1", server->port());
    parameters["by_test"] = "1";
    const std::string query = *fnd::queryString(
        kv::KVNetworkConfigManager::sharedManager()->encryptParameters(parameters));
    auto res = asPost ? client.Post(("/api/" + endpoint).c_str(), query, "application/x-www-form-urlencoded")
                      : client.Get(("/api/" + endpoint + "?" + query).c_str());
    return res ? fnd::Value::parse(res->body, nullptr, false) : fnd::Value();
  }

  // The parameter names of each request of the app to `endpoint` (the server logs no values),
  // in the order the requests arrived; complete once the server has stopped.
  std::vector<std::set<std::string>> parameterNamesAfterStop(const std::string& endpoint) {
    server->stop();
    std::vector<std::set<std::string>> out;
    for (const auto& line : log_->requestsInArrivalOrder()) {
      if (line.find(" /api/" + endpoint + " ") == std::string::npos || line.find("by_test") != std::string::npos)
        continue;
      std::set<std::string> names;
      const size_t open = line.find('('), close = line.find(')');
      std::stringstream list(open == std::string::npos ? "" : line.substr(open + 1, close - open - 1));
      for (std::string name; std::getline(list >> std::ws, name, ',');) names.insert(name);
      out.push_back(names);
    }
    return out;
  }

  std::shared_ptr<ServerLog> log_ = std::make_shared<ServerLog>();
  std::unique_ptr<devserver::DevServer> server;
  // Holds the app's requests at the server (started in SetUp) on the test's word.
  RequestGate gate;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<kv::AppDelegate> delegate;
};

// A product server's clock and zone differ from the phone's: rows of a table of servers apart.
struct ServerApart {
  const char* what;
  double secondsBehind;  // the server's clock behind the app's (negative: ahead of it)
  long utcOffset;        // the server's zone, seconds east of UTC (the app's is the machine's)
};
inline const ServerApart kServersApart[] = {
    {"phone2sAhead", 2, 0},
    {"phone5sBehind8hEast", -5, -8 * 3600},
    {"phone5sAhead8hWest", 5, 8 * 3600},
    {"phone8hWest", 0, 8 * 3600},
};
inline std::string nameOfServerApart(const ::testing::TestParamInfo<ServerApart>& info) { return info.param.what; }

// `Base` with its server apart from the app as the row `GetParam()` says.
template <class Base>
class ServerApartTest : public Base, public ::testing::WithParamInterface<ServerApart> {
 protected:
  std::function<double()> serverClock() override {
    const double behind = this->GetParam().secondsBehind;
    return [behind] { return fnd::Date::now().timeIntervalSince1970() - behind; };
  }
  std::optional<long> serverUtcOffset() override { return this->GetParam().utcOffset; }
};

}  // namespace kvtest
