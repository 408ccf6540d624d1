// The kavelin program, headless, against its own development server: a first launch shows the
// intro, which the scripts skip (and a second launch does not); it launches into the five-tab
// shell and the tour taps every tab; signed in, the messages tab leads to the
// notifications help; a page of the site opens in the web screen, where its script answers a
// tap; the settings and favourites open from the own profile. The snapshots stay in
// <build>/e2e-out, <build>/e2e-out-help, <build>/e2e-out-web and the folders each test names.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Managers/AppConstants.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/value.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/image.h"
#include "tests/support/dev_server.h"
#include "tests/support/program_run.h"
#include "tests/support/test_env.h"
#include "tools/devserver/store.h"

namespace {

namespace fs = std::filesystem;

fs::path buildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

// Runs the program with `args`, its standard output and error going to `output` when one is
// named (its standard error to `errors` instead, when that is named too), else to the test's
// output, kept to this machine as the tests inside a process are (fnd::Environment), with the
// variables `environment` ("NAME=value") added to its environment; its exit status, or -1 when
// it could not run. Fails the test when the program, or a process it started (WebKit's), leaves
// a GLib or WebKit error on the output, crashes, or is still running after the limit.
int run(const std::vector<std::string>& args, const fs::path& output = {},
        const std::vector<std::string>& environment = {}, const fs::path& errors = {}) {
  kvtest::ProgramOptions options;
  options.output = output;
  options.errors = errors;
  options.environment = environment;
  options.environment.push_back(std::string(fnd::Environment::kLoopbackOnlyVariable) + "=1");
  const kvtest::ProgramRun ran = kvtest::runProgram(args, options);
  if (output.empty()) std::fputs(ran.output.c_str(), stdout);
  std::string said = ran.output;
  if (!errors.empty()) {
    if (auto text = fnd::files::read(errors)) said += *text;
  }
  kvtest::expectNothingWentWrong(ran, said);
  return ran.signal ? -1 : ran.status;
}

fnd::Value readDump(const fs::path& file) {
  auto text = fnd::files::read(file);
  if (!text) return {};
  return fnd::Value::parse(*text, nullptr, false);
}

// Every view of the dump, depth first.
void eachView(const fnd::Value& view, const std::function<void(const fnd::Value&)>& visit) {
  if (!view.is_object()) return;
  visit(view);
  for (const auto& child : view.value("children", fnd::Value::array())) eachView(child, visit);
}

int countClass(const fnd::Value& dump, const std::string& name) {
  int n = 0;
  eachView(dump, [&](const fnd::Value& v) { n += v.value("class", "") == name; });
  return n;
}

bool showsText(const fnd::Value& dump, const std::string& text) {
  bool found = false;
  eachView(dump, [&](const fnd::Value& v) { found = found || (v.contains("text") && v["text"] == text); });
  return found;
}

// `script` with every `from` replaced by its `to`: a script written for one screen, its taps
// moved for another.
std::string replacedAll(std::string script, const std::vector<std::pair<std::string, std::string>>& swaps) {
  for (const auto& [from, to] : swaps) {
    for (size_t found = script.find(from); found != std::string::npos; found = script.find(from, found + to.size()))
      script.replace(found, from.size(), to);
  }
  return script;
}

class KavelinEndToEnd : public kvtest::TestEnvironment {
 protected:
  // A home of a person who has launched the app before: the first launch's intro is done.
  fs::path returningHome() {
    const fs::path home = scratch("home");
    fnd::UserDefaults defaults(home / "Library/Preferences/com.kavelin.app.defaults");
    defaults.setBool(kv::UDKeyNameShowAppIntroGame, true);
    EXPECT_TRUE(defaults.synchronize());
    return home;
  }
  // The shipped settings on a phone without WeChat: the login card offers "注册/登录".
  fs::path noWechatSettings() {
    auto shipped = fnd::files::read(kvtest::bundleDir() / "settings.json");
    EXPECT_TRUE(shipped.ok());
    fnd::Value noWechat = fnd::Value::parse(shipped.ok() ? *shipped : std::string("{}"));
    noWechat["device"]["installedApps"] = {{"wechat", false}};
    const fs::path settings = scratch("settings") / "no-wechat.json";
    EXPECT_TRUE(fnd::files::writeAtomically(settings, noWechat.dump()).ok());
    return settings;
  }
};

// The pixel size of the largest image view of the dump ([0, 0] without one): the photo a screen
// shows over its width.
std::pair<int, int> largestImagePixels(const fnd::Value& dump) {
  std::pair<int, int> best{0, 0};
  double widest = 0;
  eachView(dump, [&](const fnd::Value& v) {
    if (v.value("hidden", false) || !v.contains("imagePixels")) return;
    const double width = v["frame"][2].get<double>();
    if (width > widest) {
      widest = width;
      best = {v["imagePixels"][0].get<int>(), v["imagePixels"][1].get<int>()};
    }
  });
  return best;
}

// A new user's photo on its way to the publish form: the camera tab, a shot, a filter, a
// watermark text, the pin step with the shopping kind, a search and a row. The snapshots stay
// in <build>/e2e-out-camera.
TEST_F(KavelinEndToEnd, AShotWithAFilterAndATextReachesThePublishFormWithItsGoods) {
  const fs::path out = buildDir() / "e2e-out-camera";
  fs::remove_all(out);
  ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(), "--script",
                 (kvtest::sourceDir() / "scripts/camera.script").string(), "--out", out.string()}),
            0);
  const fnd::Value live = readDump(out / "1-camera.json");
  EXPECT_TRUE(showsText(live, "对准要记录的好物"));
  EXPECT_EQ(countClass(live, "CameraToolView"), 1);
  // The merged photo: three screen widths square at 375 points.
  EXPECT_EQ(largestImagePixels(readDump(out / "4-pin.json")), std::make_pair(1125, 1125));
  const fnd::Value form = readDump(out / "6-publish.json");
  EXPECT_TRUE(showsText(form, "分享"));
  EXPECT_TRUE(showsText(form, "白色搪瓷杯")) << "on the goods row";
  for (const char* png :
       {"1-camera.png", "2-filter.png", "3-watermark.png", "4-pin.png", "5-search.png", "6-publish.png"})
    EXPECT_GT(fs::file_size(out / png), 1000u) << png;
}

// 林小满 publishes from the camera tab; the first storage put fails, the banner's retry stores
// the photo and the picture comes first in the following timeline with the success card. The
// snapshots stay in <build>/e2e-out-publish.
TEST_F(KavelinEndToEnd, APublishThatFailsOnceIsRetriedIntoTheTimeline) {
  const fs::path faults = scratch("faults") / "faults.json";
  ASSERT_TRUE(fnd::files::writeAtomically(faults, R"([{"endpoint": "storage/upload", "fault": "error"}])").ok());
  const fs::path out = buildDir() / "e2e-out-publish";
  fs::remove_all(out);
  ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(), "--faults",
                 faults.string(), "--script", (kvtest::sourceDir() / "scripts/publish.script").string(), "--out",
                 out.string()}),
            0);
  EXPECT_TRUE(showsText(readDump(out / "1-form.json"), "早餐的咖啡杯，第一次用"));
  const fnd::Value failed = readDump(out / "2-failed.json");
  EXPECT_EQ(countClass(failed, "PhotoUploadProgressView"), 1);
  EXPECT_TRUE(showsText(failed, "上传失败"));
  const fnd::Value published = readDump(out / "3-published.json");
  EXPECT_EQ(countClass(published, "PhotoUploadProgressView"), 0);
  EXPECT_EQ(countClass(published, "SendPhotoSuccessView"), 1);
  EXPECT_TRUE(showsText(published, "早餐的咖啡杯，第一次用")) << "the new picture's card";
}

// WebKit and the hundred-odd libraries under it load with the first web page, SDL and its own
// with the first window, and curl with the first request, not before main(): the dynamic
// loader's list for the program leaves them out.
TEST_F(KavelinEndToEnd, WebKitSdlAndCurlLoadWhenNeededNotWithTheProgram) {
  const fs::path listing = scratch("log") / "libraries.txt";
  ASSERT_EQ(run({(buildDir() / "src/kavelin").string()}, listing, {"LD_TRACE_LOADED_OBJECTS=1"}), 0);
  auto text = fnd::files::read(listing);
  ASSERT_TRUE(text.ok());
  const std::string libraries(text->begin(), text->end());
  EXPECT_NE(libraries.find("libcairo"), std::string::npos) << "the loader's list: " << libraries;
  for (const char* late : {"libWPEWebKit", "libWPEBackend", "libwpe-", "libEGL", "libgstreamer", "libSDL2", "libpulse",
                           "libasound", "libwayland-client", "libxkbcommon", "libcurl"})
    EXPECT_EQ(libraries.find(late), std::string::npos) << late;
}

// The development server of a home listens where it did last time, so what the app cached by
// address (pictures, answers) serves the next launch; when another program holds that port, it
// takes a free one and the app still starts.
TEST_F(KavelinEndToEnd, TheDevelopmentServerKeepsItsPortFromOneLaunchToTheNext) {
  const fs::path script = scratch("script") / "idle.script";
  ASSERT_TRUE(fnd::files::writeAtomically(script, "idle\n").ok());
  const fs::path home = returningHome();
  const auto launch = [&](const std::string& name) {
    const fs::path log = scratch("log") / (name + ".txt");
    EXPECT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", home.string(), "--script",
                   script.string(), "--out", scratch("out").string()},
                  log),
              0)
        << name;
    auto text = fnd::files::read(log);
    const std::string output = text ? std::string(text->begin(), text->end()) : std::string();
    const size_t at = output.find("server http://127.0.0.1:");
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + std::strlen("server http://127.0.0.1:"));
  };
  const int first = launch("first");
  ASSERT_GT(first, 0);
  EXPECT_EQ(launch("second"), first);

  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(holder, 0);
  const int reuse = 1;  // the last server's closed connections may still linger on the port
  setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(first));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(holder, 1), 0);
  const int third = launch("taken");
  close(holder);
  EXPECT_GT(third, 0);
  EXPECT_NE(third, first);
  EXPECT_EQ(launch("after"), third) << "the port it had last";
}

