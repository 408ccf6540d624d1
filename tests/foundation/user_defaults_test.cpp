#include "platform/foundation/user_defaults.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "tests/support/test_env.h"

namespace {

using fnd::UserDefaults;
using fnd::Value;

class UserDefaultsTest : public kvtest::TestEnvironment {
 protected:
  // Drops every singleton and comes back to the same home, as a relaunch would.
  void relaunch() { fnd::Environment::setUp({home(), kvtest::bundleDir(), {}}); }

  std::filesystem::path file() const { return fnd::Sandbox::library() / "Preferences" / "com.kavelin.app.defaults"; }

  static std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(UserDefaultsTest, TypedReadsAndConversions) {
  auto d = UserDefaults::standard();
  EXPECT_EQ(d, UserDefaults::standard());
  d->setBool("yes", true);
  d->setInteger("big", std::numeric_limits<std::int64_t>::min());
  d->setInteger("zero", 0);
  d->setDouble("pi", 3.75);
  d->setDouble("neg", -2.9);
  d->setDouble("huge", 1e30);
  d->setDouble("nan", std::nan(""));
  d->setObject("text", "马上体验");
  d->setObject("list", Value::array({1, "a"}));
  d->setObject("dict", {{"id", 3}});

  struct Case {
    const char* key;
    bool asBool;
    std::int64_t asInt;
    double asDouble;
  };
  const Case cases[] = {
      {"absent", false, 0, 0},
      {"yes", true, 1, 1},
      {"big", true, std::numeric_limits<std::int64_t>::min(), -9.223372036854775808e18},
      {"zero", false, 0, 0},
      {"pi", true, 3, 3.75},
      {"neg", true, -2, -2.9},
      {"huge", true, std::numeric_limits<std::int64_t>::max(), 1e30},
      {"text", false, 0, 0},  // texts are not read as numbers
      {"list", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(d->boolForKey(c.key), c.asBool);
    EXPECT_EQ(d->integerForKey(c.key), c.asInt);
    EXPECT_DOUBLE_EQ(d->doubleForKey(c.key), c.asDouble);
  }
  EXPECT_EQ(d->integerForKey("nan"), 0);

  EXPECT_EQ(d->stringForKey("text"), "马上体验");
  EXPECT_EQ(d->stringForKey("pi"), std::nullopt);
  EXPECT_EQ(d->stringForKey("absent"), std::nullopt);
  EXPECT_EQ(d->arrayForKey("list"), Value::array({1, "a"}));
  EXPECT_EQ(d->arrayForKey("dict"), std::nullopt);
  EXPECT_EQ(d->dictionaryForKey("dict"), Value({{"id", 3}}));
  EXPECT_EQ(d->dictionaryForKey("list"), std::nullopt);
  EXPECT_EQ(d->dataForKey("text"), std::nullopt);
  EXPECT_TRUE(d->objectForKey("absent").is_null());
  EXPECT_EQ(d->objectForKey("yes"), Value(true));
  EXPECT_EQ(d->dictionaryRepresentation().size(), 10u);
  EXPECT_FALSE(d->lastError());
}

TEST_F(UserDefaultsTest, ValuesSurviveARelaunchWithoutExplicitSynchronize) {
  std::string bytes("\x00\xff\x10 raw", 8);
  Value nested = {
      {"pack", {{"configs", Value::array({{{"filePath", "/x"}, {"thumb", Value::binary({1, 2, 3})}}})}, {"count", 2}}},
      {"tagged", Value::binary({9}, 42)}};  // a subtype is written as a CBOR tag
  {
    auto d = UserDefaults::standard();
    d->setBool("UDKeyNameShowAppIntroGame", true);
    d->setInteger("n", 1LL << 40);
    d->setDouble("x", 0.1);
    d->setObject("s", "文字");
    d->setObject("blob", Value::binary(fnd::Data::container_type(bytes.begin(), bytes.end())));
    d->setObject("com.kavelin.existDownloadData", nested);
  }
  relaunch();  // the singleton is dropped: its destructor writes the file

  auto d = UserDefaults::standard();
  EXPECT_EQ(d->path(), file());
  EXPECT_TRUE(d->boolForKey("UDKeyNameShowAppIntroGame"));
  EXPECT_EQ(d->integerForKey("n"), 1LL << 40);
  EXPECT_EQ(d->doubleForKey("x"), 0.1);
  EXPECT_EQ(d->stringForKey("s"), "文字");
  auto blob = d->dataForKey("blob");
  ASSERT_TRUE(blob);
  EXPECT_EQ(std::string(blob->begin(), blob->end()), bytes);
  EXPECT_EQ(d->dictionaryForKey("com.kavelin.existDownloadData"), nested);
  EXPECT_TRUE(d->objectForKey("com.kavelin.existDownloadData")["pack"]["configs"][0]["thumb"].is_binary());

  // Only the preferences file is left in the folder (no temporaries).
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(file().parent_path())) files.push_back(e.path());
  EXPECT_EQ(files, std::vector<std::filesystem::path>{file()});
}

TEST_F(UserDefaultsTest, TheFileAndItsFolderAreOwnerOnly) {
  namespace fs = std::filesystem;
  UserDefaults::standard()->setObject("OAuthPlatform", Value("sina"));
  ASSERT_TRUE(UserDefaults::standard()->synchronize());
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_EQ(fs::status(file().parent_path()).permissions() & fs::perms::all, fs::perms(0700));
}

TEST_F(UserDefaultsTest, ResetWritesAnInstanceThatIsStillHeld) {
  auto held = UserDefaults::standard();
  held->setObject("UDKeyNameSendText", "hello");
  relaunch();  // `held` keeps the old instance alive; the reset must still write it out
  EXPECT_EQ(UserDefaults::standard()->stringForKey("UDKeyNameSendText"), "hello");
  EXPECT_NE(held, UserDefaults::standard());
}

TEST_F(UserDefaultsTest, ChangesReachTheFileOnTheirOwnASecondLater) {
  auto d = UserDefaults::standard();
  d->setObject("UDKeyNameSendText", "saved by itself");
  d->setBool("UDKeyNameShareLocation", true);
  EXPECT_FALSE(std::filesystem::exists(file()));
  fnd::RunLoop::main().runFor(1.0);
  // Read the file as another process would, without going through this instance.
  UserDefaults reader(file());
  EXPECT_EQ(reader.stringForKey("UDKeyNameSendText"), "saved by itself");
  EXPECT_TRUE(reader.boolForKey("UDKeyNameShareLocation"));
}

TEST_F(UserDefaultsTest, RemovalPersists) {
  auto d = UserDefaults::standard();
  d->setBool("a", true);
  d->setObject("b", "x");
  d->setObject("c", 1);
  ASSERT_TRUE(d->synchronize());
  d->removeObjectForKey("a");
  d->setObject("b", nullptr);  // null removes
  d->removeObjectForKey("never-there");
  EXPECT_EQ(d->objectForKey("b"), Value());
  d.reset();
  relaunch();
  EXPECT_EQ(UserDefaults::standard()->dictionaryRepresentation(), Value({{"c", 1}}));
}

TEST_F(UserDefaultsTest, CorruptFilesAreMovedAsideAndStartEmpty) {
  auto dir = scratch("corrupt");
  const std::pair<const char*, std::string> cases[] = {
      {"garbage", "this is not cbor \xff\xfe"},
      {"truncated",
       [] {
         auto full = Value::to_cbor({{"key", "a long enough value"}});
         return std::string(full.begin(), full.begin() + static_cast<long>(full.size()) / 2);
       }()},
      {"empty", ""},
      {"not a dictionary",
       [] {
         auto v = Value::to_cbor(Value::array({1, 2}));
         return std::string(v.begin(), v.end());
       }()},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    auto path = dir / (std::string(name) + ".defaults");
    std::ofstream(path, std::ios::binary) << content;
    {
      UserDefaults d(path);
      EXPECT_EQ(d.dictionaryRepresentation(), Value::object());
      auto error = d.lastError();
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain, "fnd.UserDefaults");
      EXPECT_EQ(error->code, UserDefaults::corruptFile);
      EXPECT_NE(error->message.find(".corrupt"), std::string::npos);

      d.setBool("fresh", true);
      EXPECT_TRUE(d.synchronize());
    }
    auto aside = path;
    aside += ".corrupt";
    EXPECT_EQ(readAll(aside), content);  // the bad bytes are kept
    UserDefaults again(path);
    EXPECT_FALSE(again.lastError());
    EXPECT_TRUE(again.boolForKey("fresh"));
  }
}

TEST_F(UserDefaultsTest, FailedWriteKeepsChangesAndReportsIt) {
  auto dir = scratch("blocked");
  std::ofstream(dir / "Preferences") << "a file where the folder should be";
  auto path = dir / "Preferences" / "app.defaults";
  UserDefaults d(path);
  d.setInteger("points", 12);
  EXPECT_FALSE(d.synchronize());
  ASSERT_TRUE(d.lastError());
  EXPECT_EQ(d.lastError()->code, UserDefaults::writeFailed);
  EXPECT_EQ(d.integerForKey("points"), 12);

  std::filesystem::remove(dir / "Preferences");
  EXPECT_TRUE(d.synchronize());
  EXPECT_FALSE(d.lastError());
  EXPECT_EQ(UserDefaults(path).integerForKey("points"), 12);
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
  auto d = UserDefaults::standard();
  constexpr int kThreads = 4, kKeys = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([d, t] {
      for (int i = 0; i < kKeys; ++i) {
        d->setInteger("k" + std::to_string(t) + "-" + std::to_string(i), t * 1000 + i);
        if (i % 10 == 0) {
          EXPECT_TRUE(d->synchronize());
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  d.reset();
  relaunch();
  auto reloaded = UserDefaults::standard();
  ASSERT_EQ(reloaded->dictionaryRepresentation().size(), static_cast<size_t>(kThreads * kKeys));
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kKeys; ++i)
      EXPECT_EQ(reloaded->integerForKey("k" + std::to_string(t) + "-" + std::to_string(i)), t * 1000 + i);
}

}  // namespace
