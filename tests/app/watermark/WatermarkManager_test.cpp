// The template store: the launch build from the bundle, stored packs and the recent list;
// installing the tool's sample packs and hostile archives; removal; the recent list; and the
// rulings on pack ids and titles. On the virtual clock, with real zip archives and files.
#include "watermark/WatermarkManager.h"

#include <fstream>
#include <map>
#include <set>

#include "platform/foundation/date.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/core/window.h"
#include "tests/app/watermark/watermark_test_env.h"
#include "tests/support/test_env.h"
#include "tests/support/zip_fixtures.h"
#include "watermark/WatermarkImage.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;
using kv::WatermarkManager;
using Names = std::vector<std::string>;

// Titles double as category names and as keys of the stored-packs dictionary, so tests compare
// them straight against categoryNames() and storedPacks().
constexpr char kJournalPack[] = "手账时光";  // pack 101 of the sample packs
constexpr char kPoemsPack[] = "竖排诗笺";    // pack 102, vertical texts

// An id such as "101" maps to 101.zip in the packs folder fixed at build time; nothing checks that
// the file exists, so a missing archive shows only in install's answer.
fs::path samplePack(const std::string& id) { return fs::path(KV_DEVSERVER_PACKS_DIR) / (id + ".zip"); }

// Everything under `root`, as relative paths.
std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> out;
  std::error_code ec;
  // Errors end the walk without a trace: a missing root gives an empty set, so two trees of a
  // folder that does not exist always compare equal.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    out.insert(it->path().lexically_relative(root).string());
  return out;
}

// The window is made key so that alerts the store raises can be found through visibleAlert.
class WatermarkManagerTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
  }

  // Every helper goes through this one shared instance, so installs, removals and uses within a
  // test all act on the same model.
  static std::shared_ptr<WatermarkManager> store() { return WatermarkManager::sharedManager(); }
  static fnd::RunLoop& loop() { return fnd::RunLoop::main(); }

  // Starts the launch build and runs it to its end.
  std::shared_ptr<kv::WatermarkModel> launch() {
    store()->setupDefaultWatermarkModel();
    // The build runs in the background: the model is still empty right after the call and appears
    // only once the main run loop has drained.
    EXPECT_FALSE(store()->watermarkModel()) << "built in the background";
    loop().runUntilIdle();
    return store()->watermarkModel();
  }

  // A new launch of the app on the same home.
  std::shared_ptr<kv::WatermarkModel> relaunch() {
    // Resetting the environment on the same home, then launching, makes the store read back
    // whatever earlier steps left in Documents, the preferences and the recent file.
    fnd::Environment::setUp({home(), kvtest::bundleDir(), {}});
    return launch();
  }

  static Names categoryNames() {
    Names names;
    // Unnamed categories show as "(none)" so a missing name still takes its slot in the compared
    // order; without a model the list is empty.
    if (auto model = store()->watermarkModel())
      for (const auto& c : model->category) names.push_back(c->name.value_or("(none)"));
    return names;
  }

  static std::shared_ptr<kv::MarkCategory> category(const std::string& name) {
    // The first category with that name wins, and null comes back when none matches, so callers
    // that index the result rely on the name being present.
    if (auto model = store()->watermarkModel())
      for (const auto& c : model->category)
        if (c->name == name) return c;
    return nullptr;
  }

  static Names templateNames(const std::string& categoryName) {
    Names names;
    if (auto c = category(categoryName))
      for (const auto& t : c->configs) names.push_back(t->name.value_or("(none)"));
    return names;
  }

  // Installs and runs the unzip to its end; the completion's answer, none if it was not called.
  std::optional<bool> install(const fs::path& archive, const std::string& id, const std::string& title) {
    std::optional<bool> answer;
    // answer stays empty if the completion never runs, which lets tests tell "not called" apart
    // from a false answer; calls catches a second run once the loop drains.
    int calls = 0;
    store()->updateWatermarkWithFilePath(archive, id, title, [&](bool ok) {
      EXPECT_TRUE(fnd::RunLoop::isMainThread());
      answer = ok;
      ++calls;
    });
    loop().runUntilIdle();
    EXPECT_LE(calls, 1) << "the completion runs once";
    return answer;
  }

  void remove(const std::string& id, const std::string& title) {
    // The library model carries only id and title, so tests can vary the two apart to show that a
    // pack goes only when both belong to it.
    auto pack = std::make_shared<kv::WatermarkLibraryModel>();
    pack->objectId = id;
    pack->title = title;
    store()->removeWatermark(pack);
  }

  // Uses template `index` of category `name` in a published photo.
  void useTemplate(const std::string& name, size_t index) {
    // configs.at throws on a bad index and category() returns null for an unknown name, so both
    // must exist; setting the current info and then saving is how a use reaches the recent list.
    store()->setCurrentWatermarkInfo(category(name)->configs.at(index));
    store()->saveRecentWatermark();
  }

  static Value storedPacks() {
    // A null Value while nothing has been stored, otherwise an object keyed by pack title whose
    // values are arrays of template objects.
    return fnd::UserDefaults::standard()->objectForKey(WatermarkManager::kExistDownloadDataKey);
  }

  fs::path zipOf(const std::string& name, const std::vector<kvtest::ZipEntry>& entries) {
    // Entries are written as given, folder entries and climbing paths such as "../escape.json"
    // included, so hostile layouts can be built.
    const fs::path file = scratch("zips") / name;
    kvtest::writeZip(file, entries);
    return file;
  }

  // The alert on screen, or null.
  std::shared_ptr<ui::AlertView> visibleAlert() const { return kvtest::visibleAlert(window); }

  // Holds the key window for the whole test, so alerts can be looked up on it.
  std::shared_ptr<ui::Window> window;
};

