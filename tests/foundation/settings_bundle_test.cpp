/*
 * Checks the foundation file helpers: dotted-path settings from JSON, the sandbox folders under
 * the test home, bundle info and resources, the order in which a bundle lists its resources, and
 * MD5 and SHA-1 hex digests.
 */
#include <fstream>

#include "platform/foundation/bundle.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/settings.h"
#include "tests/support/test_env.h"

namespace {

class FoundationFilesTest : public kvtest::TestEnvironment {};

// A dotted path walks nested objects, and a value of the wrong type falls back. Broken JSON sets
// an error and every read falls back. A missing file sets no error and also falls back.
TEST_F(FoundationFilesTest, SettingsReadDottedPathsWithFallbacks) {
  auto dir = scratch("s");
  std::ofstream(dir / "ok.json") << R"({"server": {"host": "h", "tls": true}, "n": 3})";
  std::ofstream(dir / "bad.json") << R"({"server": )";
  auto ok = fnd::Settings::load((dir / "ok.json").string());
  EXPECT_EQ(ok.text("server.host", "d"), "h");
  EXPECT_EQ(ok.text("server.port", "d"), "d");
  EXPECT_EQ(ok.text("n", "d"), "d");  // not a text
  EXPECT_TRUE(ok.boolean("server.tls", false));
  EXPECT_TRUE(ok.error().empty());

  auto bad = fnd::Settings::load((dir / "bad.json").string());
  EXPECT_FALSE(bad.error().empty());
  EXPECT_EQ(bad.text("server.host", "d"), "d");

  auto missing = fnd::Settings::load((dir / "none.json").string());
  EXPECT_TRUE(missing.error().empty());
  EXPECT_EQ(missing.text("server.host", "d"), "d");
}

TEST_F(FoundationFilesTest, SandboxFoldersExist) {
  for (const auto& dir :
       {fnd::Sandbox::documents(), fnd::Sandbox::library(), fnd::Sandbox::caches(), fnd::Sandbox::tmp()}) {
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
    // An rfind starting at position 0 is a prefix test: each folder must lie under the test's
    // home.
    EXPECT_EQ(dir.string().rfind(home().string(), 0), 0u);
  }
}

// Info keys come from Info.json, and a missing key reads as empty text. subBundle("Pack") finds
// Pack.bundle. pathForResource searches the given subfolder. A bundle folder that does not exist
// gives an empty info object.
TEST_F(FoundationFilesTest, BundleResourcesSubBundlesAndInfo) {
  auto dir = scratch("bundle");
  std::filesystem::create_directories(dir / "Pack.bundle" / "img");
  std::ofstream(dir / "Pack.bundle" / "img" / "a.png") << "x";
  std::ofstream(dir / "Info.json") << R"({"CFBundleVersion": "7", "CFBundleShortVersionString": "1.2"})";
  fnd::Bundle bundle(dir);
  EXPECT_EQ(bundle.infoText("CFBundleVersion"), "7");
  EXPECT_EQ(bundle.infoText("CFBundleShortVersionString"), "1.2");
  EXPECT_EQ(bundle.infoText("Missing"), "");
  auto pack = bundle.subBundle("Pack");
  ASSERT_TRUE(pack);
  EXPECT_TRUE(pack->pathForResource("a", "png", "img"));
  EXPECT_FALSE(pack->pathForResource("b", "png", "img"));
  EXPECT_FALSE(bundle.subBundle("Other"));
  EXPECT_EQ(fnd::Bundle(dir / "nowhere").infoDictionary(), fnd::Value::object());
}

// Only regular files whose extension is exactly "json" are listed: the folder, the ".bak" file and
// the file named only ".json" are skipped. The names are in plain string order, so uppercase "Z"
// comes before lowercase names and "02" before "10".
TEST_F(FoundationFilesTest, ABundleListsItsResourcesOfATypeInFileNameOrder) {
  auto dir = scratch("listing");
  std::filesystem::create_directories(dir / "folder.json");  // a folder is no resource
  for (const char* name : {"month10.json", "default02.json", "month02.json", "default10.json", "Z.json", "notes.txt",
                           "month01.json.bak", ".json"})
    std::ofstream(dir / name) << "{}";
  std::vector<std::string> names;
  for (const auto& path : fnd::Bundle(dir).pathsForResourcesOfType("json")) {
    EXPECT_EQ(path.parent_path(), dir);
    names.push_back(path.filename().string());
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"Z.json", "default02.json", "default10.json", "month02.json", "month10.json"}));
  EXPECT_EQ(fnd::Bundle(dir).pathsForResourcesOfType("txt").size(), 1u);
  EXPECT_TRUE(fnd::Bundle(dir / "nowhere").pathsForResourcesOfType("json").empty());
}

// Hashes are compared as lowercase hex. The last case hashes a non-ASCII character, which is
// hashed as its UTF-8 bytes.
TEST(Digest, KnownVectors) {
  EXPECT_EQ(fnd::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(fnd::md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  EXPECT_EQ(fnd::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(fnd::sha1Hex("中"), "0869071c92c0c11170ac87036bebedb52ea0c993");
}

}  // namespace
