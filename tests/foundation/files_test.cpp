/*
 * Runs fnd::files against real folders under the test's scratch home. It covers creating folders,
 * atomic and owner-only writes, sorted listing, removal, moves that replace whatever sits at the
 * destination (also across file systems), and the backup-exclusion mark, which is kept either as
 * an extended attribute or as a side file in home. Failing calls return an error that carries an
 * errno code and a message naming the path. Setup writes go through std streams rather than the
 * code under test, and TearDown switches the simulated lack of extended attributes back off so no
 * later test inherits it.
 */
#include "platform/foundation/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "platform/foundation/sandbox.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class FilesTest : public kvtest::TestEnvironment {
 protected:
  void TearDown() override {
    fnd::files::testing::simulateNoExtendedAttributes(false);
    kvtest::TestEnvironment::TearDown();
  }

  static void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string contentOf(const fs::path& path) {
    auto r = fnd::files::read(path);
    // An error becomes "<message>", so a single string comparison also shows why a read failed.
    return r ? *r : "<" + r.error().message + ">";
  }
};

TEST_F(FilesTest, FoldersAndFilesRoundTrip) {
  namespace files = fnd::files;
  auto dir = scratch("f") / "x" / "y";
  ASSERT_TRUE(files::createDirectories(dir));
  EXPECT_TRUE(files::createDirectories(dir));  // already there
  // The length is given explicitly because the embedded NUL would otherwise end the string; the
  // NUL and the 0xff byte check that writes are binary.
  const std::string binary("a\0b\xff", 4);
  for (const char* name : {"b", "a", "Z", ".hidden", "中文"}) {
    ASSERT_TRUE(files::writeAtomically(dir / name, binary));
  }
  ASSERT_TRUE(files::createDirectories(dir / "sub" / "deeper"));

  EXPECT_TRUE(files::exists(dir / "a"));
  EXPECT_TRUE(files::isDirectory(dir / "sub"));
  EXPECT_FALSE(files::isDirectory(dir / "a"));
  auto names = files::list(dir);
  ASSERT_TRUE(names);
  // Names are sorted bytewise, so ".hidden" comes before "Z", lowercase follows, and the multibyte
  // UTF-8 name comes last; no "." or ".." entries appear.
  EXPECT_EQ(*names, (Names{".hidden", "Z", "a", "b", "sub", "中文"}));
  EXPECT_EQ(contentOf(dir / "中文"), binary);

  fs::create_symlink(dir / "sub", dir / "link");
  EXPECT_TRUE(files::remove(dir / "link"));
  EXPECT_TRUE(files::exists(dir / "sub" / "deeper"));  // the link went, not its target
  // The folder still holds "deeper", so remove also deletes a folder that is not empty.
  EXPECT_TRUE(files::remove(dir / "sub"));
  EXPECT_FALSE(files::exists(dir / "sub"));
  // Removing a path that does not exist counts as success.
  EXPECT_TRUE(files::remove(dir / "never-there"));
}

TEST_F(FilesTest, FailuresNameThePathAndCause) {
  namespace files = fnd::files;
  auto dir = scratch("err");
  put(dir / "file", "x");

  auto missing = files::read(dir / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ENOENT);
  EXPECT_NE(missing.error().message.find((dir / "missing").string()), std::string::npos);
  // Reading a folder fails with EISDIR.
  EXPECT_EQ(files::read(dir).error().code, EISDIR);

  EXPECT_FALSE(files::list(dir / "file"));
  EXPECT_FALSE(files::list(dir / "missing"));
  EXPECT_FALSE(files::createDirectories(dir / "file"));
  // Creating folders fails both at a file and below one, and the file is left untouched.
  EXPECT_FALSE(files::createDirectories(dir / "file" / "below"));
  EXPECT_EQ(contentOf(dir / "file"), "x");
}

