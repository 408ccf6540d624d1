// The watermark library against the development server on loopback: the list as the signer
// sees it, its header and the purchased list, paging and the cache window; each status of a row;
// obtaining a pack with every answer, downloads that fail, an archive that does not unzip, the
// installed button, downloading a bought pack, removal; and the rulings: a run belongs to its
// pack (rows reused while busy, no user-defaults flag), the preview's buy acts on the pack it
// shows, each pack downloads into its own folder, an id the store refuses is never downloaded;
// an obtain whose answer was lost is settled by what the server holds; a pack obtained whose
// download or install then failed stays the user's and downloads again without a second charge.
// Real zip downloads and installs on disk, on the virtual clock.
#include <gtest/gtest.h>

#include "network/KVHTTPRequest.h"
#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "tests/app/watermark/watermark_library_env.h"
#include "watermark/WatermarkLibraryView.h"
#include "watermark/WatermarkPreviewView.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;
using kv::WatermarkLibraryViewCell;
using kv::WatermarkLibraryViewController;
using kvtest::kJournal;
using kvtest::kPoems;
using kvtest::kReceipt;
using kvtest::kStamps;
using Titles = std::vector<std::string>;

constexpr gfx::Color kGrey = gfx::Color::rgb(152, 144, 138);
constexpr gfx::Color kAccent = gfx::Color::rgb(187, 94, 78);

// A pack as the server lists it.
Value packJSON(Value id, const std::string& title, bool buy, const std::string& download = "") {
  Value pack = {{"id", std::move(id)}, {"title", title}, {"author", "测试"}, {"buy", buy},
                {"price", 5},          {"icon", ""},     {"desc", "说明"},   {"pics", Value::array()}};
  if (!download.empty()) pack["download"] = download;
  return pack;
}

Value envelope(Value packs, int count = 0) { return {{"status", true}, {"data", std::move(packs)}, {"count", count}}; }

// Files of a folder (none when it does not exist).
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().string());
  return out;
}

class WatermarkLibraryTest : public kvtest::WatermarkLibraryEnvironment {
 protected:
  std::shared_ptr<kv::WatermarkLibraryViewModel> model(const WatermarkLibraryViewController& library) {
    return library.libraryView()->libraryViewModel();
  }
  // A data folder of fixed answers, and a packs folder with the sample pack 101's archive at
  // each of `archives` and a file that is no zip at "broken.zip".
  fs::path scriptedData(const Value& list, const std::optional<Value>& obtain = std::nullopt) {
    const fs::path data = scratch("data");
    writeJSON(data, "api/watermark_list.json", list);
    if (obtain) writeJSON(data, "api/mark_event.json", *obtain);
    return data;
  }
  fs::path packsFolder(const std::vector<std::pair<std::string, std::string>>& archives) {
    const fs::path packs = scratch("packs");
    for (const auto& [relative, sample] : archives) {
      fs::create_directories((packs / relative).parent_path());
      fs::copy_file(kvtest::devServerPacks() / (sample + ".zip"), packs / relative,
                    fs::copy_options::overwrite_existing);
    }
    std::ofstream(packs / "broken.zip") << "this is not a zip archive";
    return packs;
  }
  // The user's points as the server holds them.
  std::int64_t pointsOf(const std::string& user) {
    const Value document = server->storeDocument();
    for (const Value& u : document["users"])
      if (u["id"] == user) return u["points"].get<std::int64_t>();
    ADD_FAILURE() << "no user " << user;
    return -1;
  }
};

