// The script runner: a script driving the sign-in scene from end to end and writing its
// picture and view tree, faults reported with their line (found before anything runs, or where
// the run stopped), and file paths kept inside the output folder.
#include "platform/automation/script_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/screen.h"
#include "tests/automation/login_scene.h"

namespace {

namespace fs = std::filesystem;
using automation::ScriptRunner;

// Adds a script runner to the sign-in scene; the runner drives the scene through the fixture's
// driver and writes snapshots and dumps under out.
class ScriptRunnerTest : public kvtest::LoginSceneTest {
 protected:
  void SetUp() override {
    LoginSceneTest::SetUp();
    // The runner borrows *driver, so it must be made after LoginSceneTest::SetUp has created the
    // driver; every relative path a script writes lands under out.
    out = scratch("out");
    runner = std::make_unique<ScriptRunner>(*driver, out);
  }

  // The first node of the dump (depth first) with this class and text; null when none.
  static const nlohmann::json* node(const nlohmann::json& tree, const std::string& cls, const std::string& text) {
    // A node without a text key counts as having empty text, so an empty text argument also
    // matches views that show nothing; children are searched in order, each one fully before its
    // next sibling.
    if (tree["class"] == cls && tree.value("text", "") == text) return &tree;
    for (const auto& child : tree["children"])
      if (auto found = node(child, cls, text)) return found;
    return nullptr;
  }