// A minimal template, enough for a pack entry to parse: a name and one text item.
const std::string kTemplate = R"({"name": "probe", "text": [{"default_text": "好物", "font_size": 14}]})";

TEST_F(WatermarkManagerTest, LaunchBuildsTheDefaultCategoryForTheMonthAndTheClassicOne) {
  // told counts model notifications; onMain stays true only if every one arrives on the main
  // thread with a non-null model.
  int told = 0;
  bool onMain = true;
  auto token = store()->observeWatermarkModel([&](const auto& model, const auto&) {
    ++told;
    onMain = onMain && fnd::RunLoop::isMainThread() && model;
  });
  launch();
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(categoryNames(), (Names{"默认", "经典"})) << "no recent list, no packs";
  // 12 December: the three everyday templates and December's (listing entry 14).
  EXPECT_EQ(templateNames("默认"), (Names{"default01", "default02", "default03", "month12"}));
  // Every default template points at the bundle's default folder, not at a file, so its images
  // resolve inside that folder.
  const auto defaultFolder = (kvtest::bundleDir() / "watermark_default.bundle").string();
  for (const auto& t : category("默认")->configs) EXPECT_EQ(t->filePath, defaultFolder);
  const auto classic = templateNames("经典");
  // Sorted names stand for listing order here, since the classic names share a prefix and a
  // zero-padded number, e.g. classic01 before classic02.
  EXPECT_GE(classic.size(), 6u);
  EXPECT_TRUE(std::is_sorted(classic.begin(), classic.end())) << "in listing order";
  EXPECT_EQ(category("经典")->configs[0]->filePath, (kvtest::bundleDir() / "watermark_classic.bundle").string());

  // In March the month's template is listing entry 5.
  const double march = fnd::DateFormatter("yyyy-MM-dd HH:mm").date("2027-03-15 12:00")->timeIntervalSince1970();
  fnd::Date::setNowSource([march] { return march; });
  relaunch();
  EXPECT_EQ(templateNames("默认"), (Names{"default01", "default02", "default03", "month03"}));
}