TEST_F(WatermarkLibraryTest, TheListShowsThePacksAsTheSignerSeesThemAndTheHeaderOpensThePurchasedOnes) {
  auto library = openLibrary();
  EXPECT_EQ(library->title(), "水印库");
  ASSERT_TRUE(library->libraryView());
  auto table = library->libraryView()->tableView();
  EXPECT_EQ(table->rowHeight(), 70);
  EXPECT_EQ(table->contentInset().top, 64);
  EXPECT_EQ(library->libraryView()->frame(), library->view()->bounds());
  auto request = model(*library)->request();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->timeoutInterval(), 20);
  EXPECT_EQ(request->timeinFromCache(), 60);
  // Signed out: every pack to obtain, nothing bought, no header.
  EXPECT_EQ(titles(*library), (Titles{kStamps, kPoems, kJournal, kReceipt}));
  EXPECT_EQ(model(*library)->purchasedCount(), 0);
  EXPECT_EQ(table->rectForHeaderInSection(0).height(), 0);
  EXPECT_EQ(statusText(*row(*library, kPoems)), "所需积分：50");
  library->navigationController()->popViewController(false);
  loop.runFor(1);

  // Signed in, the list is hers: her pack and the header that leads to her packs.
  signIn();
  library = openLibrary();
  table = library->libraryView()->tableView();
  EXPECT_EQ(model(*library)->purchasedCount(), 1);
  EXPECT_EQ(table->rectForHeaderInSection(0).height(), 35);
  EXPECT_EQ(statusText(*row(*library, kPoems)), "状态：离线");
  auto header = table->headerViewForSection(0);
  ASSERT_TRUE(header);
  auto button = kvtest::find<ui::Button>(header);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->currentTitle(), "已购买水印");
  tap(*button);
  settle();
  auto purchased = std::dynamic_pointer_cast<WatermarkLibraryViewController>(
      library->navigationController()->topViewController());
  ASSERT_TRUE(purchased);
  EXPECT_EQ(purchased->libraryType(), 1);
  EXPECT_EQ(purchased->title(), "已购买水印");
  EXPECT_EQ(titles(*purchased), (Titles{kPoems}));
  EXPECT_EQ(model(*purchased)->purchasedCount(), 1);
  EXPECT_EQ(purchased->libraryView()->tableView()->rectForHeaderInSection(0).height(), 0)
      << "never in the purchased list";
}

TEST_F(WatermarkLibraryTest, APageOfTwentyAsksForTheNextAndAShorterOrEmptyOneDoesNot) {
  auto pageOf = [](int first, int count) {
    Value packs = Value::array();
    for (int i = 0; i < count; ++i) packs.push_back(packJSON(first + i, "包" + std::to_string(first + i), false));
    return packs;
  };
  struct Case {
    int firstPage;
    size_t rows;
    bool loadMore;
    long pageNum;
    std::vector<long> results;
  };
  const Case cases[] = {
      {20, 39, false, 2, {kv::kListReload, kv::kListInsertRows}},
      {19, 19, false, 1, {kv::kListReload}},
      {0, 0, false, 1, {kv::kListNothingNew}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstPage);
    const Value list = {
        {"by", "page"},
        {"variants", {{"1", envelope(pageOf(1, c.firstPage), 1)}, {"2", envelope(pageOf(100, 19), 1)}}}};
    startServer(scriptedData(list), scratch("packs"));
    auto library = openLibrary();
    auto m = model(*library);
    std::vector<long> results;
    library->libraryView()->setLoadDataSourceAction(
        [&](long kind, const std::optional<fnd::Error>&) { results.push_back(kind); });
    // The first load has run; run it again to hear its result, then load more where it may.
    m->setIsLoadMore(false);
    m->requestData();
    loop.runUntilIdle();
    if (m->isLoadMore()) {
      EXPECT_EQ(m->pageNum(), 2) << "a full page asks for page 2 next";
      m->requestData();
      loop.runUntilIdle();
    }
    EXPECT_EQ(m->dataSource().size(), c.rows);
    EXPECT_EQ(m->isLoadMore(), c.loadMore);
    EXPECT_EQ(m->pageNum(), c.pageNum);
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(m->purchasedCount(), 1);
  }
}

TEST_F(WatermarkLibraryTest, WithinAMinuteTheLibraryIsAnsweredFromTheCache) {
  auto first = openLibrary();
  first->navigationController()->popViewController(false);
  loop.runFor(30);
  auto again = openLibrary();
  EXPECT_EQ(titles(*again).size(), 4u);
  again->navigationController()->popViewController(false);
  loop.runFor(31);  // the first answer is now more than a minute old
  openLibrary();
  EXPECT_EQ(requestsAfterStop("/api/watermark_list"), 2);
}