// The settings a launch runs with are written into tmp/settings.json when they change; a home
// where that file cannot be written (a folder in its place) still launches with them, its
// server's addresses included, and nothing is said of it.
TEST_F(KavelinEndToEnd, TheSettingsTakeEffectWhetherOrNotTheirFileCanBeWritten) {
  const fs::path script = scratch("script") / "home.script";
  ASSERT_TRUE(fnd::files::writeAtomically(script, "wait-for-text \"精选推荐\"\nidle\ndump home.json\n").ok());
  const fs::path home = returningHome();
  const fs::path written = home / "tmp" / "settings.json";
  const auto launch = [&](const std::string& name) {
    const fs::path out = scratch("out") / name, log = scratch("log") / (name + ".txt");
    const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--home", home.string(), "--script",
                            script.string(), "--out", out.string()},
                           log);
    auto output = fnd::files::read(log);
    const std::string said = output ? *output : std::string();
    EXPECT_EQ(status, 0) << name << ": " << said;
    EXPECT_EQ(said.find("kavelin: "), std::string::npos) << name << ": " << said;
    EXPECT_GT(countClass(readDump(out / "home.json"), "HomeTopicViewCell"), 0) << name << ": its server answered";
  };

  ASSERT_TRUE(fs::create_directories(written / "in-the-way"));
  launch("blocked");
  EXPECT_TRUE(fs::is_directory(written / "in-the-way")) << "left as it was";

  fs::remove_all(written);
  launch("written");
  auto text = fnd::files::read(written);
  ASSERT_TRUE(text.ok());
  EXPECT_NE(text->find("127.0.0.1"), std::string::npos) << "the server's addresses";
  EXPECT_EQ(kvtest::fileMode(written), 0600u);
  struct stat before {};
  ASSERT_EQ(::stat(written.c_str(), &before), 0);

  launch("unchanged");
  struct stat after {};
  ASSERT_EQ(::stat(written.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same settings are not written again";
}

// A home folder that cannot be made is refused with its reason before anything starts.
TEST_F(KavelinEndToEnd, AHomeThatCannotBeMadeIsRefused) {
  const fs::path file = scratch("home") / "a-file";
  ASSERT_TRUE(fnd::files::writeAtomically(file, "not a folder").ok());
  const fs::path log = scratch("log") / "output.txt";
  EXPECT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", (file / "home").string(), "--script",
                 "none.script"},
                log),
            1);
  auto output = fnd::files::read(log);
  ASSERT_TRUE(output.ok());
  EXPECT_NE(output->find("kavelin: cannot make the home folder " + (file / "home").string() + ": Not a directory"),
            std::string::npos)
      << *output;
}

// After publishing a photo, downloading a watermark pack, logging in through the phone page and
// opening a page in the web screen, nothing in the sandbox can be read by another local user: its
// folders are 0700 and its files 0600, the web engine's own included. Only the device's shared
// album keeps the usual modes.
TEST_F(KavelinEndToEnd, NothingTheAppWroteCanBeReadByOtherUsers) {
  const std::string program = (buildDir() / "src/kavelin").string();
  const fs::path log = scratch("log") / "output.txt";
  const fs::path settings = noWechatSettings();

  struct Run {
    const char* script;
    std::vector<std::string> extra;
  };
  const std::vector<Run> runs = {{"publish.script", {}},
                                 {"watermark-library.script", {"--push", R"({"type": "5"})"}},
                                 // the web engine's cookies and cache come with the phone-login page
                                 {"phone-login.script", {"--settings", settings.string()}}};
  for (const auto& r : runs) {
    const fs::path home = scratch("homes") / r.script;  // each script starts from a first launch
    std::vector<std::string> args = {program,    "--headless",
                                     "--home",   home.string(),
                                     "--script", (kvtest::sourceDir() / "scripts" / r.script).string(),
                                     "--out",    (scratch("out") / r.script).string()};
    args.insert(args.end(), r.extra.begin(), r.extra.end());
    const int status = run(args, log, {"EGL_PLATFORM=x11"});
    auto output = fnd::files::read(log);
    ASSERT_EQ(status, 0) << r.script << ": " << (output ? *output : std::string());

    std::vector<std::string> readable;
    int walked = 0;
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path relative = it->path().lexically_relative(home);
      if (*relative.begin() == "PhotoAlbum") continue;  // the device's, shared with other apps
      struct stat st {};
      ASSERT_EQ(::lstat(it->path().c_str(), &st), 0) << relative;
      if (S_ISLNK(st.st_mode)) continue;
      ++walked;
      if (st.st_mode & 077) readable.push_back(relative.string() + " " + std::to_string(st.st_mode & 0777));
    }
    EXPECT_GT(walked, 10) << r.script << ": the run wrote its files";
    EXPECT_EQ(readable, std::vector<std::string>{}) << r.script;
    struct stat root {};
    ASSERT_EQ(::stat(home.c_str(), &root), 0);
    EXPECT_EQ(root.st_mode & 0777, 0700u) << r.script;
  }
}

// An album photo of 3000 x 4000 pixels, cropped at its top on a 320 x 568 screen, reaches the pin
// step as 1280 x 1280. The snapshots stay in <build>/e2e-out-camera-album.
TEST_F(KavelinEndToEnd, AnAlbumPhotoCroppedAtItsTopArrivesAs1280Square) {
  const fs::path album = scratch("album");
  auto bitmap = gfx::BitmapContext::create({3000, 4000}, 1, true);
  bitmap->context().setFillColor(gfx::Color::rgb(220, 130, 40));
  bitmap->context().fillRect({0, 0, 3000, 4000});
  bitmap->context().setFillColor(gfx::Color::rgb(20, 30, 200));
  bitmap->context().fillRect({0, 0, 3000, 500});
  ASSERT_TRUE(bitmap->image()->writePNG(album / "IMG_0001.PNG").ok());
  auto shipped = fnd::files::read(kvtest::bundleDir() / "settings.json");
  ASSERT_TRUE(shipped.ok());
  fnd::Value settings = fnd::Value::parse(*shipped);
  settings["device"]["photoAlbum"] = album.string();
  const fs::path file = scratch("settings") / "album.json";
  ASSERT_TRUE(fnd::files::writeAtomically(file, settings.dump()).ok());

  const fs::path out = buildDir() / "e2e-out-camera-album";
  fs::remove_all(out);
  ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(), "--screen",
                 "320x568", "--settings", file.string(), "--script",
                 (kvtest::sourceDir() / "scripts/camera-album.script").string(), "--out", out.string()}),
            0);
  EXPECT_TRUE(showsText(readDump(out / "3-photo.json"), "下一步")) << "a photo is present";
  EXPECT_EQ(largestImagePixels(readDump(out / "4-pin.json")), std::make_pair(1280, 1280)) << "the merged photo";
}

TEST_F(KavelinEndToEnd, HeadlessTourThroughTheFiveTabs) {
  const fs::path program = buildDir() / "src/kavelin";
  ASSERT_TRUE(fs::exists(program)) << program;
  const fs::path out = buildDir() / "e2e-out";
  fs::remove_all(out);
  const int status = run({program.string(), "--headless", "--home", scratch("home").string(), "--script",
                          (kvtest::sourceDir() / "scripts/tour.script").string(), "--out", out.string()});
  ASSERT_EQ(status, 0);
  std::printf("snapshots of the tour: %s\n", out.c_str());

  const fnd::Value home = readDump(out / "1-home.json");
  EXPECT_EQ(countClass(home, "TabBar"), 1);
  EXPECT_EQ(countClass(home, "TabBarButton"), 5);
  EXPECT_TRUE(showsText(home, "话题") && showsText(home, "关注") && showsText(home, "精选推荐"));
  EXPECT_GT(countClass(home, "HomeTopicViewCell"), 0);
  EXPECT_TRUE(showsText(readDump(out / "1-home-picture.json"), "好物详情")) << "a card opened the pager";
  EXPECT_TRUE(showsText(readDump(out / "1-home-topic.json"), "我的杯子")) << "a tile opened its topic";
  const fnd::Value discover = readDump(out / "2-discover.json");
  EXPECT_TRUE(showsText(discover, "精选专题") && showsText(discover, "今日专题"));
  EXPECT_EQ(countClass(discover, "DiscoverFeatureHeaderView"), 1);
  EXPECT_GT(countClass(discover, "DiscoverListViewCell"), 0);
  const fnd::Value topics = readDump(out / "2-discover-topics.json");
  EXPECT_TRUE(showsText(topics, "创建新话题") && showsText(topics, "关注"));
  EXPECT_EQ(countClass(readDump(out / "3-camera.json"), "CameraContentView"), 1);
  for (const char* gated : {"4-messages.json", "5-profile.json"}) {
    SCOPED_TRACE(gated);
    const fnd::Value dump = readDump(out / gated);
    EXPECT_EQ(countClass(dump, "LoginPopView"), 1);
    EXPECT_TRUE(showsText(dump, "最新话题"));  // the tab stays where it was
  }
  for (const char* png : {"1-home.png", "1-home-timeline.png", "1-home-pulled.png", "1-home-top.png", "2-discover.png",
                          "2-discover-topics.png", "3-camera.png", "4-messages.png", "5-profile.png"}) {
    EXPECT_GT(fs::file_size(out / png), 1000u) << png;
  }
}

// A new user on the home tab: the topic groups, the timeline scrolled, and a like on a card
// that first asks for a login and then goes through. The snapshots stay in <build>/e2e-out-home.
TEST_F(KavelinEndToEnd, ANewUserBrowsesHomeAndLikesACardAfterSigningIn) {
  const fs::path out = buildDir() / "e2e-out-home";
  fs::remove_all(out);
  ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(), "--script",
                 (kvtest::sourceDir() / "scripts/home.script").string(), "--out", out.string()}),
            0);
  std::printf("snapshots of home: %s\n", out.c_str());
  EXPECT_GT(countClass(readDump(out / "1-topics.json"), "HomeTopicViewCell"), 0);
  EXPECT_GT(countClass(readDump(out / "3-timeline.json"), "TimelineViewCell"), 0);
  EXPECT_EQ(countClass(readDump(out / "6-signed-in.json"), "LoginPopView"), 0);
  EXPECT_TRUE(showsText(readDump(out / "7-liked.json"), "点赞成功, 获得1积分"));
}