TEST_F(WatermarkManagerTest, StoredPacksAndTheRecentListComeFirstWithTheirFoldersMovedToTheCurrentHome) {
  const std::string oldDocuments = "/var/mobile/Containers/Data/Application/OLD-UUID/Documents";
  auto stored = Value::object();
  // A folder from an older home is moved onto the current Documents only when it sits under
  // Documents/watermark; other paths, and entries without a path, are kept as they are.
  stored["旅行印章"] = Value::array({{{"name", "stamp01"}, {"filePath", oldDocuments + "/watermark/12"}}});
  stored["咖啡小票"] = Value::array(
      {{{"name", "receipt01"}, {"filePath", "/elsewhere/packs/13"}}, {{"name", "receipt02"}}});
  fnd::UserDefaults::standard()->setObject(WatermarkManager::kExistDownloadDataKey, stored);

  // The recent list of an older installation: a bundled template and a pack's, under a home
  // whose own path holds "Documents" too.
  kv::ModelList<kv::WatermarkInfoModel> recent;
  // The last home itself contains a Documents segment, so the move has to key on the final
  // Documents/watermark part and not on the first Documents in the path.
  for (auto [name, folder] : std::vector<std::pair<const char*, std::string>>{
           {"month07", "/old/App.app/watermark_default.bundle"},
           {"classic03", "/old/App.app/watermark_classic.bundle"},
           {"stamp01", "/Users/me/Documents/sim/Documents/watermark/12"}}) {
    auto info = std::make_shared<kv::WatermarkInfoModel>();
    info->name = name;
    info->filePath = folder;
    recent.push_back(info);
  }
  // Written with the same archiver the store reads, and atomically, so launch sees a whole file.
  const fnd::Data bytes = kv::archivedListData({recent.begin(), recent.end()});
  ASSERT_TRUE(
      fnd::files::writeAtomically(WatermarkManager::recentFile(), std::string(bytes.begin(), bytes.end())).ok());

  launch();
  // Packs in the stored dictionary's key order (byte-wise), between the recent list and "默认".
  EXPECT_EQ(categoryNames(), (Names{"最近使用", "咖啡小票", "旅行印章", "默认", "经典"}));
  const auto documents = fnd::Sandbox::documents();
  EXPECT_EQ(category("旅行印章")->configs[0]->filePath, (documents / "watermark" / "12").string());
  EXPECT_EQ(category("咖啡小票")->configs[0]->filePath, "/elsewhere/packs/13") << "not under a Documents/watermark";
  // receipt02 had no filePath in the stored object and still has none.
  EXPECT_FALSE(category("咖啡小票")->configs[1]->filePath);
  const auto& recents = category("最近使用")->configs;
  ASSERT_EQ(recents.size(), 3u);
  // Bundled entries are recognised by their bundle folder name and pointed at the current bundle
  // directory, whatever app path they held before.
  EXPECT_EQ(recents[0]->filePath, (kvtest::bundleDir() / "watermark_default.bundle").string());
  EXPECT_EQ(recents[1]->filePath, (kvtest::bundleDir() / "watermark_classic.bundle").string());
  EXPECT_EQ(recents[2]->filePath, (documents / "watermark" / "12").string());

  // A recent file that does not read back gives no recent category.
  ASSERT_TRUE(fnd::files::writeAtomically(WatermarkManager::recentFile(), "not an archive").ok());
  relaunch();
  // Only the recent category drops out; the stored packs still load in their order.
  EXPECT_EQ(categoryNames(), (Names{"咖啡小票", "旅行印章", "默认", "经典"}));
}