TEST_F(WatermarkLibraryTest, EachStatusShowsItsTextAndButton) {
  ASSERT_TRUE(fs::create_directories(kv::WatermarkManager::packsFolder() / "12"));
  struct Case {
    const char* what;
    bool buy;
    const char* id;
    std::string text;
    std::string accented;  // the part in the accent colour
    bool selected;
  };
  const Case cases[] = {
      {"not obtained", false, "11", "所需积分：30", "30", false},
      {"obtained, not installed", true, "11", "状态：离线", "离线", false},
      {"installed", true, "12", "状态：已下载", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pack = kv::WatermarkLibraryModel::fromJSON(
                    {{"id", c.id}, {"title", "测试水印"}, {"author", "小满"}, {"price", 30}, {"buy", c.buy}})
                    .value();
    auto cell = std::make_shared<WatermarkLibraryViewCell>();
    cell->setFrame({0, 0, 375, 70});
    cell->setLibraryModel(pack);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->textLabel()->text(), "测试水印");
    EXPECT_EQ(cell->detailTextLabel()->text(), "设计师：小满");
    EXPECT_EQ(statusText(*cell), c.text);
    EXPECT_EQ(cell->statusButton()->isSelected(), c.selected);
    EXPECT_FALSE(cell->statusButton()->isHidden());
    const auto text = *cell->statusLabel()->attributedText();
    for (const auto& run : text.runs()) {
      const std::string part = text.text().substr(run.range.location, run.range.length);
      EXPECT_EQ(*run.attributes.foregroundColor, part == c.accented ? kAccent : kGrey) << part;
      EXPECT_EQ(run.attributes.font->pointSize(), 10);
    }

    // Icon, lines and button where the row puts them, the lines inside the row.
    EXPECT_EQ(cell->imageView()->frame(), (gfx::Rect{10, 10, 50, 50}));
    EXPECT_EQ(cell->textLabel()->frame().minX(), 70);
    EXPECT_EQ(cell->statusLabel()->frame().minX(), 70);
    EXPECT_GT(cell->detailTextLabel()->frame().minY(), cell->textLabel()->frame().maxY());
    EXPECT_GT(cell->statusLabel()->frame().minY(), cell->detailTextLabel()->frame().maxY());
    EXPECT_LE(cell->statusLabel()->frame().maxY(), 70);
    const gfx::Rect button = cell->statusButton()->frame();
    EXPECT_EQ(button.maxX(), 365);
    EXPECT_DOUBLE_EQ(button.midY(), 35);
  }
  // No value: the label alone, nothing accented.
  const auto bare = kv::WatermarkLibraryStatusText("所需积分：", std::nullopt);
  EXPECT_EQ(bare.text(), "所需积分：");
  EXPECT_EQ(bare.runs().size(), 1u);
}

