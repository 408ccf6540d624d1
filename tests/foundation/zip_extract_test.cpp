#include "platform/foundation/zip_extract.h"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <optional>

#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "tests/support/test_env.h"
#include "tests/support/zip_fixtures.h"

namespace {

namespace fs = std::filesystem;
using kvtest::ZipEntry;
using kvtest::crcOf;
using kvtest::writeZip;

// Every item under `root` (relative path -> content, "<dir>" or "-> target").
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; it != end; it.increment(ec)) {
    auto rel = it->path().lexically_relative(root).string();
    if (it->is_symlink()) {
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      out[rel] = "<dir>";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return out;
}

class ZipExtractTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    kvtest::TestEnvironment::SetUp();
    // work/ holds the archives and, under it, the destination "packs/pack"; anything an
    // archive manages to write outside "pack" shows up in work/'s tree.
    work_ = scratch("zip");
    dest_ = work_ / "packs" / "pack";
    ASSERT_TRUE(fnd::files::writeAtomically(work_ / "placeholder", ""));
    ASSERT_TRUE(fnd::files::createDirectories(dest_ / "a"));
    ASSERT_TRUE(fnd::files::writeAtomically(dest_ / "keep.txt", "kept"));
    ASSERT_TRUE(fnd::files::writeAtomically(dest_ / "a" / "old.txt", "old"));
  }

  fs::path work_, dest_;
};

TEST_F(ZipExtractTest, ExtractsNestedFoldersMergingIntoTheDestination) {
  const std::string binary("\x00\x01\xff\xfe zip", 8);
  const std::string raw("caf\xe9.txt");  // Latin-1 name without the UTF-8 flag
  auto archive = work_ / "good.zip";
  writeZip(archive, {
                        {"a/", "", ZipEntry::kFolder},
                        {"a/old.txt", "replaced"},
                        {"a/b/c/deep.bin", binary},
                        {"stored.txt", "not compressed", ZipEntry::kFile, true, 0},
                        {"字体/黑体.ttf", "font bytes"},
                        {raw, "raw name", ZipEntry::kFile, false},
                        {"empty/", "", ZipEntry::kFolder},
                        {"./a//b/./note.txt", "tidied"},
                        {"a/link", "b/c/deep.bin", ZipEntry::kLink},
                        {"up", "a/b", ZipEntry::kLink},
                        {"a/b/c/back", "../../old.txt", ZipEntry::kLink},
                    });
  auto first = fnd::extractZip(archive, dest_);
  ASSERT_TRUE(first) << first.error().message;
  const std::map<std::string, std::string> want = {
      {"keep.txt", "kept"},
      {"a", "<dir>"},
      {"a/old.txt", "replaced"},
      {"a/b", "<dir>"},
      {"a/b/c", "<dir>"},
      {"a/b/c/deep.bin", binary},
      {"a/b/c/back", "-> ../../old.txt"},
      {"a/b/note.txt", "tidied"},
      {"a/link", "-> b/c/deep.bin"},
      {"up", "-> a/b"},
      {"stored.txt", "not compressed"},
      {"字体", "<dir>"},
      {"字体/黑体.ttf", "font bytes"},
      {raw, "raw name"},
      {"empty", "<dir>"},
  };
  EXPECT_EQ(tree(dest_), want);
  EXPECT_EQ(*fnd::files::read(dest_ / "a" / "b" / "c" / "back"), "replaced");  // link resolves
  EXPECT_EQ(*fnd::files::list(work_ / "packs"), std::vector<std::string>{"pack"}) << "no staging folder left behind";

  // A second run over the result (same names, links included) replaces them in place.
  ASSERT_TRUE(fnd::extractZip(archive, dest_));
  EXPECT_EQ(tree(dest_), want);

  // A destination that does not exist yet is created with its parents.
  auto fresh = work_ / "new" / "deeper" / "pack";
  ASSERT_TRUE(fnd::extractZip(archive, fresh));
  EXPECT_EQ(*fnd::files::read(fresh / "a" / "b" / "c" / "deep.bin"), binary);
}