  fs::path out;
  std::unique_ptr<ScriptRunner> runner;
};

TEST_F(ScriptRunnerTest, RunsAScriptEndToEndAndWritesTheSnapshotAndTheDump) {
  const std::string script =
      "# Sign in as 小明 (comments and blank lines are skipped)\n"
      "\n"
      "   tap-text \"用户名\"\r\n"
      "type \"小明\\n\"\n"     // the return key moves on to the password
      "type \"p\\\"w\\\\\"\n"  // a quote and a backslash in the text
      "backspace\n"
      "tap-id login\n"
      "idle\n"
      "expect-text \"小明 / p\\\"w\"\n"
      "wait 0.5\n"
      "snapshot shots/login.png\n"
      "dump \"login tree.json\"";  // no final line break
  const auto file = scratch("scripts") / "login.txt";
  ASSERT_TRUE(fnd::files::writeAtomically(file, script).ok());

  const auto result = runner->runFile(file);
  ASSERT_TRUE(result.ok()) << result.error().message;
  // Only tap-id login reaches the button; the tap-text on the user field's placeholder does not
  // press it.
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(status->text(), "小明 / p\"w");
  // The main run loop's clock must move exactly as the script moves it: the wait adds 0.5 seconds
  // and each of the two taps holds for kTapHoldTime, so a hold of h gives 0.5 + 2h.
  EXPECT_DOUBLE_EQ(fnd::RunLoop::main().now(), 0.5 + 2 * automation::Driver::kTapHoldTime);

  const auto png = out / "shots" / "login.png";
  // Setting KV_SNAPSHOT_DIR keeps a copy of the snapshot outside the scratch folder for viewing;
  // without it nothing is copied.
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    fs::copy_file(png, fs::path(keep) / "automation_login.png", fs::copy_options::overwrite_existing);
  auto image = gfx::Image::fromFile(png, ui::Screen::main().scale());
  ASSERT_TRUE(image.ok()) << image.error().message;
  // A 750 x 1334 pixel picture is the 375 x 667 point window at the screen scale of 2 that these
  // sizes require.
  EXPECT_EQ((*image)->pixelWidth(), 750);
  EXPECT_EQ((*image)->pixelHeight(), 1334);
  // Point (30, 215) lies inside the button frame (x 20 to 355, y 210 to 254), near its left edge
  // where the centred title does not reach; doubling gives pixel (60, 430).
  const auto blue = (*image)->pixel(2 * 30, 2 * 215);  // the button's background, left of the title
  EXPECT_EQ(blue.r, 0x2d);
  EXPECT_EQ(blue.g, 0x8c);
  EXPECT_EQ(blue.b, 0xf0);

  auto text = fnd::files::read(out / "login tree.json");
  ASSERT_TRUE(text.ok());
  const auto tree = nlohmann::json::parse(*text);
  EXPECT_EQ(tree["class"], "Window");
  EXPECT_NE(node(tree, "Label", "小明 / p\"w"), nullptr);
  EXPECT_NE(node(tree, "Button", "登录"), nullptr);
  // The password field now holds p"w, and it is still editing because the return key in the user
  // field moved focus there.
  auto field = node(tree, "TextField", "p\"w");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ((*field)["editing"], true);
  // The dump writes a frame as an [x, y, width, height] array in points, matching the rect given
  // to field().
  EXPECT_EQ((*field)["frame"], nlohmann::json::parse("[20, 150, 335, 40]"));
}

TEST_F(ScriptRunnerTest, NamesTheLineAndTheFault) {
  struct Case {
    const char* script;
    int line;
    const char* message;
    bool ranEarlierLines;  // faults found while running come after the lines before them ran
  };
  // 1e999 overflows a double and is refused like any other non-number; a # after arguments is not
  // a comment, so it counts as extra arguments.
  const Case cases[] = {
      {"tap-id login\n\nfrobnicate 1", 3, "line 3: unknown command \"frobnicate\"", false},
      {"tap-id login\ntap 10 abc", 2, "line 2: tap: Y must be a number, not \"abc\"", false},
      {"tap 10 1e999", 1, "line 1: tap: Y must be a number, not \"1e999\"", false},
      {"# only\ntap 10", 2, "line 2: too few arguments for tap (write: tap X Y)", false},
      {"wait 1 # later", 1, "line 1: too many arguments for wait (write: wait SECONDS)", false},
      {"wait nan", 1, "line 1: wait: SECONDS must be a number, not \"nan\"", false},
      {"wait -1", 1, "line 1: wait: SECONDS must not be negative, not \"-1\"", false},
      {"long-press 10 10 0", 1, "line 1: long-press: SECONDS must be more than 0, not \"0\"", false},
      {"backspace 0", 1, "line 1: backspace: N must be a whole number of at least 1, not \"0\"", false},
      {"swipe sideways", 1, "line 1: swipe: the direction must be left, right, up or down, not \"sideways\"", false},
      {"type hello", 1, "line 1: type: the text must be in double quotes, as in type \"text\"", false},
      {"type \"hello", 1, "line 1: the quoted text is not closed (a \" is missing)", false},
      {"type \"a\\tb\"", 1, "line 1: unknown escape \\t in quoted text (the escapes are \\n, \\\" and \\\\)", false},
      {"tap-text \"\"", 1, "line 1: tap-text: the text is empty", false},
      {"tap-id login\nidle\nexpect-text \"没有\"", 3, "line 3: expect-text: no visible view shows \"没有\"", true},
      {"tap-id login\ntap-text \"关注\"", 2, "line 2: tap-text: no visible view shows \"关注\"", true},
      {"tap-id login\ntap 500 10", 2, "line 2: tap: the point (500, 10) is outside the window (375 x 667 points)",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const int before = presses;
    const auto s = runner->run(c.script);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().domain, automation::kScriptErrorDomain);
    EXPECT_EQ(s.error().code, c.line);
    EXPECT_EQ(s.error().message, c.message);
    // Compared as a difference because presses keeps growing across the cases in one fixture.
    EXPECT_EQ(presses - before, c.ranEarlierLines ? 1 : 0);
  }
  // A file that cannot be read fails with a message that names the file.
  const auto missing = runner->runFile(out / "none.txt");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("none.txt"), std::string::npos);
}