TEST_F(FilesTest, AtomicWriteReplacesKeepsModeAndLeavesNoDebris) {
  namespace files = fnd::files;
  auto dir = scratch("w");
  put(dir / "secret", "old");
  ::chmod((dir / "secret").c_str(), 0600);
  ASSERT_TRUE(files::writeAtomically(dir / "secret", "new"));
  EXPECT_EQ(contentOf(dir / "secret"), "new");
  // Replacing a file keeps its earlier 0600 mode instead of taking the default one.
  EXPECT_EQ(fs::status(dir / "secret").permissions() & fs::perms::all, fs::perms(0600));

  ASSERT_TRUE(files::writeAtomically(dir / "fresh", ""));
  EXPECT_EQ(contentOf(dir / "fresh"), "");
  // A new file gets 0666 minus the process creation mask, as open would give it.
  EXPECT_EQ(fs::status(dir / "fresh").permissions() & fs::perms::all, fs::perms(0666 & ~files::creationMask()));

  // A folder in the way and a missing parent fail without leaving a temporary file.
  fs::create_directories(dir / "folder" / "inner");
  EXPECT_FALSE(files::writeAtomically(dir / "folder", "x"));
  EXPECT_TRUE(fs::is_directory(dir / "folder" / "inner"));
  EXPECT_FALSE(files::writeAtomically(dir / "nowhere" / "f", "x"));
  // Only the three real entries are listed, so neither failed write left a temporary file behind.
  EXPECT_EQ(*files::list(dir), (Names{"folder", "fresh", "secret"}));
}

TEST_F(FilesTest, PrivateWritesAndFoldersAreOwnerOnly) {
  namespace files = fnd::files;
  auto dir = scratch("private");
  put(dir / "open", "old");
  ::chmod((dir / "open").c_str(), 0644);
  ASSERT_TRUE(files::writePrivately(dir / "open", "token"));
  EXPECT_EQ(contentOf(dir / "open"), "token");
  // An existing 0644 file is narrowed to 0600 when it is rewritten privately.
  EXPECT_EQ(fs::status(dir / "open").permissions() & fs::perms::all, fs::perms(0600));
  ASSERT_TRUE(files::writePrivately(dir / "new", "x"));
  EXPECT_EQ(fs::status(dir / "new").permissions() & fs::perms::all, fs::perms(0600));

  // A new nested folder, and an existing open one tightened.
  ASSERT_TRUE(files::createPrivateDirectory(dir / "a" / "b"));
  EXPECT_EQ(fs::status(dir / "a" / "b").permissions() & fs::perms::all, fs::perms(0700));
  fs::create_directories(dir / "shared");
  ::chmod((dir / "shared").c_str(), 0755);
  ASSERT_TRUE(files::createPrivateDirectory(dir / "shared"));
  EXPECT_EQ(fs::status(dir / "shared").permissions() & fs::perms::all, fs::perms(0700));
  // A file at the path makes the call fail instead of being replaced.
  EXPECT_FALSE(files::createPrivateDirectory(dir / "open"));
}

TEST_F(FilesTest, MoveReplacesWhateverIsInTheWay) {
  namespace files = fnd::files;
  enum Kind { kNone, kFile, kFolder };
  const struct {
    Kind from, to;
  } cases[] = {{kFile, kNone},   {kFile, kFile},   {kFile, kFolder},
               {kFolder, kNone}, {kFolder, kFile}, {kFolder, kFolder}};
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own scratch folder so leftovers from one case cannot hide those of
    // another.
    auto dir = scratch("m" + std::to_string(n++));
    auto make = [&](const fs::path& p, Kind kind, const std::string& text) {
      if (kind == kFile) put(p, text);
      if (kind == kFolder) put(p / "inside", text);
    };
    make(dir / "from", c.from, "new");
    make(dir / "to", c.to, "old");
    // An extra file in a folder destination must disappear: the destination is replaced, not
    // merged into.
    if (c.to == kFolder) put(dir / "to" / "other", "old");

    ASSERT_TRUE(files::move(dir / "from", dir / "to")) << c.from << "->" << c.to;
    EXPECT_EQ(contentOf(c.from == kFile ? dir / "to" : dir / "to" / "inside"), "new");
    EXPECT_FALSE(files::exists(dir / "to" / "other"));
    EXPECT_EQ(*files::list(dir), Names{"to"}) << "source and set-aside copies are gone";
  }

  auto dir = scratch("mfail");
  put(dir / "to" / "kept", "old");
  EXPECT_EQ(files::move(dir / "missing", dir / "to").error().code, ENOENT);
  EXPECT_FALSE(files::move(dir / "to", dir / "no" / "parent"));
  // A move that fails leaves the source's contents as they were.
  EXPECT_EQ(contentOf(dir / "to" / "kept"), "old");
}