TEST_F(ZipExtractTest, HostileArchivesChangeNothing) {
  const ZipEntry good{"a/good.txt", "fine"};
  const struct {
    const char* what;
    std::vector<ZipEntry> entries;
  } cases[] = {
      {"parent segment", {good, {"../evil", "x"}}},
      {"absolute", {good, {"/abs", "x"}}},
      {"absolute folder", {good, {"/tmp/", "", ZipEntry::kFolder}}},
      {"climbs out midway", {good, {"a/../../x", "x"}}},
      {"parent in a folder entry", {good, {"a/../../", "", ZipEntry::kFolder}}},
      {"drive letter", {good, {"C:x", "x"}}},
      {"drive letter path", {good, {"c:/x", "x"}}},
      {"backslashes", {good, {"a\\..\\x", "x"}}},
      {"link out of the folder", {good, {"link", "../../outside", ZipEntry::kLink}}},
      {"nested link out", {good, {"a/b/link", "../../../x", ZipEntry::kLink}}},
      {"absolute link", {good, {"link", "/etc", ZipEntry::kLink}}},
      {"link climbing through a link", {good, {"q", ".", ZipEntry::kLink}, {"p", "q/..", ZipEntry::kLink}}},
      // Each ".." count fits the folder depth, but "x" already points at the top.
      {"link climbing past a link to the top",
       {good, {"d/e/x", "../..", ZipEntry::kLink}, {"d/e/p", "x/../..", ZipEntry::kLink}}},
      {"write through a link", {good, {"l", "a", ZipEntry::kLink}, {"l/x", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto archive = work_ / "hostile.zip";
    fnd::files::remove(archive);
    writeZip(archive, c.entries);
    auto before = tree(work_);

    auto status = fnd::extractZip(archive, dest_);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().domain, "fnd.zip");
    EXPECT_EQ(status.error().code, fnd::kZipUnsafeEntry) << status.error().message;
    EXPECT_EQ(tree(work_), before);
    EXPECT_FALSE(fnd::files::exists(work_ / ".." / "outside"));
    EXPECT_FALSE(fnd::files::exists(work_ / ".." / "x"));
  }
}

TEST_F(ZipExtractTest, ConflictsWithTheDestinationChangeNothing) {
  auto outside = work_ / "outside";
  ASSERT_TRUE(fnd::files::createDirectories(outside));
  fs::create_symlink(outside, dest_ / "planted");
  const struct {
    const char* what;
    std::vector<ZipEntry> entries;
  } cases[] = {
      {"file over a folder", {{"z.txt", "x"}, {"a", "x"}}},
      {"folder over a file", {{"z.txt", "x"}, {"keep.txt/inner", "x"}}},
      {"folder through a planted link", {{"z.txt", "x"}, {"planted/x", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto archive = work_ / "conflict.zip";
    fnd::files::remove(archive);
    writeZip(archive, c.entries);
    auto before = tree(work_);
    auto status = fnd::extractZip(archive, dest_);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, fnd::kZipConflict) << status.error().message;
    EXPECT_EQ(tree(work_), before);
  }
}

TEST_F(ZipExtractTest, DamagedOrMissingArchivesAreClearErrors) {
  auto good = work_ / "good.zip";
  writeZip(good, {{"a/one.txt", std::string(4000, 'x')}, {"two.txt", "second entry"}});
  std::string bytes = *fnd::files::read(good);

  auto truncated = work_ / "truncated.zip";
  ASSERT_TRUE(fnd::files::writeAtomically(truncated, bytes.substr(0, bytes.size() / 2)));
  // Flip bytes inside the first entry's stored data: the entry list still reads fine.
  auto damaged = work_ / "damaged.zip";
  std::string flipped = bytes;
  for (size_t i = 40; i < 60; ++i) flipped[i] = static_cast<char>(~flipped[i]);
  ASSERT_TRUE(fnd::files::writeAtomically(damaged, flipped));
  auto notZip = work_ / "text.zip";
  ASSERT_TRUE(fnd::files::writeAtomically(notZip, "just some text"));

  const struct {
    fs::path archive;
    long code;
  } cases[] = {
      {truncated, fnd::kZipCorrupt},
      {damaged, fnd::kZipCorrupt},
      {notZip, fnd::kZipCorrupt},
      {work_ / "missing.zip", fnd::kZipUnreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive.filename().string());
    auto before = tree(work_);
    auto status = fnd::extractZip(c.archive, dest_);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, c.code) << status.error().message;
    EXPECT_NE(status.error().message, "");
    EXPECT_EQ(tree(work_), before);
  }
}

TEST_F(ZipExtractTest, AnEntryWhoseDataDisagreesWithItsHeaderFailsTheWholeArchive) {
  const ZipEntry good{"a/good.txt", "fine"};
  const std::string data = "font bytes, many of them";
  const uint64_t more = data.size() + 100;
  const struct {
    const char* what;
    ZipEntry bad;
  } cases[] = {
      {"declares more than it holds, damaged",
       {"bad.ttf", data, ZipEntry::kFile, true, Z_DEFLATED, more, crcOf("FONT BYTES, MANY OF THEM")}},
      {"declares more than it holds", {"bad.ttf", data, ZipEntry::kFile, true, Z_DEFLATED, more}},
      {"stored, declares more than it holds", {"bad.ttf", data, ZipEntry::kFile, true, 0, more}},
      {"empty, declares some", {"bad.ttf", "", ZipEntry::kFile, true, Z_DEFLATED, 10, 0}},
      {"declares less than it holds", {"bad.ttf", data, ZipEntry::kFile, true, Z_DEFLATED, 4}},
      {"wrong checksum", {"bad.ttf", data, ZipEntry::kFile, true, Z_DEFLATED, std::nullopt, crcOf(data) ^ 1}},
      {"link target longer than declared", {"a/link", "good.txt", ZipEntry::kLink, true, Z_DEFLATED, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto archive = work_ / "lying.zip";
    fnd::files::remove(archive);
    writeZip(archive, {good, c.bad, {"after.txt", "later entry"}});
    auto before = tree(work_);

    auto status = fnd::extractZip(archive, dest_);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, fnd::kZipCorrupt) << status.error().message;
    EXPECT_NE(status.error().message.find(c.bad.name), std::string::npos) << status.error().message;
    EXPECT_EQ(tree(work_), before);
  }
}

TEST_F(ZipExtractTest, ArchivesOverTheLimitsAreRefusedWholeAndLeaveNothing) {
  const std::string zeros((1 << 20) + 1, '\0');  // deflates to about a kilobyte
  const std::vector<ZipEntry> four = {{"a/", "", ZipEntry::kFolder}, {"a/1", "1"}, {"2", "2"}, {"3", "3"}};
  const struct {
    const char* what;
    std::vector<ZipEntry> entries;
    std::optional<fnd::ZipLimits> limits;  // none: from the settings the app ships
    bool refused;
  } cases[] = {
      {"a header claiming 3 GiB, default limits",
       {{"a/good.txt", "fine"}, {"huge.bin", "x", ZipEntry::kFile, true, Z_DEFLATED, 3ull << 30}},
       std::nullopt,
       true},
      {"more bytes than allowed", {{"zeros", zeros}}, fnd::ZipLimits{.maxTotalBytes = 1 << 20}, true},
      {"exactly the bytes allowed", {{"zeros", zeros}}, fnd::ZipLimits{.maxTotalBytes = zeros.size()}, false},
      {"more entries than allowed", four, fnd::ZipLimits{.maxEntries = 3}, true},
      {"exactly the entries allowed", four, fnd::ZipLimits{.maxEntries = 4}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto archive = work_ / "big.zip";
    fnd::files::remove(archive);
    writeZip(archive, c.entries);
    auto before = tree(work_);

    auto status = c.limits ? fnd::extractZip(archive, dest_, *c.limits) : fnd::extractZip(archive, dest_);
    if (!c.refused) {
      ASSERT_TRUE(status) << status.error().message;
      EXPECT_EQ(*fnd::files::read(dest_ / c.entries.back().name), c.entries.back().data);
      continue;
    }
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, fnd::kZipTooLarge) << status.error().message;
    EXPECT_EQ(tree(work_), before);
  }

  // The settings bound a call that names no limits.
  auto settings = work_ / "settings.json";
  ASSERT_TRUE(fnd::files::writeAtomically(settings, R"({"zip": {"maxEntries": 3, "maxTotalBytes": 100}})"));
  fnd::Environment::setUp({home(), kvtest::bundleDir(), settings});
  EXPECT_EQ(fnd::ZipLimits::fromSettings().maxEntries, 3u);
  EXPECT_EQ(fnd::ZipLimits::fromSettings().maxTotalBytes, 100u);
  auto archive = work_ / "four.zip";
  writeZip(archive, four);
  auto before = tree(work_);
  auto status = fnd::extractZip(archive, dest_);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().code, fnd::kZipTooLarge);
  EXPECT_EQ(tree(work_), before);
}

}  // namespace