// What comes in its own time: the script waits for the text, as long as it takes and no longer.
TEST_F(ScriptRunnerTest, WaitsForATextThatComesLater) {
  auto& loop = fnd::RunLoop::main();
  // The text arrives after one second of run-loop time; wait-for-text polls every
  // kTextPollInterval, so it returns within one interval of 1.0, and the expect-text on the next
  // line then passes.
  loop.postDelayed(1.0, [this] { status->setText("页面好了"); });
  ASSERT_TRUE(runner->run("wait-for-text \"页面好了\" 5\nexpect-text \"页面好了\"").ok());
  EXPECT_NEAR(loop.now(), 1.0, automation::Driver::kTextPollInterval);

  // This text never comes, so the wait uses its whole 0.5 second limit, moving the clock from
  // about 1.0 to about 1.5.
  const auto late = runner->run("wait-for-text \"不会来\" 0.5");
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().message, "line 1: wait-for-text: no visible view showed \"不会来\" within 0.5 seconds");
  EXPECT_NEAR(loop.now(), 1.5, automation::Driver::kTextPollInterval);
  // The label shows this text, but wait-for-page-text looks only at web pages, and this scene has
  // none.
  const auto noPage = runner->run("wait-for-page-text \"页面好了\" 0.5");
  ASSERT_FALSE(noPage.ok());
  EXPECT_EQ(noPage.error().message,
            "line 1: wait-for-page-text: no visible web page showed \"页面好了\" within 0.5 seconds");
  // Empty text, a zero or negative limit and unquoted text are each refused.
  for (const char* bad : {"wait-for-text \"\"", "wait-for-text \"x\" 0", "wait-for-text x", "wait-for-page-text \"\"",
                          "wait-for-page-text \"x\" -1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(runner->run(bad).ok());
  }
}

// Snapshot and dump paths are checked against out: ".." parts, absolute paths and paths ending in
// a slash are refused before anything runs, and links leading out of the folder are refused too.
TEST_F(ScriptRunnerTest, KeepsFilesInsideTheOutputFolder) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case refused[] = {
      {"tap-id login\nsnapshot ../x.png",
       "line 2: snapshot: the path \"../x.png\" leaves the output folder (\"..\" is not allowed)"},
      {"dump a/../../x.json",
       "line 1: dump: the path \"a/../../x.json\" leaves the output folder (\"..\" is not allowed)"},
      {"dump /tmp/x.json",
       "line 1: dump: the path \"/tmp/x.json\" is absolute; paths are relative to the output folder"},
      {"snapshot shots/", "line 1: snapshot: the path \"shots/\" names no file"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.script);
    const auto s = runner->run(c.script);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message, c.message);
  }
  EXPECT_EQ(presses, 0) << "a refused path stops the script before it runs";

  // Links inside the folder that lead out of it are not followed.
  const auto outside = scratch("outside");
  ASSERT_TRUE(fnd::files::writeAtomically(outside / "target.json", "keep").ok());
  // A folder link and a file link inside out, both pointing into outside; writing through either
  // would land outside the output folder.
  fs::create_directory_symlink(outside, out / "link");
  fs::create_symlink(outside / "target.json", out / "evil.json");
  for (const char* script : {"snapshot link/x.png", "dump evil.json"}) {
    SCOPED_TRACE(script);
    const auto s = runner->run(script);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().code, 1);
    EXPECT_NE(s.error().message.find("leads out of the output folder"), std::string::npos) << s.error().message;
  }
  // Neither refused command wrote through its link: no new file appeared outside, and the linked
  // file keeps its content.
  EXPECT_FALSE(fs::exists(outside / "x.png"));
  EXPECT_EQ(*fnd::files::read(outside / "target.json"), "keep");

  // A plain path inside, folders made on the way.
  const auto s = runner->run("dump a/b/tree.json");
  ASSERT_TRUE(s.ok()) << s.error().message;
  EXPECT_TRUE(fs::exists(out / "a" / "b" / "tree.json"));
}

}  // namespace

// --- The app commands --------------------------------------------------------------------------