// A topic's page from home: cards, the grid and back, the hottest of the last day (none: a
// notice), the topic followed after signing in. The snapshots stay in <build>/e2e-out-topic.
TEST_F(KavelinEndToEnd, ATopicFromHomeAsCardsAndGridSortedByHeatAndFollowed) {
  const fs::path out = buildDir() / "e2e-out-topic";
  fs::remove_all(out);
  ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(), "--script",
                 (kvtest::sourceDir() / "scripts/topic.script").string(), "--out", out.string()}),
            0);
  std::printf("snapshots of a topic page: %s\n", out.c_str());
  EXPECT_GT(countClass(readDump(out / "2-topic-cards.json"), "TimelineViewCell"), 0);
  EXPECT_EQ(countClass(readDump(out / "3-topic-grid.json"), "TimelineViewCell"), 0);
  EXPECT_GT(countClass(readDump(out / "3-topic-grid.json"), "TimelineGridCell"), 0);
  EXPECT_TRUE(showsText(readDump(out / "7-followed.json"), "已关注"));
}

// A first launch lays the intro over the shell; skipping the quiz, the login page and the push
// card ends it and stores that it ended, so a second launch on the same home shows the shell.
// The snapshots stay in <build>/e2e-out-intro.
TEST_F(KavelinEndToEnd, TheFirstLaunchShowsTheIntroUntilItIsSkippedAndNeverAgain) {
  const fs::path out = buildDir() / "e2e-out-intro";
  fs::remove_all(out);
  const fs::path home = scratch("home");
  ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", home.string(), "--script",
                 (kvtest::sourceDir() / "scripts/intro.script").string(), "--out", out.string()}),
            0);
  std::printf("snapshots of the intro: %s\n", out.c_str());

  const fnd::Value quiz = readDump(out / "1-quiz.json");
  EXPECT_EQ(countClass(quiz, "AppIntroGameView"), 1);
  EXPECT_EQ(countClass(quiz, "GameWebView"), 1);
  EXPECT_TRUE(showsText(quiz, "跳过"));
  const fnd::Value login = readDump(out / "2-login-page.json");
  for (const char* text : {"新浪微博登录", "微信登录", "QQ登录", "先去逛逛", "关注我们并分享给好友"})
    EXPECT_TRUE(showsText(login, text)) << text;
  const fnd::Value push = readDump(out / "3-push-card.json");
  EXPECT_EQ(countClass(push, "AppIntroGameView"), 0);
  EXPECT_EQ(countClass(push, "PushOAuthPopView"), 1);
  const fnd::Value home1 = readDump(out / "4-home.json");
  EXPECT_EQ(countClass(home1, "PushOAuthPopView"), 0);
  EXPECT_TRUE(showsText(home1, "精选推荐"));

  // The second launch on the same home: the shell at once.
  const fs::path script = scratch("script") / "again.script";
  ASSERT_TRUE(fnd::files::writeAtomically(script, "wait-for-text \"精选推荐\"\ndump again.json\n").ok());
  const fs::path again = scratch("again");
  ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", home.string(), "--script",
                 script.string(), "--out", again.string()}),
            0);
  EXPECT_EQ(countClass(readDump(again / "again.json"), "AppIntroGameView"), 0);
}

// A link given at launch: the program tells which screen it opened, or that nothing did (the
// app's own answer to its links is NO whatever happens, so it is not what counts).
TEST_F(KavelinEndToEnd, ALaunchURLSaysWhatItOpened) {
  const fs::path script = scratch("script") / "look.script";
  ASSERT_TRUE(fnd::files::writeAtomically(script, "wait 0.6\ndump launch.json\n").ok());
  struct Case {
    const char* url;
    const char* said;
    bool picturePage;
  };
  const Case cases[] = {
      {"kavelin://picid/123", "kavelin://picid/123: opened PictureDetailViewController", true},
      {"kavelin://nothing/123", "kavelin://nothing/123: nothing opened", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const fs::path out = scratch("out");
    const fs::path log = scratch("log") / "output.txt";
    const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(),
                            "--script", script.string(), "--out", out.string(), "--launch-url", c.url},
                           log);
    auto read = fnd::files::read(log);
    ASSERT_TRUE(read.ok());
    const std::string& output = *read;
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find(c.said), std::string::npos) << output;
    EXPECT_EQ(output.find("did not open"), std::string::npos) << output;
    EXPECT_EQ(showsText(readDump(out / "launch.json"), "好物详情"), c.picturePage);
  }
}

// Every run here is kept to this machine (run() starts the program so): a page of another host
// fails at once and its request never leaves, though that host would answer. 0.0.0.0 leads to
// this machine's servers, yet is no loopback address: let through, the same run shows the page.
TEST_F(KavelinEndToEnd, ARunIsKeptToThisMachine) {
  auto pages = std::make_shared<std::atomic<int>>(0);
  auto other = kvtest::startDevServer(kvtest::sourceDir() / "tools/devserver/data", kvtest::devServerPacks(),
                                      [pages](devserver::Options& o) {
                                        o.observe = [pages](const devserver::ObservedRequest& request) {
                                          if (request.path == "/shop/item") ++*pages;
                                        };
                                      });
  const std::string address = "http://0.0.0.0:" + std::to_string(other->port()) + "/shop/item?id=g101";
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::string wait;
    int pagesSeen;
  };
  const Case cases[] = {
      {"kept here", {}, "wait-for-text \"网页加载失败，轻触重新加载\"", 0},
      {"let through",
       {std::string(fnd::Environment::kLoopbackOnlyVariable) + "=0"},
       "wait-for-page-text \"商品编号：g101\"",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pages->store(0);
    const fs::path script = scratch("script") / "page.script";
    ASSERT_TRUE(fnd::files::writeAtomically(script, c.wait + "\n").ok());
    const fs::path log = scratch("log") / "output.txt";
    const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--home", returningHome().string(),
                            "--launch-url", address, "--script", script.string(), "--out", scratch("out").string()},
                           log, c.environment);
    auto output = fnd::files::read(log);
    EXPECT_EQ(status, 0) << (output ? *output : std::string());
    EXPECT_EQ(pages->load(), c.pagesSeen) << "requests for the page that reached its server";
    fs::remove_all(scratch("home"));
  }
}

// A push payload on the command line is read as a script's is, the clock options belong to
// the headless program, and a launch URL is one of the kinds its help names: a bad command line
// is refused with its reason before anything starts.
TEST_F(KavelinEndToEnd, ABadCommandLineIsRefusedWithItsReason) {
  const char* const notALaunchURL =
      "--launch-url needs an app link (kavelin://...), an http or https address, or a /PATH of the server's site";
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--headless", "--script", "none.script", "--push", R"({"type": 1e400})"},
       "--push: the text is not usable JSON: number overflow"},
      {{"--headless", "--script", "none.script", "--push",
        "{\"a\": " + std::string(50000, '[') + std::string(50000, ']') + "}"},
       "--push: the payload is nested deeper than 64 levels"},
      {{"--virtual-time"}, "--virtual-time and --real-time are for --headless; the window runs on the real clock"},
      {{"--headless", "--script", "none.script", "--launch-url", ""}, notALaunchURL},
      {{"--headless", "--script", "none.script", "--launch-url", "picid/123"}, notALaunchURL},
      {{"--headless", "--script", "none.script", "--launch-url", "kavelin picid 123"}, notALaunchURL},
      {{"--headless", "--script", "none.script", "--launch-url", "ftp://127.0.0.1/x"}, notALaunchURL},
      {{"--headless", "--script", "none.script", "--launch-url", "https://"}, notALaunchURL},
      {{"--headless", "--script", "none.script", "--launch-url", "/try script"}, notALaunchURL},
  };
  for (const auto& [options, reason] : cases) {
    SCOPED_TRACE(options.back().substr(0, 40));
    const fs::path log = scratch("log") / "output.txt";
    std::vector<std::string> args{(buildDir() / "src/kavelin").string(), "--home", scratch("home").string()};
    args.insert(args.end(), options.begin(), options.end());
    EXPECT_EQ(run(args, log), 2);
    auto output = fnd::files::read(log);
    ASSERT_TRUE(output.ok());
    EXPECT_NE(output->find(reason), std::string::npos) << output->substr(0, 300);
  }
}

// kavelin and kavelin-devserver read their command lines alike: asked for help, they print the
// usage on standard output and end well; an argument either refuses is named on standard error
// above the usage, and the run ends with status 2 before anything starts. Both take --settings
// FILE; each checks the values of its own options.
TEST_F(KavelinEndToEnd, BothProgramsNameTheArgumentTheyRefuse) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;            // on standard error above the usage; empty when help was asked for
    const char* only = nullptr;  // the one program it is for
  };
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"--verbose"}, 2, "unknown option --verbose"},
      {{"--verbose", "x"}, 2, "unknown option --verbose"},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"-v"}, 2, "unknown option -v"},
      {{"--settings"}, 2, "--settings needs a value"},
      {{"--settings", "none.json", "--bogus"}, 2, "unknown option --bogus"},
      {{"stray"}, 2, "unexpected argument stray"},
      {{"--settings", "none.json", "stray"}, 2, "unexpected argument stray"},
      {{"--settings", "-h", "stray"}, 2, "unexpected argument stray"},  // a value, whatever it looks like
      {{""}, 2, "unexpected argument \"\""},
      {{"--screen", "1x1"}, 2, "--screen must be 320x480, 320x568, 375x667 or 414x736", "kavelin"},
      {{"--port", "x"}, 2, "--port needs a number from 0 to 65535", "kavelin-devserver"},
  };
  const std::pair<std::string, fs::path> programs[] = {
      {"kavelin", buildDir() / "src/kavelin"},
      {"kavelin-devserver", buildDir() / "tools/devserver/kavelin-devserver"},
  };
  for (const auto& [name, program] : programs) {
    for (const Case& c : cases) {
      if (c.only && name != c.only) continue;
      std::string line = name;
      for (const auto& arg : c.args) line += " " + arg;
      SCOPED_TRACE(line);
      const fs::path out = scratch("log") / "out.txt", err = scratch("log") / "err.txt";
      std::vector<std::string> args{program.string()};
      args.insert(args.end(), c.args.begin(), c.args.end());
      EXPECT_EQ(run(args, out, {}, err), c.status);
      auto printed = fnd::files::read(out);
      auto complained = fnd::files::read(err);
      ASSERT_TRUE(printed.ok() && complained.ok());
      const std::string usage = "usage: " + name + " ";
      if (c.said.empty()) {
        EXPECT_TRUE(printed->starts_with(usage)) << *printed;
        EXPECT_EQ(*complained, "");
      } else {
        EXPECT_EQ(*printed, "");
        EXPECT_TRUE(complained->starts_with(name + ": " + c.said + "\n" + usage)) << *complained;
      }
    }
  }
}

