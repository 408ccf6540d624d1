// The kavelin program: the app in a phone-sized window, or headless running an automation
// script. Without --server it starts the development server on a free loopback port and points
// the app at it.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Managers/GlobalManager.h"
#include "app/AppDelegate.h"
#include "app/ServerSettings.h"
#include "platform/automation/driver.h"
#include "platform/automation/script_runner.h"
#include "platform/foundation/command_line.h"
#include "platform/foundation/date.h"
#include "platform/foundation/dispatch_timer.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "platform/net/transfers.h"
#ifdef KV_HAVE_WINDOW
#include "platform/shell/window_host.h"
#endif
#include "platform/ui/core/application.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "platform/web/wpe_web_engine.h"
#include "services/camera/stand_in_camera.h"
#include "services/photo_library/stand_in_photo_library.h"
#include "tools/devserver/devserver.h"

namespace {

constexpr char kUsage[] =
    "usage: kavelin [--headless] [--home DIR] [--server URL] [--settings FILE] [--screen WxH]\n"
    "               [--script FILE] [--out DIR] [--launch-url URL] [--push JSON] [--faults FILE]\n"
    "               [--virtual-time | --real-time]\n"
    "  --headless        no window: run --script and exit (0 when every line succeeded)\n"
    "  --home DIR        the app's sandbox, kept between runs (default ~/.local/share/kavelin)\n"
    "  --server URL      the product server to talk to (default: a development server started here)\n"
    "  --settings FILE   settings file (default: the bundle's settings.json)\n"
    "  --screen WxH      320x480, 320x568, 375x667 (default) or 414x736\n"
    "  --script FILE     automation script for --headless\n"
    "  --out DIR         where the script's snapshots and dumps go (default ./out)\n"
    "  --launch-url URL  open this URL in the app right after launch: an app link (kavelin://...),\n"
    "                    or a web page in the web screen (http(s)://..., or /PATH of the server's site)\n"
    "  --push JSON       launch as if a push with this payload was tapped\n"
    "  --faults FILE     the development server answers with these faults (tools/devserver/README.md)\n"
    "  --virtual-time    (headless, the default there) the app's clock jumps to its next timer\n"
    "                    whenever the app is idle: nothing due, no background work, no request or\n"
    "                    page load waiting for an answer; a script's waits then cost nothing\n"
    "  --real-time       (headless) the app's clock is the real one, as in the window\n";

struct Options {
  bool headless = false;
  std::filesystem::path home;
  std::optional<std::string> server;
  std::filesystem::path settings;
  ui::ScreenModel screen = ui::ScreenModel::Phone375x667;
  std::filesystem::path script;
  std::filesystem::path out = "out";
  std::optional<std::string> launchURL;
  std::optional<fnd::Value> push;
  std::filesystem::path faults;
  std::optional<bool> virtualTime;
};

// What the program says, before it has started anything or once its window could not open, when
// no display a person can see is there.
constexpr char kNoDisplayMessage[] =
    "no display to open a window on; run headless: kavelin --headless --script FILE [--out DIR]";

int fail(const std::string& message) {
  std::fprintf(stderr, "kavelin: %s\n", message.c_str());
  return 1;
}

std::optional<ui::ScreenModel> screenModel(const std::string& text) {
  if (text == "320x480") return ui::ScreenModel::Phone320x480;
  if (text == "320x568") return ui::ScreenModel::Phone320x568;
  if (text == "375x667") return ui::ScreenModel::Phone375x667;
  if (text == "414x736") return ui::ScreenModel::Phone414x736;
  return std::nullopt;
}

// Whether `text` is one of what --launch-url takes: an app link (kavelin://...), an http or
// https address with a host, or a path of the server's site ("/...", written as in a URL).
bool isLaunchURL(const std::string& text) {
  if (text.starts_with("/")) return fnd::URL::parse("http://localhost" + text).ok();
  auto url = fnd::URL::parse(text);
  if (!url) return false;
  if (url->scheme() == "kavelin") return url->hasAuthority();
  return (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

// Reads the options; an error text for a bad command line, or an empty one when help was asked for.
std::optional<std::string> parse(int argc, char** argv, Options& options) {
  const char* home = std::getenv("HOME");
  options.home = std::filesystem::path(home ? home : ".") / ".local/share/kavelin";
  const auto line = fnd::CommandLine::read(
      argc, argv, {"--headless", "--virtual-time", "--real-time"},
      {"--home", "--server", "--settings", "--screen", "--script", "--out", "--launch-url", "--push", "--faults"});
  if (line.helpAsked) return std::string();
  if (!line.problem.empty()) return line.problem;
  for (const auto& [arg, value] : line.options) {
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--virtual-time" || arg == "--real-time") {
      options.virtualTime = arg == "--virtual-time";
    } else if (arg == "--home") {
      options.home = value;
    } else if (arg == "--server") {
      auto url = fnd::URL::parse(value);
      if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty()) {
        return "--server needs an http or https URL, such as http://127.0.0.1:8080";
      }
      options.server = value;
    } else if (arg == "--settings") {
      options.settings = value;
    } else if (arg == "--screen") {
      auto model = screenModel(value);
      if (!model) return "--screen must be 320x480, 320x568, 375x667 or 414x736";
      options.screen = *model;
    } else if (arg == "--script") {
      options.script = value;
    } else if (arg == "--out") {
      options.out = value;
    } else if (arg == "--launch-url") {
      if (!isLaunchURL(value))
        return "--launch-url needs an app link (kavelin://...), an http or https address, or a /PATH of the "
               "server's site";
      options.launchURL = value;
    } else if (arg == "--push") {
      auto read = ui::parseRemoteNotificationPayload(value);
      if (!read) return "--push: " + read.error().message;
      fnd::Value payload = std::move(*read);
      options.push = std::move(payload);
    } else if (arg == "--faults") {
      options.faults = value;
    }
  }
  if (options.headless && options.script.empty()) return "--headless needs --script FILE";
  if (options.virtualTime && !options.headless)
    return "--virtual-time and --real-time are for --headless; the window runs on the real clock";
  if (!options.faults.empty() && options.server)
    return "--faults is for the development server; it goes without --server";
  return std::nullopt;
}

// The settings the app runs with, as JSON text: the given (or bundled) ones, with every address
// `server` stands in for pointed at it (app/ServerSettings.h).
fnd::Result<std::string> effectiveSettings(const std::filesystem::path& base, const kv::ServerAddresses& server) {
  fnd::Value named = fnd::Value::object();
  if (auto text = fnd::files::read(base)) {
    named = fnd::Value::parse(*text, nullptr, false);
    if (!named.is_object())
      return fnd::Error{"kavelin", 1, "the settings file " + base.string() + " is not a JSON object"};
  }
  auto root = kv::settingsForServer(named, server);
  if (!root) return fnd::Error{"kavelin", 1, base.string() + ": " + root.error().message};
  return root->dump(2);
}

// Keeps a copy of the settings a run uses in `file`, owner-only since they carry the signing
// secret, for whoever looks into the sandbox. The run takes them from memory: the copy is written
// only when it changed, and a home that will not take it (full, read-only) runs all the same.
void keepSettings(const std::filesystem::path& file, const std::string& text) {
  struct stat kept {};
  if (::stat(file.c_str(), &kept) == 0 && (kept.st_mode & 0777) == 0600) {
    if (auto bytes = fnd::files::read(file); bytes && *bytes == text) return;
  }
  (void)fnd::files::writePrivately(file, text);
}

// Whether --launch-url names a web page (an http or https address, or a path of the server's
// site) rather than a link of the app.
bool isWebAddress(const std::string& text) {
  if (text.starts_with("/")) return true;
  auto url = fnd::URL::parse(text);
  return url && (url->scheme() == "http" || url->scheme() == "https");
}

// A first run's album holds the development server's drawn photos, oldest first in their
// numbers' order, so the camera's album button has something to open. An album the settings
// name, or one that exists already, is left as it is. It is filled beside its place and moved
// there whole: a disk that fills up on the way leaves none, and a later launch fills it again.
void seedAlbum(const std::filesystem::path& samples) {
  if (!fnd::Settings::shared().text("device.photoAlbum", "").empty()) return;
  const std::filesystem::path album = svc::StandInPhotoLibrary::albumFolder();
  const std::filesystem::path filling = album.string() + ".filling";
  std::error_code ec;
  if (std::filesystem::exists(album, ec)) return;
  std::filesystem::remove_all(filling, ec);
  if (!std::filesystem::create_directories(filling, ec)) return;
  std::vector<std::filesystem::path> photos;
  for (const auto& entry : std::filesystem::directory_iterator(samples, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("photo-") && name.ends_with(".jpg")) photos.push_back(entry.path());
  }
  std::sort(photos.begin(), photos.end());
  const auto now = std::filesystem::file_time_type::clock::now();
  bool filled = true;
  for (size_t i = 0; i < photos.size() && filled; ++i) {
    const std::filesystem::path copy = filling / photos[i].filename();
    filled = std::filesystem::copy_file(photos[i], copy, ec);
    std::filesystem::last_write_time(copy, now - std::chrono::minutes(photos.size() - i), ec);
  }
  if (filled) std::filesystem::rename(filling, album, ec);
  if (!filled || ec) std::filesystem::remove_all(filling, ec);
}

// The port written in `file`, or 0 (any free one) when there is none.
int lastPort(const std::filesystem::path& file) {
  auto text = fnd::files::read(file);
  if (!text) return 0;
  int port = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9' || port > 65535) return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

bool displayAvailable() {
#ifdef KV_HAVE_WINDOW
  return shell::WindowHost::displayAvailable();
#else
  return false;  // built without SDL2
#endif
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (auto problem = parse(argc, argv, options)) {
    if (problem->empty()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "kavelin: %s\n", problem->c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!options.headless && !displayAvailable()) return fail(kNoDisplayMessage);

  fnd::RunLoop::main();  // this thread is the main thread
  // The app asks its server at once: curl loads beside the start.
  net::prepareTransfers();
  const std::filesystem::path bundle = KV_BUNDLE_DIR;
  const std::filesystem::path baseSettings = options.settings.empty() ? bundle / "settings.json" : options.settings;
  if (!options.settings.empty() && !std::filesystem::is_regular_file(options.settings)) {
    return fail("no settings file at " + options.settings.string());
  }

  // A home that is there runs even when the disk will not write it (full, read-only).
  std::error_code ec;
  std::filesystem::create_directories(options.home, ec);
  if (!std::filesystem::is_directory(options.home))
    return fail("cannot make the home folder " + options.home.string() + ": " +
                (ec ? ec.message() : std::string("something else is there")));

  // The development server, unless another server was named. Its community lives as long as
  // the app's home: what one run wrote, the next run reads.
  std::unique_ptr<devserver::DevServer> server;
  kv::ServerAddresses addresses;
  if (!options.server) {
    const fnd::Settings settings = fnd::Settings::load(baseSettings.string());
    if (!settings.error().empty()) return fail(settings.error());
    const auto keys = devserver::signingKeys(settings);
    if (!keys) return fail("development server: " + keys.error().message);
    devserver::Options serverOptions{.dataDir = std::filesystem::path(KV_SOURCE_DIR) / "tools/devserver/data",
                                     .appId = keys->appId,
                                     .secret = keys->secret,
                                     .port = 0,
                                     // Only its problems: the app's own output stays readable.
                                     .log =
                                         [](const std::string& line) {
                                           if (!line.starts_with('#'))
                                             std::fprintf(stderr, "devserver: %s\n", line.c_str());
                                         },
                                     .imagesDir = KV_DEVSERVER_IMAGES_DIR,
                                     .packsDir = KV_DEVSERVER_PACKS_DIR,
                                     .stateFile = options.home / "devserver-state.json",
                                     // The app's start does not wait for it; its first request does.
                                     .loadInBackground = true};
    if (!options.faults.empty()) {
      auto plan = devserver::FaultPlan::load(options.faults);
      if (!plan) return fail(plan.error().message);
      serverOptions.faults = *plan;
    }
    // The server tells the time by the app's clock, as a product server and a phone agree: on
    // the virtual clock the app's time runs ahead of the machine's, and the app compares the
    // times of what it wrote with its own (a comment whose answer was lost is found by them).
    serverOptions.clock = [] { return fnd::Date::now().timeIntervalSince1970(); };
    // The port this home's server had last time, when it is free: the app keeps pictures and
    // answers by their address, which then stays the same from one launch to the next, as a
    // product server's does (a new port each launch left every cached picture unused).
    const std::filesystem::path portFile = options.home / "devserver-port";
    const int remembered = lastPort(portFile);
    serverOptions.port = remembered;
    server = std::make_unique<devserver::DevServer>(serverOptions);
    auto started = server->start();
    if (!started && serverOptions.port != 0) {
      serverOptions.port = 0;
      server = std::make_unique<devserver::DevServer>(std::move(serverOptions));
      started = server->start();
    }
    if (!started) return fail("development server: " + started.error().message);
    if (server->port() != remembered) (void)fnd::files::writePrivately(portFile, std::to_string(server->port()));
    options.server = server->origin();
    addresses = {server->origin(), true, server->storageUploadURL(), server->bucketURL("{bucket}")};
  } else if (auto named = fnd::URL::parse(*options.server); kv::isDevelopmentServer(*named)) {
    // A development server started apart (kavelin-devserver): the same addresses at its origin.
    const std::string origin = kv::serverOrigin(*named);
    addresses = {origin, true, devserver::storageUploadURLAt(origin), devserver::bucketURLAt(origin, "{bucket}")};
  } else {
    // Another server: its API and its site, while WeChat and the object store stay the real ones.
    addresses = {kv::serverOrigin(*named), false, {}, {}};
  }
  auto settings = effectiveSettings(baseSettings, addresses);
  if (!settings) return fail(settings.error().message);
  const std::filesystem::path settingsFile = options.home / "tmp" / "settings.json";
  fnd::Environment::setUp({options.home, bundle, settingsFile, *settings});
  if (!fnd::Settings::shared().error().empty()) return fail(fnd::Settings::shared().error());
  keepSettings(settingsFile, *settings);
  if (server) seedAlbum(KV_DEVSERVER_IMAGES_DIR);
  if (options.headless && options.virtualTime.value_or(true)) {
    // Time moves only when the app waits for nothing but time (RunLoop::runFor on a virtual
    // clock); the wall clock starts at launch and moves with it.
    fnd::RunLoop::main().resetToVirtualClock();
    fnd::Date::setNowSource(
        [start = fnd::Date::now().timeIntervalSince1970()] { return start + fnd::RunLoop::main().now(); });
  } else {
    fnd::RunLoop::main().useRealClock();
  }
  ui::Screen::main().select(options.screen);
  // Web pages are drawn by WebKit; where it does not start, as text.
  ui::WpeWebEngine::install([](const std::string& line) { std::fprintf(stderr, "kavelin: %s\n", line.c_str()); });
  std::printf("Kavelin: sandbox %s, server %s\n", options.home.c_str(), options.server->c_str());

  auto app = ui::Application::shared();
  app->setDelegate(std::make_shared<kv::AppDelegate>());
  fnd::Value launchOptions = fnd::Value::object();
  if (options.push) launchOptions[ui::kLaunchOptionsRemoteNotificationKey] = *options.push;
  app->launch(launchOptions);
  auto window = kv::AppDelegate::shared()->window();
  if (options.launchURL && isWebAddress(*options.launchURL)) {
    // A page of the web: the web screen shows it, with its tool bar.
    std::string address = *options.launchURL;
    if (address.starts_with("/")) address = *options.server + address;
    automation::Driver opener(window);
    kv::GlobalManager::sharedManager()->pushWebViewControllerWithUrlString(address, std::string(), true);
    auto front = opener.frontViewController();
    std::printf("Kavelin: %s: opened %s\n", address.c_str(), front ? front->className().c_str() : "nothing");
  } else if (options.launchURL) {
    // The app's own answer to a URL is its share service's (NO for the app's own links); what
    // a person wants to know is whether a screen opened.
    automation::Driver opener(window);
    auto opened = opener.openURL(*options.launchURL);
    if (!opened) {
      std::fprintf(stderr, "kavelin: --launch-url: %s\n", opened.error().message.c_str());
    } else if (opened->opened) {
      std::printf("Kavelin: %s: %s\n", options.launchURL->c_str(), opened->description().c_str());
    } else {
      std::fprintf(stderr, "kavelin: %s: %s\n", options.launchURL->c_str(), opened->description().c_str());
    }
  }

  // A first web page would otherwise wait for WebKit to load and its first process to start:
  // both happen once the launched app has drawn its first frame and has nothing else to do.
  ui::WpeWebEngine::prestartAfterFirstFrame();

  int status = 0;
  if (options.headless) {
    // A phone lays its windows out at every screen refresh, and the window shell does as it draws
    // each frame. Headless, a 60 Hz refresh does it, so lists make their cells (and start loading
    // their images) as time passes, not only when the script looks at the screen.
    fnd::DispatchTimer refresh(fnd::DispatchQueue::main());
    refresh.setTimer(0, 1.0 / 60);
    refresh.setEventHandler([] {
      if (auto key = ui::Window::keyWindow()) key->layoutIfNeeded();
    });
    refresh.resume();
    automation::Driver driver(window);
    // Web pages answer taps on the real clock, whatever the app's clock.
    driver.setRealTimeForOutsideWork(true);
    automation::ScriptRunner runner(driver, options.out);
    runner.addPermission("photos", [](bool granted) {
      svc::StandInPhotoLibrary::setAuthorizationStatus(granted ? svc::PhotoAuthorizationStatus::Authorized
                                                               : svc::PhotoAuthorizationStatus::Denied);
    });
    runner.addPermission("camera", [](bool granted) {
      svc::StandInCamera::setAuthorizationStatus(granted ? svc::CameraAuthorizationStatus::Authorized
                                                         : svc::CameraAuthorizationStatus::Denied);
    });
    if (auto ran = runner.runFile(options.script); !ran) {
      std::fprintf(stderr, "kavelin: %s: %s\n", options.script.c_str(), ran.error().message.c_str());
      status = 1;
    } else {
      std::printf("Kavelin: script done; snapshots and dumps are in %s\n",
                  std::filesystem::absolute(options.out).c_str());
    }
    app->terminate();
  } else {
#ifdef KV_HAVE_WINDOW
    shell::WindowHost host;
    // Returns when the window is closed; the app is terminated then.
    // The display seen at the start may refuse the window's own connection: then there is none.
    if (auto ran = host.run(); !ran) {
      const bool noDisplay = ran.error().domain == shell::kErrorDomain && ran.error().code == shell::kNoDisplay;
      status = fail(noDisplay ? kNoDisplayMessage : "window: " + ran.error().message);
    }
#endif
  }
  if (server) server->stop();
  // The screens go now, while the app-wide services they unregister from still exist; left to
  // the exit handlers, they would outlive them.
  window.reset();
  app->setDelegate(nullptr);
  // No web process outlives the program; and not with the exit handlers' teardown under the web
  // engine's start-up, if it still runs.
  ui::WpeWebEngine::endForExit(status);
  return status;
}