TEST_F(WatermarkManagerTest, SamplePacksInstallBehindTheRecentListAndStayAcrossLaunches) {
  launch();
  // Using a template first puts the recent category in place, so each install can be checked to
  // land just after it, pushing older packs down.
  useTemplate("默认", 1);
  ASSERT_EQ(categoryNames(), (Names{"最近使用", "默认", "经典"}));

  EXPECT_EQ(install(samplePack("101"), "101", kJournalPack), true);
  EXPECT_EQ(categoryNames(), (Names{"最近使用", kJournalPack, "默认", "经典"}));
  EXPECT_EQ(install(samplePack("102"), "102", kPoemsPack), true);
  EXPECT_EQ(categoryNames(), (Names{"最近使用", kPoemsPack, kJournalPack, "默认", "经典"}));
  EXPECT_FALSE(visibleAlert());

  const fs::path folder = WatermarkManager::packsFolder() / "101";
  EXPECT_TRUE(WatermarkManager::existWithId("101"));
  EXPECT_EQ(templateNames(kJournalPack), (Names{"journal01", "journal02", "journal03"}));
  for (const auto& t : category(kJournalPack)->configs) {
    EXPECT_EQ(t->filePath, folder.string());
    // Each preview and image name must resolve inside the pack folder given by filePath; the
    // message prints the name that failed.
    EXPECT_TRUE(kv::watermarkImageNamed(*t, t->preview_img)) << *t->preview_img;
    for (const auto& image : t->img) EXPECT_TRUE(kv::watermarkImageNamed(*t, image->file_name)) << *image->file_name;
  }
  bool vertical = false;
  // At least one text of the second pack must read as vertical.
  for (const auto& t : category(kPoemsPack)->configs)
    for (const auto& text : t->text) vertical = vertical || text->isVertical();
  EXPECT_TRUE(vertical);

  // Stored as the files' own objects with their folder.
  const Value stored = storedPacks();
  ASSERT_TRUE(stored.is_object());
  ASSERT_EQ(stored[kJournalPack].size(), 3u);
  EXPECT_EQ(stored[kJournalPack][0]["filePath"], folder.string());
  EXPECT_EQ(stored[kJournalPack][0]["name"], "journal01");
  EXPECT_FALSE(stored[kJournalPack][0].contains("text_align")) << "not the mapped form";

  // The next launch lists them again, packs in the stored titles' byte-wise order.
  relaunch();
  // Relaunch orders by title bytes instead of install time: 101's title sorts before 102's, while
  // installing had put the newer 102 first.
  EXPECT_EQ(categoryNames(), (Names{"最近使用", kJournalPack, kPoemsPack, "默认", "经典"}));
  EXPECT_EQ(templateNames(kJournalPack), (Names{"journal01", "journal02", "journal03"}));
}

TEST_F(WatermarkManagerTest, PacksAreFoundAgainFromTheirFoldersWhenThePreferencesWereDamaged) {
  launch();
  ASSERT_EQ(install(samplePack("101"), "101", kJournalPack), true);
  ASSERT_EQ(install(samplePack("102"), "102", kPoemsPack), true);
  // A pack installed before its title was kept in its folder is listed under its id.
  ASSERT_TRUE(fnd::files::remove(WatermarkManager::packsFolder() / "102" / ".title").ok());
  // The preferences path is taken before the reset so the file can be overwritten with bytes that
  // do not parse; the next launch then has no stored packs and must scan the packs folder.
  const fs::path prefs = fnd::UserDefaults::standard()->path();

  fnd::Environment::setUp({home(), kvtest::bundleDir(), {}});
  std::ofstream(prefs, std::ios::binary | std::ios::trunc) << "\xff\x00 not the preferences";
  launch();
  // Found from its folder without a .title file, the second pack is named "102", which sorts ahead
  // byte-wise because an ASCII digit is below any UTF-8 lead byte of the title.
  EXPECT_EQ(categoryNames(), (Names{"102", kJournalPack, "默认", "经典"}));
  EXPECT_EQ(templateNames(kJournalPack), (Names{"journal01", "journal02", "journal03"}));
  EXPECT_EQ(category(kJournalPack)->configs.at(0)->filePath, (WatermarkManager::packsFolder() / "101").string());
  EXPECT_EQ(storedPacks()[kJournalPack].size(), 3u) << "listed again in the preferences";

  // From then on the preferences list them, and they can be removed as before.
  relaunch();
  EXPECT_EQ(categoryNames(), (Names{"102", kJournalPack, "默认", "经典"}));
  // A pack found again by scanning is removed by id and title like any other.
  remove("101", kJournalPack);
  EXPECT_EQ(categoryNames(), (Names{"102", "默认", "经典"}));
  EXPECT_FALSE(WatermarkManager::existWithId("101"));
}