// Signed in, the profile tab shows the own profile (as cards, as tiles, its pinned goods, the
// cover pulled down); another user's profile opens by its link and is followed, and the own
// follow count shows it. scripts/profile.script is written for 375 x 667; the other screens get
// its taps moved to where their tab bar and the profile's switch lie. The snapshots stay in
// <build>/e2e-out-profile-<screen>.
class KavelinProfileEndToEnd : public KavelinEndToEnd {
 protected:
  void runProfileScript(int width, int height) {
    auto text = fnd::files::read(kvtest::sourceDir() / "scripts/profile.script");
    ASSERT_TRUE(text.ok());
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const double w = width;
    const auto at = [](double x, double y) { return std::to_string(int(x)) + " " + std::to_string(int(y)); };
    const std::string script = replacedAll(*text,
                                           {{"tap 337 642", "tap " + at(w * 0.9, height - 25)},
                                            {"tap 187 333", "tap " + at(w / 2, 333)},
                                            {"tap 312 333", "tap " + at(w * 5 / 6, 333)},
                                            {"tap 62 333", "tap " + at(w / 6, 333)},
                                            {"drag 187 160 187 400", "drag " + at(w / 2, 160) + " " + at(w / 2, 400)}});
    const fs::path file = scratch("script") / ("profile-" + size + ".script");
    ASSERT_TRUE(fnd::files::writeAtomically(file, script).ok());
    const fs::path out = buildDir() / ("e2e-out-profile-" + size);
    fs::remove_all(out);
    ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", returningHome().string(), "--screen",
                   size, "--script", file.string(), "--out", out.string()}),
              0);
    std::printf("snapshots of the profile: %s\n", out.c_str());

    const fnd::Value own = readDump(out / "1-own-list.json");
    EXPECT_TRUE(showsText(own, "林小满"));
    EXPECT_TRUE(showsText(own, "13\n关注"));
    EXPECT_GE(countClass(own, "TimelineViewCell"), 1);
    const fnd::Value pins = readDump(out / "3-own-pins.json");
    EXPECT_TRUE(showsText(pins, "林小满收录了一个好物"));
    EXPECT_TRUE(showsText(pins, "林小满和Anna K.一起收录了一个好物"));
    EXPECT_TRUE(showsText(readDump(out / "5-other.json"), "橘子味的生活"));
    EXPECT_TRUE(showsText(readDump(out / "7-own-after-follow.json"), "14\n关注"));
    for (const char* png : {"1-own-list.png", "2-own-grid.png", "3-own-pins.png", "4-own-pulled.png", "5-other.png",
                            "6-other-followed.png", "7-own-after-follow.png"})
      EXPECT_GT(fs::file_size(out / png), 1000u) << png;
  }
};

TEST_F(KavelinProfileEndToEnd, OwnAndAnotherUsersProfileAt320x568) { runProfileScript(320, 568); }
TEST_F(KavelinProfileEndToEnd, OwnAndAnotherUsersProfileAt375x667) { runProfileScript(375, 667); }
TEST_F(KavelinProfileEndToEnd, OwnAndAnotherUsersProfileAt414x736) { runProfileScript(414, 736); }

// Signed in, the own profile leads to the follows and the fans (a fan followed from its row,
// another's profile opened), find users (nearby, newest, a search and back) and the points
// ranking with its explanation. scripts/profile-lists.script is written for 375 x 667; the
// other screen gets its taps moved to where its tab bar and bar button lie. The snapshots stay
// in <build>/e2e-out-lists-<screen>.
class KavelinProfileListsEndToEnd : public KavelinEndToEnd {
 protected:
  // The buttons titled `text`.
  static int buttons(const fnd::Value& dump, const std::string& text) {
    int n = 0;
    eachView(dump, [&](const fnd::Value& v) { n += v.value("class", "") == "Button" && v.value("text", "") == text; });
    return n;
  }
  void runListsScript(int width, int height) {
    auto text = fnd::files::read(kvtest::sourceDir() / "scripts/profile-lists.script");
    ASSERT_TRUE(text.ok());
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const auto at = [](double x, double y) { return std::to_string(int(x)) + " " + std::to_string(int(y)); };
    const std::string script = replacedAll(*text, {{"tap 337 642", "tap " + at(width * 0.9, height - 25)},
                                                   {"tap 187 94", "tap " + at(width / 2, 94)},
                                                   {"tap 350 42", "tap " + at(width - 25, 42)}});
    const fs::path file = scratch("script") / ("profile-lists-" + size + ".script");
    ASSERT_TRUE(fnd::files::writeAtomically(file, script).ok());
    const fs::path out = buildDir() / ("e2e-out-lists-" + size);
    fs::remove_all(out);
    ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", returningHome().string(), "--screen",
                   size, "--script", file.string(), "--out", out.string()}),
              0);
    std::printf("snapshots of the profile's lists: %s\n", out.c_str());

    const fnd::Value follows = readDump(out / "1-follows.json");
    EXPECT_TRUE(showsText(follows, "关注"));
    EXPECT_GE(countClass(follows, "SearchResultViewCell"), 5);
    const fnd::Value fans = readDump(out / "2-fans.json"), followed = readDump(out / "3-fan-followed.json");
    EXPECT_TRUE(showsText(fans, "粉丝"));
    EXPECT_EQ(buttons(followed, "已关注"), buttons(fans, "已关注") + 1) << "a fan followed from its row";
    EXPECT_EQ(countClass(readDump(out / "4-fan-profile.json"), "ProfileHeaderView"), 1);
    const fnd::Value nearby = readDump(out / "5-nearby.json");
    EXPECT_TRUE(showsText(nearby, "附近Kavelin") && showsText(nearby, "最新Kavelin") && showsText(nearby, "返回"));
    EXPECT_GE(countClass(readDump(out / "6-newest.json"), "SearchResultViewCell"), 5);
    const fnd::Value search = readDump(out / "7-search.json");
    EXPECT_TRUE(showsText(search, "Mika") && showsText(search, "取消"));
    EXPECT_TRUE(showsText(readDump(out / "8-lists-again.json"), "返回"));
    const fnd::Value daily = readDump(out / "9-daily.json");
    EXPECT_TRUE(showsText(daily, "每日排名") && showsText(daily, "好友排名"));
    EXPECT_GE(countClass(daily, "ScoreChartsViewCell"), 5);
    EXPECT_TRUE(showsText(readDump(out / "11-explanation.json"), "关于积分"));
    for (const char* png : {"1-follows.png", "2-fans.png", "3-fan-followed.png", "4-fan-profile.png", "5-nearby.png",
                            "6-newest.png", "7-search.png", "9-daily.png", "10-friends.png", "11-explanation.png"})
      EXPECT_GT(fs::file_size(out / png), 1000u) << png;
  }
};

TEST_F(KavelinProfileListsEndToEnd, FollowsFansFindUsersAndTheRankingAt320x568) { runListsScript(320, 568); }
TEST_F(KavelinProfileListsEndToEnd, FollowsFansFindUsersAndTheRankingAt375x667) { runListsScript(375, 667); }