TEST_F(WatermarkLibraryTest, ObtainingAPackAnswersEachWay) {
  signIn();
  auto library = openLibrary();
  // The first obtain of 手账时光 fails (HTTP 500).
  server->faults().add("mark_event", {.kind = devserver::Fault::Kind::Error});
  struct Case {
    const char* what;
    const char* title;
    std::pair<std::string, std::string> banner;
    bool invite;
    std::string status;
  };
  const Case cases[] = {
      {"a failed request", kJournal, {"网络异常", "购买失败，请稍后再试！"}, false, "所需积分：30"},
      {"refused", kReceipt, {"网络异常", "购买失败，请稍后再试！"}, false, "所需积分：20"},
      {"too few points", kStamps, {}, true, "所需积分：300"},
      {"obtained", kJournal, {}, false, "状态：已下载"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cell = row(*library, c.title);
    ASSERT_TRUE(cell);
    tap(*cell->statusButton());
    EXPECT_TRUE(isBusy(*cell)) << "busy while the answer is awaited";
    loop.runUntilIdle();  // the answer, the download and the install; the banner has just come
    EXPECT_FALSE(isBusy(*cell));
    EXPECT_EQ(statusText(*cell), c.status);
    EXPECT_EQ(banner(), c.banner);
    auto invite = kvtest::find<kv::InvitePopView>(window);
    EXPECT_EQ(invite != nullptr, c.invite);
    if (invite) {
      EXPECT_EQ(invite->fromType(), kv::InviteFromTypeDownloadWatermark);
      invite->hidden();
    }
    svc::NotificationBanners::shared()->dismissActiveNotification();
    settle();
  }
  // The obtained pack is downloaded and installed as a category of the template store.
  EXPECT_TRUE(packInstalled("101"));
  EXPECT_TRUE(row(*library, kJournal)->statusButton()->isSelected());
  EXPECT_TRUE(row(*library, kJournal)->libraryModel()->buy);
  EXPECT_EQ(categoryNames().front(), kJournal);
  for (const char* other : {"103", "104"}) EXPECT_FALSE(packInstalled(other)) << other;
  EXPECT_EQ(requestsAfterStop("/packs/101.zip"), 1);
}

// Each failure says in Chinese what happened, and no archive stays behind in the temporary folder.
TEST_F(WatermarkLibraryTest, FailedDownloadsAndRefusedArchivesLeaveThePackNotInstalledAndSaySo) {
  using Tasks = kv::WatermarkPackTasks;
  const std::string unreachable = "http://127.0.0.1:" + std::to_string(kvtest::TestServer::closedPort()) +
                                  "/packs/good/pack.zip";
  const Value packs = {packJSON(301, "坏包", true, "{server}/packs/broken.zip"),
                       packJSON(302, "丢失", true, "{server}/packs/missing.zip"),
                       packJSON(306, "断网", true, unreachable),
                       packJSON(307, "经典", true, "{server}/packs/good/pack.zip"),
                       packJSON("../303", "越界", true, "{server}/packs/good/pack.zip"),
                       packJSON(304, "其他", false),
                       packJSON(305, "无地址", true)};
  startServer(scriptedData(envelope(packs), Value{{"status", true}, {"code", 3}}),
              packsFolder({{"good/pack.zip", "101"}}));
  auto library = openLibrary();
  ASSERT_EQ(titles(*library).size(), 7u);
  struct Case {
    const char* title;
    std::string folder;  // the pack's download folder
    std::pair<std::string, std::string> banner;
    std::string alert;
    std::string status;
  };
  const Case cases[] = {
      {"坏包", "301", {}, "下载的水印文件解压出错，请重新下载", "状态：离线"},
      {"丢失", "302", {"下载出错", Tasks::kPackUnavailableText}, "", "状态：离线"},
      {"断网", "306", {"下载出错", Tasks::kNoConnectionText}, "", "状态：离线"},
      {"经典", "307", {}, "已有名为「经典」的水印分类，这个水印无法添加", "状态：离线"},
      {"越界", "", {}, "", "状态：离线"},
      {"其他", "", {}, "", "所需积分：5"},
      {"无地址", "", {}, "", "状态：离线"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto cell = row(*library, c.title);
    ASSERT_TRUE(cell);
    cell->statusButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    loop.runUntilIdle();
    EXPECT_FALSE(isBusy(*cell));
    EXPECT_EQ(statusText(*cell), c.status);
    EXPECT_FALSE(cell->statusButton()->isSelected());
    EXPECT_EQ(banner(), c.banner);
    auto alert = kvtest::visibleAlert(window);
    EXPECT_EQ(alert ? alert->message() : "", c.alert);
    if (alert) alert->dismissWithClickedButtonIndex(0, false);
    svc::NotificationBanners::shared()->dismissActiveNotification();
    settle();
    if (!c.folder.empty()) {
      EXPECT_FALSE(fs::exists(Tasks::downloadFolder(c.folder))) << "the archive goes with the run";
      EXPECT_FALSE(packInstalled(c.folder));
    }
  }
  // Nothing was installed at all, and nothing stays in the temporary folder.
  EXPECT_TRUE(filesIn(kv::WatermarkManager::packsFolder()).empty());
  EXPECT_TRUE(filesIn(fnd::Sandbox::tmp() / "watermark").empty());
  EXPECT_FALSE(fs::exists(fnd::Sandbox::tmp() / "303"));
  EXPECT_EQ(requestsAfterStop("/packs/good/pack.zip"), 1) << "only 经典's: an id the store refuses is never downloaded";
}

TEST_F(WatermarkLibraryTest, TheInstalledButtonDoesNothingAndABoughtPackDownloadsWithoutAskingAgain) {
  signIn();
  auto library = openLibrary();
  auto poems = row(*library, kPoems);
  ASSERT_TRUE(poems);
  tap(*poems->statusButton());
  settle();
  EXPECT_EQ(statusText(*poems), "状态：已下载");
  EXPECT_TRUE(packInstalled("102"));

  tap(*poems->statusButton());
  EXPECT_FALSE(isBusy(*poems));
  EXPECT_TRUE(poems->statusButton()->isSelected());
  settle();
  EXPECT_EQ(requestsAfterStop("/api/mark_event"), 0);
  EXPECT_EQ(requestsAfterStop("/packs/102.zip"), 1);
}

TEST_F(WatermarkLibraryTest, AnInstalledPackIsRemovedFromThePurchasedListWithItsFolderAndCategory) {
  signIn();
  openLibrary();
  auto library = std::make_shared<WatermarkLibraryViewController>();
  library->setLibraryType(kv::WatermarkLibraryTypePurchased);
  ASSERT_TRUE(kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(library));
  settle();
  auto table = library->libraryView()->tableView();
  auto m = model(*library);
  const auto first = ui::IndexPath::forRow(0, 0);
  ASSERT_EQ(titles(*library), (Titles{kPoems}));
  EXPECT_FALSE(m->canEditRowAtIndexPath(*table, first)) << "bought, not installed";

  auto poems = row(*library, kPoems);
  tap(*poems->statusButton());
  settle();
  ASSERT_TRUE(packInstalled("102"));
  EXPECT_TRUE(m->canEditRowAtIndexPath(*table, first));
  EXPECT_EQ(m->titleForDeleteConfirmationButtonForRowAtIndexPath(*table, first), "移除");

  // A finger swipes the row left and taps "移除".
  swipeLeft(*poems);
  ASSERT_TRUE(poems->isShowingDeleteConfirmation());
  std::vector<std::shared_ptr<ui::Button>> buttons;
  kvtest::collect(poems, buttons);
  std::shared_ptr<ui::Button> remove;
  for (const auto& b : buttons)
    if (b->currentTitle() == "移除") remove = b;
  ASSERT_TRUE(remove);
  tap(*remove);
  settle();
  EXPECT_FALSE(packInstalled("102"));
  EXPECT_FALSE(fs::exists(kv::WatermarkManager::packsFolder() / "102"));
  for (const auto& name : categoryNames()) EXPECT_NE(name, kPoems);
  EXPECT_TRUE(titles(*library).empty());
  EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

// A run belongs to its pack: a row reused for another pack shows that pack (idle), the row that
// shows the running pack shows it busy, and the end of the run acts on the pack it was started
// for. Nothing of it goes into the user defaults.
TEST_F(WatermarkLibraryTest, ARowReusedWhileItsPackIsBusyShowsItsOwnPack) {
  signIn();
  auto library = openLibrary();
  auto reused = row(*library, kJournal);
  auto journal = reused->libraryModel();
  auto stamps = row(*library, kStamps)->libraryModel();
  const fnd::Value defaultsBefore = fnd::UserDefaults::standard()->dictionaryRepresentation();
  tap(*reused->statusButton());
  ASSERT_TRUE(isBusy(*reused));

  reused->setLibraryModel(stamps);
  EXPECT_FALSE(isBusy(*reused)) << "a pack not busy shows its button";
  auto other = std::make_shared<WatermarkLibraryViewCell>();
  other->setFrame({0, 0, 375, 70});
  other->setLibraryModel(journal);
  EXPECT_TRUE(isBusy(*other)) << "the busy pack is busy in whichever row shows it";
  EXPECT_EQ(fnd::UserDefaults::standard()->dictionaryRepresentation(), defaultsBefore);

  settle();
  EXPECT_TRUE(packInstalled("101"));
  EXPECT_TRUE(journal->buy);
  EXPECT_FALSE(isBusy(*other));
  EXPECT_EQ(statusText(*other), "状态：已下载");
  EXPECT_EQ(statusText(*reused), "所需积分：300");
  EXPECT_FALSE(stamps->buy);
  EXPECT_FALSE(packInstalled("104"));
  EXPECT_FALSE(kv::WatermarkPackTasks::shared()->isBusy(std::string("101")));
}

TEST_F(WatermarkLibraryTest, ThePreviewsBuyActsOnThePackTheCardShowsAfterTheListReloaded) {
  signIn();
  auto library = openLibrary();
  auto table = library->libraryView()->tableView();
  auto m = model(*library);
  const auto journalRow = ui::IndexPath::forRow(2, 0);
  ASSERT_EQ(titles(*library)[2], kJournal);
  tap(*row(*library, kJournal)->textLabel());
  loop.runFor(1);
  auto card = kvtest::find<kv::WatermarkPreviewView>(window);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->libraryModel()->title, kJournal);
  EXPECT_FALSE(table->indexPathForSelectedRow()) << "the row is deselected";

  // The list reloads with fresh records in another order: row 2 now shows another pack.
  auto& rows = m->dataSource();
  kv::RowList fresh;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    fresh.push_back(kv::WatermarkLibraryModel::fromJSON((*it)->toJSON()).value());
  rows = fresh;
  table->reloadData();
  loop.runFor(0.1);
  ASSERT_NE(titles(*library)[2], kJournal);
  auto shownThere = std::static_pointer_cast<kv::WatermarkLibraryModel>(rows[journalRow.row]);
  const std::string statusThere = statusText(*row(*library, shownThere->title.value()));

  ASSERT_TRUE(card->buyButton());
  tap(*card->buyButton());
  settle();
  EXPECT_FALSE(kvtest::find<kv::WatermarkPreviewView>(window)) << "the card has closed";
  EXPECT_TRUE(packInstalled("101"));
  EXPECT_EQ(statusText(*row(*library, kJournal)), "状态：已下载");
  EXPECT_TRUE(m->packWithId(std::string("101"))->buy) << "the list's own record of the pack";
  // The pack the selected row shows now is left as it was.
  EXPECT_EQ(statusText(*row(*library, shownThere->title.value())), statusThere);
  EXPECT_FALSE(packInstalled(*shownThere->objectId));
}

TEST_F(WatermarkLibraryTest, TwoPacksWhoseArchivesShareAFileNameInstallEachTheirOwn) {
  const Value packs = {packJSON(401, "甲", true, "{server}/packs/a/pack.zip"),
                       packJSON(402, "乙", true, "{server}/packs/b/pack.zip")};
  startServer(scriptedData(envelope(packs)), packsFolder({{"a/pack.zip", "101"}, {"b/pack.zip", "102"}}));
  auto library = openLibrary();
  // Both downloads run at once.
  for (const char* title : {"甲", "乙"})
    row(*library, title)->statusButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  settle();
  auto templates = [](const char* id) {
    std::vector<std::string> json;
    for (const auto& name : filesIn(kv::WatermarkManager::packsFolder() / id))
      if (name.ends_with(".json")) json.push_back(name);
    std::sort(json.begin(), json.end());
    return json;
  };
  EXPECT_EQ(templates("401"), (Titles{"journal01.json", "journal02.json", "journal03.json"}));
  EXPECT_EQ(templates("402"), (Titles{"poem01.json", "poem02.json", "poem03.json"}));
  EXPECT_TRUE(filesIn(fnd::Sandbox::tmp() / "watermark").empty()) << "the archives go once installed";
  const auto names = categoryNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "甲"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "乙"), names.end());
}