TEST_F(WatermarkManagerTest, AnArchiveThatDoesNotUnzipAnswersNoWithTheAlertAndStoresNothing) {
  launch();
  const auto before = categoryNames();
  std::string real = *fnd::files::read(samplePack("101"));
  // Three kinds of failure: a truncated copy of a real archive, bytes that are no zip at all, and
  // an archive with one entry whose path climbs out of the target folder.
  const fs::path truncated = scratch("zips") / "truncated.zip", garbage = scratch("zips") / "garbage.zip";
  std::ofstream(truncated, std::ios::binary) << real.substr(0, real.size() / 2);
  std::ofstream(garbage, std::ios::binary) << "this is not a zip archive";
  const fs::path escaping = zipOf("escape.zip", {{"ok.json", kTemplate}, {"../escape.json", kTemplate}});

  // Each case must answer false with the one-button alert and leave no folder and null
  // preferences; the alert is dismissed and the loop run briefly so the next case starts with none
  // on screen.
  for (const auto& archive : {truncated, garbage, escaping}) {
    EXPECT_EQ(install(archive, "66", "坏包"), false) << archive;
    auto alert = visibleAlert();
    ASSERT_TRUE(alert) << archive;
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "下载的水印文件解压出错，请重新下载");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    alert->clickButtonAtIndex(0);
    loop().runFor(1);

    EXPECT_FALSE(WatermarkManager::existWithId("66"));
    EXPECT_EQ(categoryNames(), before);
    EXPECT_TRUE(storedPacks().is_null());
  }
  // Followed literally, packsFolder/66/../escape.json would land as watermark/escape.json under
  // Documents.
  EXPECT_EQ(tree(fnd::Sandbox::documents()).count("watermark/escape.json"), 0u) << "nothing left the folder";

  // A missing archive: NO, without an alert.
  EXPECT_EQ(install(scratch("zips") / "gone.zip", "67", "不在"), false);
  EXPECT_FALSE(visibleAlert());
}

TEST_F(WatermarkManagerTest, TemplatesOnlyInASubfolderGiveACategoryWithoutTemplates) {
  launch();
  // Both templates sit under pack/ and the top level holds only a text file, so the install
  // succeeds with an empty category that is stored as an empty array.
  const auto archive = zipOf("nested.zip", {{"pack/", "", kvtest::ZipEntry::kFolder},
                                            {"pack/a.json", kTemplate},
                                            {"pack/b.JSON", kTemplate},
                                            {"readme.txt", "hi"}});
  EXPECT_EQ(install(archive, "70", "嵌套"), true);
  EXPECT_EQ(categoryNames(), (Names{"嵌套", "默认", "经典"}));
  EXPECT_TRUE(category("嵌套")->configs.empty());
  EXPECT_EQ(storedPacks()["嵌套"], Value::array());
}

TEST_F(WatermarkManagerTest, ATitleTakenByAnotherCategoryIsRefusedWithAnAlertAndNothingIsWritten) {
  launch();
  // Using a classic template first creates the recent category, so its title is among the taken
  // ones too.
  useTemplate("经典", 0);
  ASSERT_EQ(install(samplePack("101"), "101", kJournalPack), true);
  const auto categories = categoryNames();
  const Value stored = storedPacks();
  const auto documents = tree(fnd::Sandbox::documents());

  // The empty title and each existing title, built-in, recent or pack, is refused; every attempt
  // must leave categories, preferences and the documents tree as captured before the loop.
  for (const std::string title : {"", "默认", "经典", "最近使用", kJournalPack}) {
    SCOPED_TRACE(title);
    EXPECT_EQ(install(samplePack("103"), "103", title), false);
    EXPECT_FALSE(WatermarkManager::existWithId("103"));
    EXPECT_EQ(categoryNames(), categories);
    EXPECT_EQ(storedPacks(), stored);
    EXPECT_EQ(tree(fnd::Sandbox::documents()), documents);
    auto alert = visibleAlert();
    ASSERT_TRUE(alert) << "the user is told why the pack did not install";
    EXPECT_EQ(alert->title(), "提示");
    // An empty title has its own message; otherwise the message quotes the title that clashes.
    EXPECT_EQ(alert->message(), title.empty() ? std::string("这个水印没有名称，无法添加")
                                              : "已有名为「" + title + "」的水印分类，这个水印无法添加");
    alert->clickButtonAtIndex(0);
    loop().runFor(1);
  }
}