// The messages tab as a person uses it, on each phone (scripts/messages.script): signed in
// while notifications are refused, the push-help row heads the messages; a guess is answered
// and a comment replied to (both kept by the server); rows open a picture, a profile and a
// topic; the "动态" page shows the friends' activity. A second launch on the same home finds
// new messages: the tab is marked until the user leaves it. The snapshots stay in
// <build>/e2e-out-messages-<W>x<H>.
class KavelinMessagesEndToEnd : public KavelinEndToEnd {
 protected:
  // The labels of `dump` showing `text` with no hidden view above them.
  static int shown(const fnd::Value& view, const std::string& text) {
    if (!view.is_object() || view.value("hidden", false)) return 0;
    int n = view.value("class", "") == "Label" && view.value("text", "") == text;
    for (const auto& child : view.value("children", fnd::Value::array())) n += shown(child, text);
    return n;
  }
  // The image of the messages tab's button.
  static std::string messagesTabImage(const fnd::Value& dump) {
    std::string image;
    eachView(dump, [&](const fnd::Value& v) {
      if (v.value("image", "").starts_with("tabbar_message")) image = v.value("image", "");
    });
    return image;
  }
  void runMessagesScript(int width, int height) {
    auto text = fnd::files::read(kvtest::sourceDir() / "scripts/messages.script");
    ASSERT_TRUE(text.ok());
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const auto at = [](double x, double y) { return std::to_string(int(x)) + " " + std::to_string(int(y)); };
    const std::string script = replacedAll(*text, {{"tap 262 642", "tap " + at(width * 0.7, height - 25)},
                                                   {"tap 37 642", "tap " + at(width * 0.1, height - 25)}});
    const fs::path file = scratch("script") / ("messages-" + size + ".script");
    ASSERT_TRUE(fnd::files::writeAtomically(file, script).ok());
    const fs::path out = buildDir() / ("e2e-out-messages-" + size);
    fs::remove_all(out);
    const fs::path home = returningHome();
    // The quick reply's answer is lost after the server kept it: the app reads the picture's
    // comments back and counts it as sent (the card does not come back).
    const fs::path faults = scratch("faults") / "lost-reply.json";
    ASSERT_TRUE(fnd::files::writeAtomically(faults, R"([{"endpoint": "add_user_event", "fault": "lost"}])").ok());
    ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", home.string(), "--screen", size,
                   "--faults", faults.string(), "--script", file.string(), "--out", out.string()}),
              0);
    std::printf("snapshots of the messages tab: %s\n", out.c_str());

    const fnd::Value messages = readDump(out / "1-messages.json");
    EXPECT_EQ(shown(messages, "没有收到评论和赞的提醒？点击这里设置"), 1);
    EXPECT_GE(countClass(messages, "MessageTableViewCell"), 4);
    EXPECT_EQ(shown(messages, "是"), 1);
    EXPECT_EQ(shown(messages, "阿澈 猜了猜你的好物"), 1);
    const fnd::Value answered = readDump(out / "2-guess-answered.json");
    EXPECT_EQ(shown(answered, "是"), 0);
    EXPECT_EQ(shown(answered, "Kavelin君已代你转达TA猜对了"), 1);
    EXPECT_EQ(countClass(readDump(out / "4-replied.json"), "CommentPopView"), 0);
    const fnd::Value picture = readDump(out / "5-picture.json");
    EXPECT_TRUE(showsText(picture, "好物详情"));
    EXPECT_EQ(countClass(picture, "PictureDetailToolBar"), 1);
    const fnd::Value profile = readDump(out / "6-profile.json");
    EXPECT_EQ(countClass(profile, "ProfileHeaderView"), 1);
    EXPECT_TRUE(showsText(profile, "阿澈"));
    EXPECT_EQ(countClass(readDump(out / "7-topic.json"), "TopicDetailHeaderView"), 1);
    const fnd::Value activity = readDump(out / "8-activity.json");
    EXPECT_GE(countClass(activity, "HomeActivityViewCell"), 3);
    EXPECT_TRUE(showsText(activity, "匿名 参与了话题 "));
    for (const char* png : {"1-messages.png", "2-guess-answered.png", "3-sheet.png", "4-reply.png", "5-picture.png",
                            "6-profile.png", "7-topic.png", "8-activity.png"})
      EXPECT_GT(fs::file_size(out / png), 1000u) << png;

    // The server kept the verdict and the reply.
    auto state = fnd::files::read(home / "devserver-state.json");
    ASSERT_TRUE(state.ok());
    const fnd::Value store = fnd::Value::parse(*state);
    std::string verdict;
    std::vector<std::string> replies;
    for (const auto& picture : store["pictures"]) {
      for (const auto& guess : picture["guesses"])
        if (guess["id"] == "909") verdict = guess["verdict"];
      for (const auto& comment : picture["comments"])
        if (comment["user"] == "10086" && picture["id"] == "10401") replies.push_back(comment["text"]);
    }
    EXPECT_EQ(verdict, "right");
    EXPECT_EQ(replies, std::vector<std::string>{"@夏天的风 谢谢你"}) << "stored once";

    // Launched again, signed in: the poll finds new messages and marks the tab until it is left.
    const fs::path again = scratch("script") / ("messages-again-" + size + ".script");
    ASSERT_TRUE(fnd::files::writeAtomically(again, replacedAll(R"(wait 2
idle
dump 1-marked.json
tap 262 642
wait 1
idle
dump 2-opened.json
tap 37 642
wait 1
idle
dump 3-left.json
)",
                                                               {{"tap 262 642", "tap " + at(width * 0.7, height - 25)},
                                                                {"tap 37 642", "tap " + at(width * 0.1, height - 25)}}))
                    .ok());
    const fs::path out2 = out / "again";
    ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", home.string(), "--screen", size,
                   "--script", again.string(), "--out", out2.string()}),
              0);
    EXPECT_EQ(messagesTabImage(readDump(out2 / "1-marked.json")), "tabbar_message_new_normal");
    EXPECT_EQ(messagesTabImage(readDump(out2 / "2-opened.json")), "tabbar_message_new_selected");
    EXPECT_EQ(messagesTabImage(readDump(out2 / "3-left.json")), "tabbar_message_normal");
  }
};

TEST_F(KavelinMessagesEndToEnd, AnswersRepliesAndOpensFromRowsAt320x568) { runMessagesScript(320, 568); }
TEST_F(KavelinMessagesEndToEnd, AnswersRepliesAndOpensFromRowsAt375x667) { runMessagesScript(375, 667); }

// A game played on one's picture, on the smallest, middle and large phones
// (scripts/game-result.script): the message's row opens "游戏结果", where the bundled page shows
// the player's result for that picture as the server keeps it, not the quiz. The snapshots stay
// in <build>/e2e-out-game-result-<W>x<H>.
class KavelinGameResultEndToEnd : public KavelinEndToEnd {
 protected:
  void runGameResultScript(int width, int height) {
    auto text = fnd::files::read(kvtest::sourceDir() / "scripts/game-result.script");
    ASSERT_TRUE(text.ok());
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string messagesTab = std::to_string(int(width * 0.7)) + " " + std::to_string(height - 25);
    const fs::path file = scratch("script") / ("game-result-" + size + ".script");
    ASSERT_TRUE(fnd::files::writeAtomically(file, replacedAll(*text, {{"tap 262 642", "tap " + messagesTab}})).ok());
    const fs::path out = buildDir() / ("e2e-out-game-result-" + size);
    fs::remove_all(out);
    const fs::path log = scratch("log") / (size + ".txt");
    const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--home", returningHome().string(),
                            "--screen", size, "--script", file.string(), "--out", out.string()},
                           log);
    auto output = fnd::files::read(log);
    ASSERT_EQ(status, 0) << (output ? *output : std::string());
    std::printf("snapshots of the game result: %s\n", out.c_str());

    std::string page;
    eachView(readDump(out / "2-game-result.json"), [&](const fnd::Value& v) {
      if (v.value("class", "") == "WebView") page = v.value("text", "");
    });
    for (const char* shown : {"Momo 玩了你「耳机」的游戏", "76", "生活中，你是个讲究的人", "B. 楼下咖啡店买一杯"})
      EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
    EXPECT_EQ(page.find("第 1 题"), std::string::npos) << page;
    EXPECT_TRUE(showsText(readDump(out / "2-game-result.json"), "游戏结果"));
    EXPECT_GE(countClass(readDump(out / "3-back.json"), "MessageTableViewCell"), 1);
    EXPECT_GT(fs::file_size(out / "2-game-result.png"), 1000u);
  }
};

TEST_F(KavelinGameResultEndToEnd, TheRowOpensThePlayersResultAt320x480) { runGameResultScript(320, 480); }
TEST_F(KavelinGameResultEndToEnd, TheRowOpensThePlayersResultAt375x667) { runGameResultScript(375, 667); }
TEST_F(KavelinGameResultEndToEnd, TheRowOpensThePlayersResultAt414x736) { runGameResultScript(414, 736); }

TEST_F(KavelinEndToEnd, SignedInTheMessagesTabLeadsToTheNotificationsHelp) {
  const fs::path out = buildDir() / "e2e-out-help";  // the tour empties e2e-out as it starts
  fs::remove_all(out);
  const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(),
                          "--script", (kvtest::sourceDir() / "scripts/permission-help.script").string(), "--out",
                          out.string()});
  ASSERT_EQ(status, 0);
  std::printf("snapshots of the help: %s\n", out.c_str());

  const fnd::Value messages = readDump(out / "1-messages.json");
  EXPECT_TRUE(showsText(messages, "没有收到评论和赞的提醒？点击这里设置"));
  for (const char* help : {"2-help.json", "3-help-still-refused.json"}) {
    SCOPED_TRACE(help);
    const fnd::Value dump = readDump(out / help);
    EXPECT_EQ(countClass(dump, "PrivateHelperView"), 1);
    EXPECT_TRUE(showsText(dump, "权限"));
    EXPECT_TRUE(showsText(dump, "开启后才可以收到最新的消息提醒"));
  }
  EXPECT_GT(fs::file_size(out / "2-help.png"), 1000u);
}

// The web screen's page as WebKit draws it: the script changes it when its button is tapped.
// EGL_PLATFORM names a platform WebKit cannot draw with here, as some desktops set it: the
// program clears it.
TEST_F(KavelinEndToEnd, APageInTheWebScreenChangesWhenItsButtonIsTapped) {
  const fs::path out = buildDir() / "e2e-out-web";
  fs::remove_all(out);
  const fs::path log = scratch("log") / "output.txt";
  const int status = run(
      {(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(), "--launch-url",
       "/try/script", "--script", (kvtest::sourceDir() / "scripts/web-page.script").string(), "--out", out.string()},
      log, {"EGL_PLATFORM=x11"});
  auto output = fnd::files::read(log);
  ASSERT_EQ(status, 0) << (output ? *output : std::string());
  std::printf("snapshots of the web page: %s\n", out.c_str());
  EXPECT_NE(output->find("/try/script: opened KVWebViewController"), std::string::npos) << *output;
  EXPECT_EQ(output->find("shown as text"), std::string::npos) << *output;

  struct Stop {
    const char* name;
    const char* text;
    gfx::RGBA block;
  };
  const Stop stops[] = {{"1-page", "方块是橙色的", {255, 128, 0, 255}},
                        {"2-painted", "方块是蓝色的", {0, 128, 255, 255}}};
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    std::string url, text;
    eachView(readDump(out / (std::string(stop.name) + ".json")), [&](const fnd::Value& v) {
      if (v.value("class", "") != "WebView") return;
      url = v.value("url", "");
      text = v.value("text", "");
    });
    EXPECT_TRUE(url.ends_with("/try/script")) << url;
    EXPECT_TRUE(text.starts_with("会变色的方块\n")) << text;
    EXPECT_NE(text.find(stop.text), std::string::npos) << text;
    // The block, 20 points into the page below the navigation bar, 120 points wide.
    auto shot = gfx::Image::fromFile(out / (std::string(stop.name) + ".png"), 2);
    ASSERT_TRUE(shot.ok());
    const gfx::RGBA pixel = (*shot)->pixel(2 * 80, 2 * (64 + 80));
    EXPECT_LE(std::abs(pixel.r - stop.block.r) + std::abs(pixel.g - stop.block.g) + std::abs(pixel.b - stop.block.b),
              24)
        << int(pixel.r) << " " << int(pixel.g) << " " << int(pixel.b);
  }
}

