// The kavelin program, headless, against its own development server: it launches into the
// five-tab shell and the tour taps every tab. The snapshots stay in <build>/e2e-out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/value.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

fs::path buildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

// Runs the program with `args`; its exit status, or -1 when it could not run.
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

class KavelinEndToEnd : public kvtest::TestEnvironment {};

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
  EXPECT_TRUE(showsText(home, "首页"));
  EXPECT_TRUE(showsText(readDump(out / "2-discover.json"), "发现"));
  EXPECT_TRUE(showsText(readDump(out / "3-camera.json"), "相机正在建设中"));
  for (const char* gated : {"4-messages.json", "5-profile.json"}) {
    SCOPED_TRACE(gated);
    const fnd::Value dump = readDump(out / gated);
    EXPECT_EQ(countClass(dump, "SignInCardView"), 1);
    EXPECT_TRUE(showsText(dump, "发现"));  // the tab stays where it was
  }
  for (const char* png : {"1-home.png", "2-discover.png", "3-camera.png", "4-messages.png", "5-profile.png"}) {
    EXPECT_GT(fs::file_size(out / png), 1000u) << png;
  }
}

TEST_F(KavelinEndToEnd, AFailingScriptLineIsNamedAndFailsTheRun) {
  const fs::path script = scratch("script") / "bad.script";
  ASSERT_TRUE(fnd::files::writeAtomically(script, "wait 0.1\nexpect-text \"没有这段文字\"\n").ok());
  const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(),
                          "--script", script.string(), "--out", scratch("out").string()});
  EXPECT_EQ(status, 1);
}

// Signed in through the Weibo stand-in, the messages tab shows the friends' activity of the
// sample's 林小满 from the development server below the tab's note.
TEST_F(KavelinEndToEnd, SignedInTheMessagesTabShowsTheFriendsActivity) {
  const fs::path script = scratch("script") / "activity.script";
  ASSERT_TRUE(fnd::files::writeAtomically(script, R"(wait 0.6
tap 262 642
wait 0.6
tap-id signin.sina
wait 1
tap-id social.authorize.0
wait 2
tap 262 642
wait 1
idle
expect-text "匿名 参与了话题 "
snapshot activity.png
dump activity.json
)").ok());
  const fs::path out = scratch("out");
  const int status = run({(buildDir() / "src/kavelin").string(), "--headless", "--home", scratch("home").string(),
                          "--script", script.string(), "--out", out.string()});
  ASSERT_EQ(status, 0);
  const fnd::Value dump = readDump(out / "activity.json");
  EXPECT_TRUE(showsText(dump, "消息列表正在建设中"));
  EXPECT_GE(countClass(dump, "HomeActivityViewCell"), 3);
  EXPECT_TRUE(showsText(dump, "40分前"));
}

}  // namespace