TEST_F(WatermarkManagerTest, TwoInstallsUnderwayAtOnce) {
  launch();
  std::map<std::string, bool> answers;
  // record returns a completion that files its answer under a label; answers is captured by
  // reference and outlives the loop run.
  auto record = [&](const std::string& what) { return [&answers, what](bool ok) { answers[what] = ok; }; };
  // Two packs wanting one title: whichever is unzipped second finds it taken and leaves no
  // folder. The same pack twice: the second is refused at once and unzips nothing.
  store()->updateWatermarkWithFilePath(samplePack("101"), "101", kJournalPack, record("101"));
  store()->updateWatermarkWithFilePath(samplePack("103"), "103", kJournalPack, record("103"));
  // The third call repeats an install still underway, so it is answered before the loop runs,
  // while the first two wait for their unzip.
  store()->updateWatermarkWithFilePath(samplePack("101"), "101", kJournalPack, record("101 again"));
  EXPECT_EQ(answers, (std::map<std::string, bool>{{"101 again", false}}));
  loop().runUntilIdle();
  ASSERT_EQ(answers.size(), 3u);
  // Exactly one of the two same-title installs succeeds, and which depends on unzip order, so
  // winner and loser are read from the answers.
  ASSERT_NE(answers["101"], answers["103"]) << "one of them is listed";
  const std::string winner = answers["101"] ? "101" : "103", loser = answers["101"] ? "103" : "101";
  EXPECT_EQ(categoryNames(), (Names{kJournalPack, "默认", "经典"}));
  // The listed category's templates point into the winner's folder, and the loser's folder is
  // gone.
  EXPECT_EQ(category(kJournalPack)->configs.at(0)->filePath, (WatermarkManager::packsFolder() / winner).string());
  EXPECT_TRUE(WatermarkManager::existWithId(winner));
  EXPECT_FALSE(WatermarkManager::existWithId(loser));
}

TEST_F(WatermarkManagerTest, ThePackInstalledAgainReplacesItsOwnCategory) {
  launch();
  ASSERT_EQ(install(samplePack("101"), "101", kJournalPack), true);
  ASSERT_EQ(install(samplePack("102"), "102", kPoemsPack), true);
  // Reinstalling 101 drops its old category and puts the new one in front, as for a new install,
  // with one category for the title and its three templates.
  EXPECT_EQ(install(samplePack("101"), "101", kJournalPack), true);
  EXPECT_EQ(categoryNames(), (Names{kJournalPack, kPoemsPack, "默认", "经典"}));
  EXPECT_EQ(templateNames(kJournalPack).size(), 3u);

  // Renamed by the server: the new title takes the old one's place.
  EXPECT_EQ(install(samplePack("101"), "101", "手账时光二"), true);
  EXPECT_EQ(categoryNames(), (Names{"手账时光二", kPoemsPack, "默认", "经典"}));
  EXPECT_FALSE(storedPacks().contains(kJournalPack));
  EXPECT_EQ(storedPacks()["手账时光二"].size(), 3u);
}

TEST_F(WatermarkManagerTest, OnlyPlainIdsNameAPackFolder) {
  launch();
  // Things an id must never reach: the documents folder and the packs' folder.
  ASSERT_TRUE(fnd::files::createDirectories(WatermarkManager::packsFolder() / "keep").ok());
  std::ofstream(fnd::Sandbox::documents() / "keep.txt") << "mine";
  const auto before = tree(fnd::Sandbox::home());

  // Empty and dot names, separators, absolute paths, spaces, control characters and non-ASCII
  // letters must be refused by existWithId, install and removal alike, with the whole home
  // unchanged.
  for (const std::string id : {"", ".", "..", "../keep.txt", "a/b", "/tmp", "12 3", "12\n", "中文"}) {
    EXPECT_FALSE(WatermarkManager::existWithId(id)) << id;
    EXPECT_EQ(install(samplePack("101"), id, kJournalPack), false) << id;
    remove(id, "默认");
    loop().runUntilIdle();
    EXPECT_EQ(tree(fnd::Sandbox::home()), before) << id;
    EXPECT_EQ(categoryNames(), (Names{"默认", "经典"})) << id;
  }
  // keep is found only because its folder was made by hand above.
  EXPECT_TRUE(WatermarkManager::existWithId("keep"));
  EXPECT_FALSE(WatermarkManager::existWithId("Keep-1_a"));
}

