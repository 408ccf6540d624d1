// The tag catalogue against a loopback server: what a load keeps, what it archives, and what a
// failed or odd load falls back to.
#include "tags/TagDataManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "tags/TagInputView.h"
#include "tests/app/tags/tags_test_env.h"

namespace {

namespace fs = std::filesystem;
using kv::TagDataManager;
using kvtest::GroupSpec;

// The tag 102 is given no count.
const std::vector<GroupSpec> kFirst = {{"日用", {{"101", "杯子", 3}, {"102", "雨伞"}}}, {"态度", {{"501", "想要", 9}}}};
const std::vector<GroupSpec> kSecond = {{"厨房", {{"301", "锅具", 1}}}};

class TagDataManagerTest : public kvtest::TagsTestEnvironment {
 protected:
  // Returns an empty string when the file cannot be read, so a missing archive can still be
  // compared against bytes captured earlier.
  static std::string archive() {
    auto bytes = fnd::files::read(TagDataManager::archivePath());
    return bytes ? *bytes : "";
  }
  // A group without a name shows up as "".
  static std::vector<std::string> groupNames(const std::shared_ptr<kv::TagDataModel>& catalogue) {
    std::vector<std::string> names;
    for (const auto& g : catalogue->pictureTagsGroup) names.push_back(g->groupName.value_or(""));
    return names;
  }
};

TEST_F(TagDataManagerTest, ASuccessReplacesTheArchiveAndLaterFailuresKeepTheCatalogue) {
  EXPECT_EQ(TagDataManager::archivePath(), fnd::Sandbox::caches() / "tagDataCache");
  serveCatalogue(kvtest::catalogueData(kFirst));
  auto first = load();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(groupNames(first), (std::vector<std::string>{"日用", "态度"}));
  EXPECT_EQ(first->pictureTagsGroup[0]->tags[0]->count, 3);
  ASSERT_NE(TagDataManager::readArchive(), nullptr);
  EXPECT_EQ(*TagDataManager::readArchive(), *first);
  // Only what the client signs every request with: no sign-in parameters of its own.
  const auto request = server.requests("/api/tag_list").back();
  std::set<std::string> keys;
  for (const auto& [key, value] : request.params) keys.insert(key);
  EXPECT_EQ(keys, (std::set<std::string>{"appid", "version", "sign"}));

  serveCatalogue(kvtest::catalogueData(kSecond));
  auto second = load();
  EXPECT_EQ(groupNames(second), (std::vector<std::string>{"厨房"}));
  EXPECT_EQ(*TagDataManager::readArchive(), *second);
  const std::string archived = archive();

  // A refused load hands back the catalogue already held (the second one) and leaves the archive
  // bytes untouched.
  refuseCatalogue();
  EXPECT_EQ(*load(), *second);
  EXPECT_EQ(archive(), archived);

  // The next launch falls back on the newest archive.
  restart();
  EXPECT_EQ(manager()->tagDataModel(), nullptr);
  EXPECT_EQ(*load(), *second);

  // Without an archive a failure still keeps the catalogue held.
  fs::remove(TagDataManager::archivePath());
  EXPECT_EQ(*load(), *second);
  // The five loads made above (first, second, refused, after restart, without archive) each send
  // exactly one request.
  EXPECT_EQ(server.requests("/api/tag_list").size(), 5u);  // one request a load
}

TEST_F(TagDataManagerTest, DataThatIsNoCatalogueReadsTheArchiveAndLeavesItAsItWas) {
  serveCatalogue(kvtest::catalogueData(kFirst));
  auto first = load();
  ASSERT_NE(first, nullptr);
  // The archive's write time is moved back by a day, so any rewrite during the loop below would
  // show up as a changed time.
  const auto written = fs::last_write_time(TagDataManager::archivePath()) - std::chrono::hours(24);
  fs::last_write_time(TagDataManager::archivePath(), written);
  const std::string archived = archive();

  const fnd::Value notCatalogues[] = {
      "维护中", fnd::Value::array({1, 2}), 42, fnd::Value::object(), {{"picture_tags", fnd::Value::array()}}};
  for (const fnd::Value& data : notCatalogues) {
    SCOPED_TRACE(data.dump());
    restart();  // nothing held, so what the load leaves is the archive's
    serveCatalogue(data);
    auto held = load();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(*held, *first);
    EXPECT_EQ(archive(), archived);
    EXPECT_EQ(fs::last_write_time(TagDataManager::archivePath()), written);
  }
}

TEST_F(TagDataManagerTest, AnArchiveThatDoesNotReadIsNoCatalogue) {
  kv::TagModel notACatalogue;
  notACatalogue.tid = "101";
  // A well-formed archive of a TagModel rather than a catalogue.
  const fnd::Data otherClass = kv::archivedData(notACatalogue);
  serveCatalogue(kvtest::catalogueData(kFirst));
  ASSERT_NE(load(), nullptr);
  const std::string whole = archive();
  // Empty bytes, plain text, the first half of a real archive, and an archive of another class;
  // readArchive must reject each one.
  const std::string cases[] = {"", "not an archive at all", whole.substr(0, whole.size() / 2),
                               std::string(otherClass.begin(), otherClass.end())};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    restart();
    // The archive is overwritten and the network refused, so the load has nothing to fall back on
    // except these bytes.
    std::ofstream(TagDataManager::archivePath(), std::ios::binary | std::ios::trunc) << bytes;
    refuseCatalogue();
    EXPECT_EQ(TagDataManager::readArchive(), nullptr);
    EXPECT_EQ(load(), nullptr);
  }
}

TEST_F(TagDataManagerTest, AFirstLaunchWithoutNetworkHasNoCatalogueAndTheOverlayStillCloses) {
  useSiteRoot(1);  // nothing listens there
  showWindow();
  EXPECT_EQ(load(), nullptr);
  EXPECT_FALSE(fs::exists(TagDataManager::archivePath()));

  // With no catalogue the overlay opens with no group segments and an empty board.
  auto overlay = kv::TagInputView::create({});
  overlay->showInView(*window);
  loop.runFor(0.5);
  EXPECT_EQ(overlay->segmentedControl()->numberOfSegments(), 0u);
  EXPECT_TRUE(overlay->tagBoardView()->tagsArray().empty());
  EXPECT_TRUE(kvtest::boardButtons(*overlay->tagBoardView()).empty());

  int sends = 0;
  // Even with nothing to choose, sending still calls the block, with an empty id string and an
  // empty list.
  overlay->setSendTagActionBlock([&](const std::string& ids, const kv::ModelList<kv::TagModel>& tags) {
    ++sends;
    EXPECT_EQ(ids, "");
    EXPECT_TRUE(tags.empty());
  });
  tapView(*overlay->sendButton());
  EXPECT_EQ(sends, 1);
  loop.runFor(0.4);
  EXPECT_EQ(overlay->superview(), nullptr);
}

}  // namespace