namespace {

// Its className is what the runner's log reports after open-url pushes it.
class PostViewController : public ui::ViewController {
 public:
  std::string className() const override { return "PostViewController"; }
};

// Notes every call the application makes, in order. A "myapp://post/..." link pushes a post
// screen onto `navigation` and, like a URL the app handles itself without a share service's
// say, answers NO; "myapp://callback" is claimed (YES) and opens nothing.
class RecordingDelegate : public ui::ApplicationDelegate {
 public:
  void willResignActive(ui::Application&) override { calls.push_back("willResignActive"); }
  void didEnterBackground(ui::Application&) override { calls.push_back("didEnterBackground"); }
  void willEnterForeground(ui::Application&) override { calls.push_back("willEnterForeground"); }
  void didBecomeActive(ui::Application&) override { calls.push_back("didBecomeActive"); }
  bool openURL(ui::Application&, const fnd::URL& url, const std::string&, const fnd::Value&) override {
    calls.push_back("openURL " + url.absoluteString());
    if (url.scheme() != "myapp") return false;
    if (url.host() != "post") return true;
    if (navigation) navigation->pushViewController(std::make_shared<PostViewController>(), true);
    return false;
  }
  void didReceiveRemoteNotification(ui::Application&, const fnd::Value& userInfo) override {
    calls.push_back("push " + userInfo.dump());
  }
  std::vector<std::string> calls;
  std::shared_ptr<ui::NavigationController> navigation;
};

// Collects each line the runner logs, so tests can check what open-url reports.
class AppCommandsTest : public ScriptRunnerTest {
 protected:
  void SetUp() override {
    ScriptRunnerTest::SetUp();
    runner->setLog([this](const std::string& line) { log.push_back(line); });
  }
  // Launches the app with the recording delegate, registered for pushes.
  void launch() {
    app = ui::Application::shared();  // the environment's, made fresh by SetUp
    // The delegate is set before launch so that launch-time calls reach it, and the navigation
    // controller becomes the window's root so that post screens have a stack to be pushed onto.
    app->setDelegate(delegate);
    delegate->navigation = ui::NavigationController::withRootViewController(std::make_shared<ui::ViewController>());
    window->setRootViewController(delegate->navigation);
    ASSERT_TRUE(app->launch());
    app->registerForRemoteNotifications();
    // Runs the work posted during launch and registration, then forgets those calls so each test
    // sees only the calls its script causes.
    fnd::RunLoop::main().runUntilIdle();
    delegate->calls.clear();
  }
  std::shared_ptr<ui::Application> app;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::vector<std::string> log;
};

TEST_F(AppCommandsTest, DriveTheLifeCycleOpenURLsAndDeliverPushes) {
  launch();
  const auto s = runner->run(
      "background\n"
      "open-url myapp://post/42?from=mail\n"
      "open-url \"other://x\"\n"
      "open-url myapp://callback?code=1\n"
      "push \"{\\\"aps\\\": {\\\"alert\\\": \\\"新评论\\\"}, \\\"postId\\\": 42}\"\n"
      "foreground\n");
  ASSERT_TRUE(s.ok()) << s.error().message;
  // background gives willResignActive then didEnterBackground, and foreground gives the reverse
  // pair; the push payload is written back compactly, without the spaces of the script text.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{
                                 "willResignActive",
                                 "didEnterBackground",
                                 "openURL myapp://post/42?from=mail",
                                 "openURL other://x",
                                 "openURL myapp://callback?code=1",
                                 "push {\"aps\":{\"alert\":\"新评论\"},\"postId\":42}",
                                 "willEnterForeground",
                                 "didBecomeActive",
                             }));
  EXPECT_EQ(app->applicationState(), ui::ApplicationState::Active);
  // Only open-url lines log: a push onto the navigation stack reads as opened, false with nothing
  // pushed reads as nothing opened, and true reads as taken by the application.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "line 2: open-url myapp://post/42?from=mail: opened PostViewController",
                     "line 3: open-url other://x: nothing opened",
                     "line 4: open-url myapp://callback?code=1: taken by the application; nothing new opened",
                 }));
}