TEST_F(WatermarkManagerTest, RemovalDropsOnlyThatPackAndKeepsItsRecentTemplates) {
  launch();
  ASSERT_EQ(install(samplePack("101"), "101", kJournalPack), true);
  ASSERT_EQ(install(samplePack("102"), "102", kPoemsPack), true);
  // Index 2 is journal03, the template that stays in the recent list once its pack is gone.
  useTemplate(kJournalPack, 2);
  ASSERT_EQ(categoryNames(), (Names{"最近使用", kPoemsPack, kJournalPack, "默认", "经典"}));

  // Another pack's title, or a built-in one, under an id that is not theirs: nothing goes.
  remove("103", kJournalPack);
  remove("103", "经典");
  EXPECT_EQ(categoryNames(), (Names{"最近使用", kPoemsPack, kJournalPack, "默认", "经典"}));

  remove("101", kJournalPack);
  EXPECT_FALSE(WatermarkManager::existWithId("101"));
  EXPECT_EQ(categoryNames(), (Names{"最近使用", kPoemsPack, "默认", "经典"}));
  EXPECT_FALSE(storedPacks().contains(kJournalPack));
  EXPECT_TRUE(storedPacks().contains(kPoemsPack));
  EXPECT_EQ(templateNames("最近使用"), (Names{"journal03"})) << "the recent list is not touched";
  EXPECT_TRUE(WatermarkManager::existWithId("102"));

  // The recent list still names journal03 after relaunch, although its pack folder was removed.
  relaunch();
  EXPECT_EQ(categoryNames(), (Names{"最近使用", kPoemsPack, "默认", "经典"}));
  EXPECT_EQ(templateNames("最近使用"), (Names{"journal03"}));
}

TEST_F(WatermarkManagerTest, TheRecentListPutsTheUsedTemplateFirstOnceAndKeepsFive) {
  launch();
  // With no current template, saving writes no recent file and adds no category.
  store()->saveRecentWatermark();  // nothing used yet
  EXPECT_EQ(categoryNames(), (Names{"默认", "经典"}));
  EXPECT_FALSE(fnd::files::exists(WatermarkManager::recentFile()));

  int told = 0;
  bool onMain = true;
  auto token = store()->observeWatermarkModel([&](const auto&, const auto&) {
    ++told;
    onMain = onMain && fnd::RunLoop::isMainThread();
  });
  useTemplate("默认", 0);
  EXPECT_EQ(categoryNames(), (Names{"最近使用", "默认", "经典"}));
  // One default use and five classic uses make six entries; the list keeps five, newest first, so
  // the default template falls off.
  for (size_t i = 0; i < 5; ++i) useTemplate("经典", i);
  EXPECT_EQ(templateNames("最近使用"), (Names{"classic05", "classic04", "classic03", "classic02", "classic01"}))
      << "the sixth pushes the first out";
  // classic03 moves to the front and those before it shift down one, keeping five distinct names.
  useTemplate("经典", 2);
  EXPECT_EQ(templateNames("最近使用"), (Names{"classic03", "classic05", "classic04", "classic02", "classic01"}))
      << "moved to the front, not listed twice";
  // Seven notifications: one default use, five classic uses and the repeat.
  EXPECT_EQ(told, 7);
  EXPECT_TRUE(onMain);

  // The file holds the list, and the next launch starts from it.
  auto bytes = fnd::files::read(WatermarkManager::recentFile());
  ASSERT_TRUE(bytes.ok());
  // Reading the file back with the model-list unarchiver shows it holds exactly the five entries,
  // apart from what the store keeps in memory.
  auto list = kv::unarchiveModelList(fnd::Data(std::vector<std::uint8_t>(bytes->begin(), bytes->end())));
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->size(), 5u);
  relaunch();
  EXPECT_EQ(templateNames("最近使用"), (Names{"classic03", "classic05", "classic04", "classic02", "classic01"}));
  EXPECT_EQ(category("最近使用")->configs[0]->filePath, (kvtest::bundleDir() / "watermark_classic.bundle").string());
}

TEST_F(WatermarkManagerTest, AChangeBeforeTheLaunchBuildEndsBuildsOnItsOwnAndIsNotOverwritten) {
  // The use is saved while the launch build is still pending; after the loop drains the probe must
  // still be in the recent category, so the build ending later does not overwrite it.
  store()->setupDefaultWatermarkModel();
  auto probe = std::make_shared<kv::WatermarkInfoModel>();
  probe->name = "probe";
  store()->setCurrentWatermarkInfo(probe);
  store()->saveRecentWatermark();
  loop().runUntilIdle();
  EXPECT_EQ(categoryNames(), (Names{"最近使用", "默认", "经典"}));
  EXPECT_EQ(templateNames("最近使用"), (Names{"probe"}));
}

}  // namespace