// An obtain whose answer never came is settled by the packs the server lists as hers: when 手账时光
// is among them (on whichever page), the run goes on as for an accepted obtain and installs it,
// her points taken once; when it is not, the obtain failed as any other and costs nothing.
struct LostObtain {
  const char* what;
  devserver::Fault::Kind fault;
  int morePacksOfHers;  // obtained before and newer than the sample's: listed before 手账时光
  bool obtained;
  int listReads;  // "watermark_list": the library's pages and the read-back's
};

class LostObtainTest : public WatermarkLibraryTest, public testing::WithParamInterface<LostObtain> {
 protected:
  // The sample community with `count` more packs that 林小满 has obtained.
  fs::path sampleWithPacksOfHers(int count) {
    const fs::path data = scratch("data");
    fs::copy(kvtest::sourceDir() / "tools/devserver/data", data, fs::copy_options::recursive);
    auto text = fnd::files::read(data / "store/packs.json");
    EXPECT_TRUE(text.ok());
    Value packs = Value::parse(text.ok() ? *text : "[]");
    for (int i = 0; i < count; ++i)
      packs.push_back({{"id", std::to_string(201 + i)},
                       {"title", "旧包" + std::to_string(i)},
                       {"price", 10},
                       {"archive", "102.zip"},
                       {"added", "1d"},
                       {"buyers", {{{"user", "10086"}, {"at", "2d"}}}}});
    writeJSON(data, "store/packs.json", packs);
    return data;
  }
};