// A person signs in through the login card: with Weibo and the login service's page, and, on a
// phone without WeChat, with "注册/登录" and a phone account of the site's phone-login page. Signed
// in, the messages tab opens without the card. The snapshots stay in <build>/e2e-out-login-*.
TEST_F(KavelinEndToEnd, SignedInThroughTheCardWithWeiboOrAPhoneAccountTheMessagesTabOpens) {
  const fs::path settings = noWechatSettings();

  struct Run {
    const char* script;
    const char* out;
    std::vector<std::string> settings;
    const char* cardButton;  // shown on the card; "微信登录" only where WeChat is installed
    const char* lastDump;
  };
  const Run runs[] = {
      {"scripts/login.script", "e2e-out-login-weibo", {}, "微信登录", "3-messages.json"},
      {"scripts/phone-login.script",
       "e2e-out-login-phone",
       {"--settings", settings.string()},
       "注册/登录",
       "4-messages.json"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.script);
    const fs::path out = buildDir() / r.out;
    fs::remove_all(out);
    std::vector<std::string> args = {
        (buildDir() / "src/kavelin").string(),     "--headless", "--home",    scratch(r.out).string(), "--script",
        (kvtest::sourceDir() / r.script).string(), "--out",      out.string()};
    args.insert(args.end(), r.settings.begin(), r.settings.end());
    ASSERT_EQ(run(args), 0);
    std::printf("snapshots of the sign-in: %s\n", out.c_str());

    const fnd::Value card = readDump(out / "1-card.json");
    EXPECT_EQ(countClass(card, "LoginPopView"), 1);
    EXPECT_TRUE(showsText(card, r.cardButton));
    EXPECT_TRUE(showsText(card, "新浪微博登录"));
    const fnd::Value messages = readDump(out / r.lastDump);
    EXPECT_EQ(countClass(messages, "LoginPopView"), 0);
    EXPECT_GE(countClass(messages, "MessageTableViewCell"), 1) << "the signed-in user's messages";
  }
  EXPECT_FALSE(showsText(readDump(buildDir() / "e2e-out-login-phone" / "1-card.json"), "微信登录"));
  const fnd::Value page = readDump(buildDir() / "e2e-out-login-phone" / "2-phone-page.json");
  EXPECT_TRUE(showsText(page, "手机登录"));
  EXPECT_EQ(countClass(page, "WebView"), 1);
}

// A person signs in with WeChat through the login card, with the program as scripts/run starts
// it (its own server, no settings file): the app asks the development server for the WeChat
// account's union id, and 林小满, whose WeChat it is, is signed in; the settings' "Kavelin帮助"
// opens the help page of the server's site. The snapshots stay in <build>/e2e-out-login-wechat.
TEST_F(KavelinEndToEnd, SignedInWithWechatThroughTheCardTheSettingsOpenTheHelpPage) {
  const fs::path out = buildDir() / "e2e-out-login-wechat";
  fs::remove_all(out);
  const fs::path log = scratch("log") / "output.txt";
  const int status = run(
      {(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(), "--script",
       (kvtest::sourceDir() / "scripts/wechat-login.script").string(), "--out", out.string()},
      log);
  auto output = fnd::files::read(log);
  ASSERT_EQ(status, 0) << (output ? *output : std::string());
  std::printf("snapshots of the WeChat sign-in: %s\n", out.c_str());

  EXPECT_TRUE(showsText(readDump(out / "1-card.json"), "微信登录"));
  EXPECT_TRUE(showsText(readDump(out / "2-wechat-page.json"), "以「微信测试用户」授权"));
  const fnd::Value profile = readDump(out / "3-profile.json");
  EXPECT_EQ(countClass(profile, "LoginPopView"), 0);
  EXPECT_TRUE(showsText(profile, "林小满")) << "the WeChat account's owner is signed in";
  const fnd::Value help = readDump(out / "4-help.json");
  EXPECT_TRUE(showsText(help, "常见问题")) << "the page's title in the bar";
  std::string page;
  eachView(help, [&](const fnd::Value& v) {
    if (v.value("class", "") == "WebView" && !v.value("hidden", false)) page += v.value("text", "");
  });
  EXPECT_NE(page.find("怎样发布一张好物照片？"), std::string::npos) << "the page shows: " << page;
  for (const char* png : {"1-card.png", "2-wechat-page.png", "3-profile.png", "4-help.png"})
    EXPECT_GT(fs::file_size(out / png), 1000u) << png;
}

TEST_F(KavelinEndToEnd, AFailingScriptLineIsNamedAndFailsTheRun) {
  const fs::path script = scratch("script") / "bad.script";
  ASSERT_TRUE(fnd::files::writeAtomically(script, "wait 0.1\nexpect-text \"没有这段文字\"\n").ok());
  const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(),
                          "--script", script.string(), "--out", scratch("out").string()});
  EXPECT_EQ(status, 1);
}

// Signed in through the Weibo stand-in, the messages tab's "动态" page shows the friends'
// activity of the sample's 林小满 from the development server.
TEST_F(KavelinEndToEnd, SignedInTheMessagesTabShowsTheFriendsActivity) {
  const fs::path script = scratch("script") / "activity.script";
  ASSERT_TRUE(fnd::files::writeAtomically(script, R"(wait-for-text "跳过"
tap-text "跳过"
wait 1
tap-text "先去逛逛"
wait 1.5
tap-text "好！"
wait 1
tap 262 642
wait 0.6
tap-id login.sina
wait 1
tap-id social.authorize.0
wait 2
tap 262 642
wait 1
idle
tap-text "动态"
wait 1
idle
expect-text "匿名 参与了话题 "
snapshot activity.png
dump activity.json
)")
                  .ok());
  const fs::path out = scratch("out");
  const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(),
                          "--script", script.string(), "--out", out.string()});
  ASSERT_EQ(status, 0);
  const fnd::Value dump = readDump(out / "activity.json");
  EXPECT_GE(countClass(dump, "HomeActivityViewCell"), 3);
  EXPECT_TRUE(showsText(dump, "40分前"));
}

// Feature articles opened by their links as a person reaches them, on each phone: the script
// pulls the interview down, signs in through a like, likes, and opens the ranking's users,
// goods and a shop page. The snapshots stay in <build>/e2e-out-article-<W>x<H>.
class FeatureArticlesEndToEnd : public KavelinEndToEnd {
 protected:
  void runArticleScript(const std::string& screen);
};

void FeatureArticlesEndToEnd::runArticleScript(const std::string& screen) {
  const fs::path out = buildDir() / ("e2e-out-article-" + screen);
  fs::remove_all(out);
  const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--screen", screen, "--home",
                          returningHome().string(), "--script",
                          (kvtest::sourceDir() / "scripts/article.script").string(), "--out", out.string()});
  ASSERT_EQ(status, 0);
  std::printf("snapshots of the articles: %s\n", out.c_str());
  const fnd::Value interview = readDump(out / "1-interview.json");
  EXPECT_GE(countClass(interview, "FeatureTableViewCell"), 1);
  EXPECT_TRUE(showsText(interview, "老王杂货铺"));
  const fnd::Value ranking = readDump(out / "3-ranking.json");
  EXPECT_TRUE(showsText(ranking, "12"));
  EXPECT_TRUE(showsText(ranking, "挂了十年的钥匙扣"));
  EXPECT_GE(countClass(readDump(out / "5-users.json"), "SearchResultViewCell"), 7);
  EXPECT_EQ(countClass(readDump(out / "7-goods.json"), "FeaturesGoodsCell"), 5);
  EXPECT_TRUE(showsText(readDump(out / "8-shop.json"), "头戴式耳机"));
  for (const char* png : {"1-interview.png", "2-interview-pulled.png", "3-ranking.png", "4-liked.png", "5-users.png",
                          "6-end.png", "7-goods.png", "8-shop.png"})
    EXPECT_GT(fs::file_size(out / png), 1000u) << png;
}

TEST_F(FeatureArticlesEndToEnd, ByTheirLinksOnTheSmallPhone) { runArticleScript("320x568"); }
TEST_F(FeatureArticlesEndToEnd, ByTheirLinksOnTheMiddlePhone) { runArticleScript("375x667"); }
TEST_F(FeatureArticlesEndToEnd, ByTheirLinksOnTheLargePhone) { runArticleScript("414x736"); }

// A push of type 9 that launched the app opens the article it names.
TEST_F(FeatureArticlesEndToEnd, APushOfTypeNineOpensItsArticle) {
  const fs::path script = scratch("script") / "push.script";
  ASSERT_TRUE(fnd::files::writeAtomically(script, "wait 2\nidle\ndump push.json\n").ok());
  const fs::path out = scratch("out");
  const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--home", returningHome().string(),
                          "--script", script.string(), "--out", out.string(), "--push",
                          R"({"type": 9, "content": {"id": 702, "name": "本周最受欢迎的十件好物"}})"});
  ASSERT_EQ(status, 0);
  const fnd::Value dump = readDump(out / "push.json");
  EXPECT_TRUE(showsText(dump, "精选专题"));
  EXPECT_TRUE(showsText(dump, "本周最受欢迎的十件好物"));
  EXPECT_GE(countClass(dump, "FeatureTableViewCell"), 1);
}