TEST_F(FilesTest, MoveAcrossFileSystemsCopiesThenRemoves) {
  namespace files = fnd::files;
  fs::path other = "/dev/shm";
  struct stat a {
  }, b{};
  // The test is skipped unless /dev/shm exists on a different device from home, because only then
  // can a plain rename not cross between them.
  if (::stat(other.c_str(), &a) != 0 || ::stat(home().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    GTEST_SKIP() << "no second file system at " << other;
  }
  auto src = other / ("kavelin-move-" + home().filename().string());
  put(src / "nested" / "f", "payload");
  fs::create_symlink("nested/f", src / "link");
  auto dest = scratch("x") / "pack";
  put(dest / "stale", "old");

  ASSERT_TRUE(files::move(src, dest));
  EXPECT_FALSE(files::exists(src));
  EXPECT_EQ(contentOf(dest / "nested" / "f"), "payload");
  // A relative symlink is copied as a link with its target text unchanged, not followed.
  EXPECT_EQ(fs::read_symlink(dest / "link"), "nested/f");
  EXPECT_FALSE(files::exists(dest / "stale"));
  // No staging or set-aside copy is left beside the destination.
  EXPECT_EQ(*files::list(dest.parent_path()), Names{"pack"});
}

TEST_F(FilesTest, BackupMarkSetClearAndReadInBothForms) {
  namespace files = fnd::files;
  for (bool sideFile : {false, true}) {
    SCOPED_TRACE(sideFile ? "side file" : "extended attribute");
    // When set to true, this simulates a file system without extended attributes, so the mark
    // falls back to a ".Documents.skip-backup" file in home.
    files::testing::simulateNoExtendedAttributes(sideFile);
    auto docs = fnd::Sandbox::documents();
    put(docs / "keep.txt", "x");
    // The folder is named with a trailing separator, as a folder URL's path is.
    auto asFolder = fs::path(docs.string() + "/");

    EXPECT_FALSE(*files::isExcludedFromBackup(docs));
    ASSERT_TRUE(files::setExcludedFromBackup(asFolder, true));
    EXPECT_TRUE(*files::isExcludedFromBackup(docs));
    EXPECT_FALSE(*files::isExcludedFromBackup(docs / "keep.txt"));
    EXPECT_EQ(files::exists(home() / ".Documents.skip-backup"), sideFile);
    // Either form of the mark leaves the marked folder's contents unchanged.
    EXPECT_EQ(*files::list(docs), Names{"keep.txt"}) << "the mark adds nothing inside";

    ASSERT_TRUE(files::setExcludedFromBackup(docs, false));
    EXPECT_FALSE(*files::isExcludedFromBackup(docs));
    EXPECT_FALSE(files::exists(home() / ".Documents.skip-backup"));

    auto missing = files::setExcludedFromBackup(home() / "gone", true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_NE(missing.error().message.find("gone"), std::string::npos);
    // For a missing path, the query returns an error rather than false.
    EXPECT_FALSE(files::isExcludedFromBackup(home() / "gone"));
  }
}

}  // namespace