TEST_P(LostObtainTest, IsSettledByThePacksTheServerListsAsHers) {
  const LostObtain& c = GetParam();
  startServer(sampleWithPacksOfHers(c.morePacksOfHers), kvtest::devServerPacks());
  signIn();
  auto library = openLibrary();
  auto m = model(*library);
  while (!m->packWithId(std::string("101")) && m->isLoadMore()) {
    m->requestData();
    loop.runUntilIdle();
  }
  auto journal = m->packWithId(std::string("101"));
  ASSERT_TRUE(journal);
  auto cell = std::make_shared<WatermarkLibraryViewCell>();
  cell->setFrame({0, 0, 375, 70});
  cell->setLibraryModel(journal);
  ASSERT_EQ(statusText(*cell), "所需积分：30");
  ASSERT_EQ(pointsOf("10086"), 120);

  server->faults().add("mark_event", {.kind = c.fault});
  cell->statusButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runUntilIdle();
  EXPECT_FALSE(isBusy(*cell));
  EXPECT_EQ(statusText(*cell), c.obtained ? "状态：已下载" : "所需积分：30");
  EXPECT_EQ(journal->buy, c.obtained);
  EXPECT_EQ(packInstalled("101"), c.obtained);
  const std::pair<std::string, std::string> failed = {"网络异常", "购买失败，请稍后再试！"}, none;
  EXPECT_EQ(banner(), c.obtained ? none : failed);
  EXPECT_EQ(pointsOf("10086"), c.obtained ? 90 : 120);
  EXPECT_EQ(requestsAfterStop("/packs/101.zip"), c.obtained ? 1 : 0);
  EXPECT_EQ(requestsAfterStop("/api/mark_event"), 1) << "a write is never sent twice";
  EXPECT_EQ(requestsAfterStop("/api/watermark_list"), c.listReads);
}