// Launched with a push of type 5, the library lists the sample packs; signed in, 手账时光 is
// obtained with points, downloaded and installed, shows in the purchased list, and "移除" there
// deletes its folder. The snapshots stay in <build>/e2e-out-watermark.
TEST_F(KavelinEndToEnd, APushOfTypeFiveOpensTheLibraryWhereAPackIsObtainedInstalledAndRemoved) {
  const fs::path out = buildDir() / "e2e-out-watermark";
  fs::remove_all(out);
  const fs::path home = scratch("home");
  const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--home", home.string(), "--script",
                          (kvtest::sourceDir() / "scripts/watermark-library.script").string(), "--out", out.string(),
                          "--push", R"({"type": "5"})"});
  ASSERT_EQ(status, 0);

  const fnd::Value library = readDump(out / "1-library.json");
  EXPECT_EQ(countClass(library, "WatermarkLibraryViewCell"), 4);
  for (const char* title : {"手账时光", "竖排诗笺", "咖啡小票", "旅行印章"})
    EXPECT_TRUE(showsText(library, title)) << title;
  EXPECT_TRUE(showsText(readDump(out / "4-installed.json"), "状态：已下载"));
  const fnd::Value purchased = readDump(out / "5-purchased.json");
  EXPECT_EQ(countClass(purchased, "WatermarkLibraryViewCell"), 2);
  EXPECT_TRUE(showsText(purchased, "手账时光"));
  const fnd::Value removed = readDump(out / "7-removed.json");
  EXPECT_EQ(countClass(removed, "WatermarkLibraryViewCell"), 1);
  EXPECT_FALSE(showsText(removed, "手账时光"));
  EXPECT_FALSE(fs::exists(home / "Documents/watermark/101"));

  // The server took the points once and keeps the pack hers.
  const fnd::Value state = readDump(home / "devserver-state.json");
  for (const auto& user : state["users"]) {
    if (user["id"] == "10086") {
      EXPECT_EQ(user["points"], 90);
    }
  }
  for (const auto& pack : state["packs"]) {
    if (pack["id"] == "101") {
      EXPECT_EQ(pack["buyers"].size(), 1u);
    }
  }
}

// Signed in, the settings open from the own profile: a switch turned off, the image cache
// cleared, the logout sheet cancelled; the favourites list, one swiped away and still gone when
// the list is opened again. scripts/settings.script is written for 375 x 667; 320 x 568 gets its
// taps on the tab bar, the settings item and the switch moved. The snapshots stay in
// <build>/e2e-out-settings-<screen>.
class KavelinSettingsEndToEnd : public KavelinEndToEnd {
 protected:
  // Every switch of the dump by its tag, and whether it is on.
  static std::map<int, bool> switches(const fnd::Value& dump) {
    std::map<int, bool> out;
    eachView(dump, [&](const fnd::Value& v) {
      if (v.value("class", "") == "Switch") out[v.value("tag", 0)] = v.value("on", false);
    });
    return out;
  }

  void runSettingsScript(int width, int height) {
    auto text = fnd::files::read(kvtest::sourceDir() / "scripts/settings.script");
    ASSERT_TRUE(text.ok());
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string script = replacedAll(
        *text, {{"tap 337 642", "tap " + std::to_string(width * 9 / 10) + " " + std::to_string(height - 25)},
                {"tap 349 45", "tap " + std::to_string(width - 26) + " 45"},
                {"tap 340 302", "tap " + std::to_string(width - 35) + " 302"}});
    const fs::path file = scratch("script") / ("settings-" + size + ".script");
    ASSERT_TRUE(fnd::files::writeAtomically(file, script).ok());
    const fs::path out = buildDir() / ("e2e-out-settings-" + size);
    fs::remove_all(out);
    ASSERT_EQ(run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(), "--screen",
                   size, "--script", file.string(), "--out", out.string()}),
              0);
    std::printf("snapshots of the settings: %s\n", out.c_str());

    const fnd::Value settings = readDump(out / "1-settings.json");
    EXPECT_TRUE(showsText(settings, "Kavelin帮助（v1.0.0）"));
    EXPECT_EQ(switches(settings), (std::map<int, bool>{{1000, true}, {1001, true}, {1002, true}, {1003, true}}));
    EXPECT_EQ(switches(readDump(out / "2-location-off.json")),
              (std::map<int, bool>{{1000, true}, {1001, false}, {1002, true}, {1003, true}}));
    EXPECT_TRUE(showsText(readDump(out / "3-cache-cleared.json"), "清除完成"));
    const fnd::Value favourites = readDump(out / "5-favourites.json");
    EXPECT_GE(countClass(favourites, "FavoriteTableViewCell"), 7);
    EXPECT_TRUE(showsText(favourites, "耳机"));
    EXPECT_FALSE(showsText(readDump(out / "7-removed.json"), "耳机"));
    const fnd::Value again = readDump(out / "8-favourites-again.json");
    EXPECT_TRUE(showsText(again, "玻璃瓶"));
    EXPECT_FALSE(showsText(again, "耳机")) << "the server kept the removal";
    for (const char* png : {"1-settings.png", "2-location-off.png", "3-cache-cleared.png", "4-logout-sheet.png",
                            "5-favourites.png", "6-swiped.png", "7-removed.png", "8-favourites-again.png"})
      EXPECT_GT(fs::file_size(out / png), 1000u) << png;
  }
};

TEST_F(KavelinSettingsEndToEnd, SettingsAndFavouritesAt320x568) { runSettingsScript(320, 568); }
TEST_F(KavelinSettingsEndToEnd, SettingsAndFavouritesAt375x667) { runSettingsScript(375, 667); }

// The goods page opened by its link, on each phone: its sample pictures as a grid, the list,
// the grid again scrolled to the second page, and the pager from a tile. scripts/goods.script
// is written for 375 x 667; the switch's segments lie 15 points from the right edge on every
// phone, so its taps move with the width. The snapshots stay in <build>/e2e-out-goods-<W>x<H>.
class GoodsPageEndToEnd : public KavelinEndToEnd {
 protected:
  void runGoodsScript(int width, int height) {
    auto text = fnd::files::read(kvtest::sourceDir() / "scripts/goods.script");
    ASSERT_TRUE(text.ok());
    std::string script = *text;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"tap 292 200", "tap " + std::to_string(width - 83) + " 200"},
             {"tap 337 200", "tap " + std::to_string(width - 38) + " 200"}}) {
      const size_t found = script.find(from);
      ASSERT_NE(found, std::string::npos) << from;
      script.replace(found, from.size(), to);
    }
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const fs::path file = scratch("script") / ("goods-" + size + ".script");
    ASSERT_TRUE(fnd::files::writeAtomically(file, script).ok());
    const fs::path out = buildDir() / ("e2e-out-goods-" + size);
    fs::remove_all(out);
    const fs::path log = scratch("log") / "output.txt";
    const int status = run(
        {(buildDir() / "src/kavelin").string(), "--headless", "--screen", size, "--home", returningHome().string(),
         "--launch-url", "kavelin://brand/10703", "--script", file.string(), "--out", out.string()},
        log);
    auto output = fnd::files::read(log);
    ASSERT_EQ(status, 0) << (output ? *output : std::string());
    std::printf("snapshots of the goods page: %s\n", out.c_str());
    EXPECT_NE(output->find("kavelin://brand/10703: opened GoodsDetailViewController"), std::string::npos) << *output;

    const fnd::Value grid = readDump(out / "1-grid.json");
    EXPECT_EQ(countClass(grid, "GoodsDetailHeaderView"), 1);
    EXPECT_GE(countClass(grid, "TimelineGridCell"), 4);
    EXPECT_EQ(countClass(grid, "TimelineViewCell"), 0);
    const fnd::Value list = readDump(out / "2-list.json");
    EXPECT_GE(countClass(list, "TimelineViewCell"), 1);
    EXPECT_EQ(countClass(list, "TimelineGridCell"), 0);
    EXPECT_TRUE(showsText(readDump(out / "3-second-page.json"), "最后一趟搬家，也是它装的。"));
    const fnd::Value pager = readDump(out / "4-pager.json");
    EXPECT_TRUE(showsText(pager, "好物详情"));
    EXPECT_TRUE(showsText(pager, "什么都装得下。")) << "the tapped picture of the second page";
    EXPECT_EQ(countClass(pager, "PictureDetailToolBar"), 1);
    EXPECT_TRUE(showsText(readDump(out / "5-swiped.json"), "周末出门就背它，水杯、雨伞、一本书都放得下，肩带也不勒。"))
        << "swiped on to the next picture";
    for (const char* png : {"1-grid.png", "2-list.png", "3-second-page.png", "4-pager.png", "5-swiped.png"})
      EXPECT_GT(fs::file_size(out / png), 1000u) << png;
  }
};

TEST_F(GoodsPageEndToEnd, ByItsLinkOnTheSmallPhone) { runGoodsScript(320, 568); }
TEST_F(GoodsPageEndToEnd, ByItsLinkOnTheMiddlePhone) { runGoodsScript(375, 667); }
TEST_F(GoodsPageEndToEnd, ByItsLinkOnTheLargePhone) { runGoodsScript(414, 736); }

// A picture's page on each phone, the program pointed with --server at a development server
// started on its own: scripts/picture.script (written for 375 x 667; the tool bar's buttons sit
// at an eighth, three eighths, five eighths and seven eighths of the width, 25 points above the
// bottom) signs in through the login card, comments, replies, likes, gives two tags, sees each
// notice and pulls down; then a second run on a fresh home against the same server finds all of
// it. The snapshots stay in <build>/e2e-out-picture-<W>x<H>.
class PicturePagesEndToEnd : public KavelinEndToEnd {
 protected:
  // The texts of the tool bar's buttons in a dump, left to right.
  static std::vector<std::string> toolBarTitles(const fnd::Value& dump) {
    std::vector<std::string> out;
    eachView(dump, [&](const fnd::Value& v) {
      if (v.value("class", "") != "PictureDetailToolBar") return;
      for (const auto& child : v.value("children", fnd::Value::array()))
        if (child.value("class", "") == "Button" && child.contains("text") && child["text"].is_string())
          out.push_back(child["text"]);
    });
    return out;
  }