TEST_F(AppCommandsTest, FaultsNameTheLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Found while reading: nothing runs, so the app stays active.
  const Case unread[] = {
      {"background\nopen-url not-a-url", "line 2: open-url: \"not-a-url\" is not a valid URL"},
      {"background\npush \"{\\\"a\\\": \"", "line 2: push: the text is not valid JSON (at byte 7)"},
      {"background\npush \"[1, 2]\"", "line 2: push: the notification must be a JSON object ({...})"},
      {"background\npush \"{\\\"type\\\": 1e400}\"", "line 2: push: the text is not usable JSON: number overflow"},
      {"background\npush {}", "line 2: push: the text must be in double quotes, as in push \"text\""},
      {"background 1", "line 1: too many arguments for background (write: background)"},
  };
  // Found while running.
  const Case run[] = {
      {"foreground", "line 1: foreground: the application is already active in the foreground"},
      {"background\nbackground", "line 2: background: the application is already in the background"},
  };

  // Before launch, every app command fails because there is no application to drive.
  for (const auto& c : {"background", "foreground", "open-url x:y", "push \"{}\""}) {
    SCOPED_TRACE(c);
    const auto s = runner->run(c);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().message.find("no application is launched"), std::string::npos) << s.error().message;
  }

  launch();
  // So is a payload nested past any real one (kept from the stack, which copies recurse on).
  const std::string deep = "background\npush \"" + std::string(50000, '[') + std::string(50000, ']') + "\"";
  {
    const auto s = runner->run(deep);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message, "line 2: push: the payload is nested deeper than 64 levels");
  }
  for (const auto& c : unread) {
    SCOPED_TRACE(c.script);
    const auto s = runner->run(c.script);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message.substr(0, std::string(c.message).size()), c.message) << s.error().message;
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Active);
  }
  for (const auto& c : run) {
    SCOPED_TRACE(c.script);
    const auto s = runner->run(c.script);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message, c.message);
  }
  EXPECT_EQ(app->applicationState(), ui::ApplicationState::Background);

  // A push the app is not permitted to get is not delivered, and says so.
  app->setNotificationPermission(ui::NotificationPermission::Denied);
  auto s = runner->run("foreground\npush \"{}\"");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().code, 2);
  EXPECT_NE(s.error().message.find("did not take the notification"), std::string::npos) << s.error().message;

  app->terminate();
  s = runner->run("open-url myapp://x");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "line 1: open-url: the application has terminated");
  EXPECT_TRUE(log.empty());
}

TEST_F(AppCommandsTest, PermissionsChangeOnTheDeviceWhileTheAppIsAway) {
  launch();
  std::vector<std::string> photos;
  runner->addPermission("photos", [&photos](bool granted) { photos.push_back(granted ? "granted" : "denied"); });

  auto s = runner->run(
      "background\n"
      "permission notifications denied\n"
      "permission photos granted\n"
      "foreground\n");
  ASSERT_TRUE(s.ok()) << s.error().message;
  EXPECT_EQ(app->notificationPermission(), ui::NotificationPermission::Denied);
  EXPECT_EQ(photos, std::vector<std::string>{"granted"});
  ASSERT_TRUE(runner->run("permission notifications granted").ok());
  EXPECT_EQ(app->notificationPermission(), ui::NotificationPermission::Granted);

  // A bad line stops the script before anything runs.
  struct Case {
    const char* script;
    const char* message;
  };
  const Case bad[] = {
      {"permission camera granted", "line 2: permission: unknown permission \"camera\" (known: notifications, photos)"},
      {"permission photos yes", "line 2: permission: the permission must be granted or denied, not \"yes\""},
      {"permission photos \"granted\"",
       "line 2: permission: the permission must be granted or denied, not \"granted\""},
      {"permission photos", "line 2: too few arguments for permission (write: permission NAME granted|denied)"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.script);
    // The first line would deny notifications, but the bad second line stops the script before it
    // runs, so the permission stays granted and the photos callback is not called again.
    s = runner->run(std::string("permission notifications denied\n") + c.script);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message, c.message);
    EXPECT_EQ(app->notificationPermission(), ui::NotificationPermission::Granted);
  }
  EXPECT_EQ(photos.size(), 1u);
}

}  // namespace