const LostObtain kLostObtains[] = {
    {"carried out, its answer lost", devserver::Fault::Kind::AnswerLost, 0, true, 2},
    {"carried out, on her second page", devserver::Fault::Kind::AnswerLost, 25, true, 4},
    {"lost before the server took it", devserver::Fault::Kind::Drop, 0, false, 2},
};
INSTANTIATE_TEST_SUITE_P(Answers, LostObtainTest, testing::ValuesIn(kLostObtains),
                         [](const testing::TestParamInfo<LostObtain>& info) {
                           return std::string(info.param.fault == devserver::Fault::Kind::Drop ? "Dropped" : "Lost") +
                                  (info.param.morePacksOfHers ? "OnALaterPage" : "");
                         });

}  // namespace

namespace {

// An obtain the server accepted (its answer given, or lost and read back) whose download or
// install then failed: 手账时光 is hers from then on, her points taken once, in the row, the
// preview card, the library opened again within the cache window and after a relaunch; the
// row's button downloads it again without obtaining it again.
struct FailedAfterObtain {
  const char* name;
  bool obtainAnswerLost;
  devserver::Fault archiveFault;  // on the archive's GET
  std::string bannerSubtitle;     // after "下载出错"; none: no banner
  std::string alert;
};

void PrintTo(const FailedAfterObtain& c, std::ostream* os) { *os << c.name; }

class FailedAfterObtainTest : public WatermarkLibraryTest, public testing::WithParamInterface<FailedAfterObtain> {};

TEST_P(FailedAfterObtainTest, LeavesThePackHersAndARetryDownloadsItWithoutASecondCharge) {
  const FailedAfterObtain& c = GetParam();
  signIn();
  auto library = openLibrary();
  auto journal = row(*library, kJournal);
  ASSERT_TRUE(journal);
  ASSERT_EQ(statusText(*journal), "所需积分：30");
  ASSERT_EQ(pointsOf("10086"), 120);

  if (c.obtainAnswerLost) server->faults().add("mark_event", {.kind = devserver::Fault::Kind::AnswerLost});
  server->faults().add("packs/101.zip", c.archiveFault);
  tap(*journal->statusButton());
  loop.runUntilIdle();
  EXPECT_FALSE(isBusy(*journal));
  EXPECT_EQ(statusText(*journal), "状态：离线");
  EXPECT_FALSE(journal->statusButton()->isSelected());
  EXPECT_FALSE(packInstalled("101"));
  using Banner = std::pair<std::string, std::string>;
  const Banner none, failed = {"下载出错", c.bannerSubtitle};
  EXPECT_EQ(banner(), c.bannerSubtitle.empty() ? none : failed);
  auto alert = kvtest::visibleAlert(window);
  EXPECT_EQ(alert ? alert->message() : "", c.alert);
  if (alert) alert->dismissWithClickedButtonIndex(0, false);
  svc::NotificationBanners::shared()->dismissActiveNotification();
  settle();
  EXPECT_EQ(pointsOf("10086"), 90) << "the server holds the pack as hers";
  auto pack = model(*library)->packWithId(std::string("101"));
  ASSERT_TRUE(pack);
  EXPECT_TRUE(pack->buy);
  EXPECT_TRUE(pack->download && pack->download->ends_with("/packs/101.zip")) << pack->download.value_or("(none)");
  server->faults().clear();

  // The preview card offers the download, not the price.
  tap(*journal->textLabel());
  loop.runFor(1);
  auto card = kvtest::find<kv::WatermarkPreviewView>(window);
  ASSERT_TRUE(card && card->buyButton());
  EXPECT_EQ(card->buyButton()->currentTitle(), "离线");
  card->cancelButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  settle();

  // Opened again within the cache window, and after a relaunch: the list as the server holds it.
  library->navigationController()->popViewController(false);
  loop.runFor(1);
  library = openLibrary();
  ASSERT_TRUE(row(*library, kJournal)) << testing::PrintToString(titles(*library));
  EXPECT_EQ(statusText(*row(*library, kJournal)), "状态：离线");
  ASSERT_NO_FATAL_FAILURE(relaunch());
  ASSERT_TRUE(kv::AccountManager::sharedManager()->isAlreadyLogged());
  library = openLibrary();
  journal = row(*library, kJournal);
  ASSERT_TRUE(journal);
  EXPECT_EQ(statusText(*journal), "状态：离线");

  // The retry downloads and installs it; nothing more is taken.
  tap(*journal->statusButton());
  settle();
  EXPECT_EQ(statusText(*journal), "状态：已下载");
  EXPECT_TRUE(journal->statusButton()->isSelected());
  EXPECT_TRUE(packInstalled("101"));
  EXPECT_EQ(categoryNames().front(), kJournal);
  EXPECT_EQ(banner(), none);
  EXPECT_EQ(pointsOf("10086"), 90);
  EXPECT_EQ(requestsAfterStop("/api/mark_event"), 1);
}

using Fault = devserver::Fault;
const std::string kKept = std::string("。") + kv::WatermarkPackTasks::kObtainedKeptText;
const FailedAfterObtain kFailedAfterObtain[] = {
    {"ArchiveRefused",
     false,
     {.kind = Fault::Kind::Error},
     std::string(kv::WatermarkPackTasks::kPackUnavailableText) + kKept,
     ""},
    {"ConnectionDropped",
     false,
     {.kind = Fault::Kind::Drop, .times = -1},
     std::string(kv::WatermarkPackTasks::kNoConnectionText) + kKept,
     ""},
    {"ArchiveBroken",
     false,
     {.kind = Fault::Kind::Answer, .envelope = {{"status", true}}},
     "",
     "下载的水印文件解压出错，请重新下载"},
    {"ObtainAnswerLostThenArchiveRefused",
     true,
     {.kind = Fault::Kind::Error},
     std::string(kv::WatermarkPackTasks::kPackUnavailableText) + kKept,
     ""},
};
INSTANTIATE_TEST_SUITE_P(Failures, FailedAfterObtainTest, testing::ValuesIn(kFailedAfterObtain),
                         [](const testing::TestParamInfo<FailedAfterObtain>& info) { return info.param.name; });

}  // namespace