  void runPictureScripts(int width, int height) {
    auto server = kvtest::startDevServer();
    auto text = fnd::files::read(kvtest::sourceDir() / "scripts/picture.script");
    ASSERT_TRUE(text.ok());
    const std::string y = std::to_string(height - 25);
    auto at = [&](int eighths) { return "tap " + std::to_string(width * eighths / 8) + " " + y; };
    const std::string script = replacedAll(
        *text, {{"tap 47 642", at(1)},
                {"tap 140 642", at(3)},
                {"tap 234 642", at(5)},
                {"tap 328 642", at(7)},
                {"drag 187 600 187 100", "drag 160 " + std::to_string(height - 80) + " 160 100"}});
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const fs::path file = scratch("script") / ("picture-" + size + ".script");
    ASSERT_TRUE(fnd::files::writeAtomically(file, script).ok());
    const fs::path out = buildDir() / ("e2e-out-picture-" + size);
    fs::remove_all(out);
    auto runOn = [&](const fs::path& script, const fs::path& folder) {
      const fs::path log = scratch("log") / "output.txt";
      const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--screen", size, "--server",
                              server->origin(), "--home", returningHome().string(), "--launch-url",
                              "kavelin://picid/10410", "--script", script.string(), "--out", folder.string()},
                             log);
      auto output = fnd::files::read(log);
      EXPECT_EQ(status, 0) << (output ? *output : std::string());
      return status == 0;
    };
    ASSERT_TRUE(runOn(file, out));
    std::printf("snapshots of the picture page: %s\n", out.c_str());

    EXPECT_EQ(toolBarTitles(readDump(out / "1-detail.json")), (std::vector<std::string>{"25", "0", "0"}));
    EXPECT_TRUE(showsText(readDump(out / "3-commented.json"), "茶壶真好看"));
    EXPECT_EQ(toolBarTitles(readDump(out / "5-liked.json")), (std::vector<std::string>{"27", "0", "1"}));
    EXPECT_EQ(toolBarTitles(readDump(out / "8-pulled.json")), (std::vector<std::string>{"27", "2", "1"}))
        << "after the pull-down, as the server keeps them";
    for (const char* png :
         {"1-detail.png", "2-card.png", "3-commented.png", "4-replied.png", "5-liked.png", "6-tag-input.png",
          "7-tagged.png", "8-pulled.png", "9-pulled-bottom.png", "10-private-goods.png"})
      EXPECT_GT(fs::file_size(out / png), 1000u) << png;

    // A fresh home, nobody signed in, the same server.
    std::string again = "wait 1\nidle\ndump 1-again.json\n";
    for (int i = 0; i < 6; ++i) again += "drag 160 " + std::to_string(height - 80) + " 160 100 0.3\nwait 0.5\n";
    again +=
        "drag 160 150 160 350 1.5\nwait 1.5\nidle\nexpect-text \"茶壶真好看\"\nexpect-text \"@一只橘子 我也想要\"\nsnapshot 2-again.png\n";
    const fs::path againFile = scratch("script") / ("picture-again-" + size + ".script");
    ASSERT_TRUE(fnd::files::writeAtomically(againFile, again).ok());
    const fs::path againOut = buildDir() / ("e2e-out-picture-" + size + "-again");
    fs::remove_all(againOut);
    fs::remove_all(scratch("home"));
    ASSERT_TRUE(runOn(againFile, againOut));
    const fnd::Value fresh = readDump(againOut / "1-again.json");
    EXPECT_EQ(toolBarTitles(fresh), (std::vector<std::string>{"27", "2", "1"}));
    EXPECT_TRUE(showsText(fresh, "好用") || showsText(fresh, "1人喜欢了：")) << "the tags and the like stayed";
  }
};

TEST_F(PicturePagesEndToEnd, OnTheSmallestPhone) { runPictureScripts(320, 480); }
TEST_F(PicturePagesEndToEnd, OnTheMiddlePhone) { runPictureScripts(375, 667); }
TEST_F(PicturePagesEndToEnd, OnTheLargePhone) { runPictureScripts(414, 736); }

// A new user guesses the goods of 10482 (open for guesses, no goods kind) against a server
// started here that refuses the first "add_goods" and loses the answer of the second after
// taking it: scripts/guess.script (written for 375 x 667; the tab bar's buttons at 0.1 and 0.7
// of the width and the tool bar's guess button at seven eighths, 25 points above the bottom)
// signs in, chooses "用的", searches, picks and submits twice. The snapshots stay in
// <build>/e2e-out-guess-<W>x<H>.
class GuessEndToEnd : public KavelinEndToEnd {
 protected:
  void runGuessScript(int width, int height) {
    auto server = kvtest::startDevServer();
    server->faults().add("add_goods", {.kind = devserver::Fault::Kind::Refuse, .message = "服务器维护中"});
    server->faults().add("add_goods", {.kind = devserver::Fault::Kind::AnswerLost});
    auto text = fnd::files::read(kvtest::sourceDir() / "scripts/guess.script");
    ASSERT_TRUE(text.ok());
    auto at = [&](double x, double y) {
      return std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
    };
    const double bottom = height - 25;
    const std::string script = replacedAll(*text, {{"tap 262 642", "tap " + at(width * 0.7, bottom)},
                                                   {"tap 37 642", "tap " + at(width * 0.1, bottom)},
                                                   {"tap 328 642", "tap " + at(width * 7 / 8, bottom)},
                                                   {"tap 187 322", "tap " + at(width / 2, 322)}});
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const fs::path file = scratch("script") / ("guess-" + size + ".script");
    ASSERT_TRUE(fnd::files::writeAtomically(file, script).ok());
    const fs::path out = buildDir() / ("e2e-out-guess-" + size);
    fs::remove_all(out);
    const fs::path log = scratch("log") / "output.txt";
    const int status = run(
        {(buildDir() / "src/kavelin").string(), "--headless", "--screen", size, "--server", server->origin(), "--home",
         scratch("home").string(), "--script", file.string(), "--out", out.string()},
        log);
    auto output = fnd::files::read(log);
    ASSERT_EQ(status, 0) << (output ? *output : std::string());
    std::printf("snapshots of the guess: %s\n", out.c_str());

    EXPECT_EQ(countClass(readDump(out / "1-chooser.json"), "PhotoCategoryView"), 1);
    EXPECT_TRUE(showsText(readDump(out / "1-chooser.json"), "Coco\n照片中分享的是"));
    EXPECT_TRUE(showsText(readDump(out / "4-placed.json"), "Coco\n照片中分享的好物是\n“头戴式耳机”"));
    const fnd::Value refused = readDump(out / "5-refused.json");
    EXPECT_EQ(countClass(refused, "PicturePinView"), 1) << "the screen stays";
    EXPECT_TRUE(showsText(refused, "嗯，提交"));
    const fnd::Value pending = readDump(out / "6-pending.json");
    for (const char* gone : {"PicturePinView", "PicturePinSearchView", "PhotoCategoryView"})
      EXPECT_EQ(countClass(pending, gone), 0) << gone;
    server->changeStore([](devserver::Store& store) {
      const devserver::Picture* picture = store.picture("10482");
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->guessing, "review");
      ASSERT_EQ(picture->guesses.size(), 1u) << "the refused try left nothing, the lost answer's one guess";
      EXPECT_EQ(picture->guesses[0].user, "10086");
      EXPECT_EQ(store.goods(picture->guesses[0].goods)->title, "头戴式耳机");
    });
    for (const char* png :
         {"1-chooser.png", "2-intro.png", "3-results.png", "4-placed.png", "5-refused.png", "6-pending.png"})
      EXPECT_GT(fs::file_size(out / png), 1000u) << png;
  }
};

TEST_F(GuessEndToEnd, OnTheSmallestPhone) { runGuessScript(320, 480); }
TEST_F(GuessEndToEnd, OnTheMiddlePhone) { runGuessScript(375, 667); }

}  // namespace

// Signed in, the own profile's edit item opens the editor; the name, introduction and tags are
// changed, an album photo becomes the avatar and a camera still the cover, each cut square and
// put into the development server's store; saved, the own profile shows the new fields and the
// pictures loaded from their storage addresses. The snapshots stay in <build>/e2e-out-profile-edit.
TEST_F(KavelinEndToEnd, TheProfileEditorChangesTheOwnProfile) {
  auto shipped = fnd::files::read(kvtest::bundleDir() / "settings.json");
  ASSERT_TRUE(shipped.ok());
  fnd::Value settings = fnd::Value::parse(*shipped);
  settings["device"]["camera"] = {{"authorization", "authorized"}};
  const fs::path file = scratch("settings") / "camera.json";
  ASSERT_TRUE(fnd::files::writeAtomically(file, settings.dump()).ok());
  const fs::path home = returningHome();
  const fs::path out = buildDir() / "e2e-out-profile-edit";
  fs::remove_all(out);
  ASSERT_EQ(
      run({(buildDir() / "src/kavelin").string(), "--headless", "--home", home.string(), "--settings", file.string(),
           "--script", (kvtest::sourceDir() / "scripts/profile-edit.script").string(), "--out", out.string()}),
      0);
  std::printf("snapshots of the profile editor: %s\n", out.c_str());

  // What the store keeps for 林小满: the files put into the avatars' and covers' buckets.
  const fnd::Value state = readDump(home / "devserver-state.json");
  fnd::Value me;
  for (const auto& user : state.value("users", fnd::Value::array()))
    if (user.value("id", "") == "10086") me = user;
  ASSERT_TRUE(me.is_object());
  EXPECT_EQ(me.value("name", ""), "小满的杯子");
  EXPECT_EQ(me.value("bio", ""), "周末去旧货摊淘杯子");
  EXPECT_EQ(me["tags"], (fnd::Value{"405", "402", "408", "401"}));
  EXPECT_TRUE(me.value("avatar", "").starts_with("storage:kavelin-ic/")) << me.dump();
  EXPECT_TRUE(me.value("cover", "").starts_with("storage:kavelin-bg/")) << me.dump();

  // The own profile shows them, the pictures as stored: the 300 x 300 avatar, the 640 x 640
  // cover.
  const fnd::Value after = readDump(out / "11-own-after.json");
  EXPECT_TRUE(showsText(after, "小满的杯子"));
  EXPECT_TRUE(showsText(after, "极简"));
  std::set<std::pair<int, int>> pictures;
  eachView(after, [&](const fnd::Value& v) {
    if (v.contains("imagePixels")) pictures.insert({v["imagePixels"][0].get<int>(), v["imagePixels"][1].get<int>()});
  });
  EXPECT_TRUE(pictures.count({300, 300})) << "the avatar";
  EXPECT_TRUE(pictures.count({640, 640})) << "the cover";
}
