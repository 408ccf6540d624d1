// The home screen's topic groups over the development server: the sample's three groups for the
// signed-in user with the followed one paged from its footer, scripted answers for the order of
// a page added, the footer's rule and a pull-down racing the footer, the tile's size by screen,
// and its card by screen height, sign-in and unread pictures.
#include "feeds/home/HomeTopicView.h"

#include <gtest/gtest.h>

#include <fstream>

#include "feeds/home/HomeTopicSectionView.h"
#include "feeds/home/HomeTopicViewCell.h"
#include "platform/ui/lists/collection_view_flow_layout.h"
#include "services/refresh/refresh_header.h"
#include "tests/app/feeds/feeds_test_env.h"
#include "tests/support/run_posted.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;

// Builds n topics whose id and name are the prefix followed by 1 to n. The cover cycles through
// photo-0 to photo-4 by i % 5 under a "{server}" placeholder, and unread alternates 1, 0, starting
// at 1. For example, topics("A", 2) gives A1 (unread 1) and A2 (unread 0).
Value topics(const std::string& prefix, int n) {
  Value out = Value::array();
  for (int i = 1; i <= n; ++i)
    out.push_back({{"id", prefix + std::to_string(i)},
                   {"theme_name", prefix + std::to_string(i)},
                   {"cover", "{server}/images/photo-" + std::to_string(i % 5) + ".jpg"},
                   {"unread", i % 2}});
  return out;
}
// One group of the topic list's data: its topics and whether the server has more of them.
Value group(const Value& list, bool hasMore) { return {{"theme_list", list}, {"has_more", hasMore}}; }
// Wraps data in a successful answer's envelope.
Value answer(Value data) { return {{"status", true}, {"data", std::move(data)}}; }

// Topic ids in list order; a topic with no id gives "".
std::vector<std::string> ids(const kv::ModelList<kv::TopicModel>& list) {
  std::vector<std::string> out;
  for (const auto& t : list) out.push_back(t->tid.value_or(""));
  return out;
}
// Inclusive at both ends: names("B", 1, 4) gives B1, B2, B3 and B4.
std::vector<std::string> names(const std::string& prefix, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

class HomeTopicTest : public kvtest::FeedsTestEnvironment {
 protected:
  // The data directory is the sample with scripted answers. It is kept in data_ so that script()
  // can write into it.
  fs::path dataDir() override {
    data_ = sampleWithScriptedAnswers();
    return data_;
  }
  // "topic_list" answers by the request's "type": `all` for 0, `followed` for 2.
  void script(const Value& all, const Value& followed) {
    std::ofstream(data_ / "api/topic_list.json")
        << Value{{"by", "type"}, {"variants", {{"0", all}, {"2", followed}}}}.dump();
  }

  std::shared_ptr<kv::HomeTopicView> makeList() {
    // A fresh key window at the current screen's bounds is made, and the list fills it.
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto list = std::make_shared<kv::HomeTopicView>(window->bounds());
    window->addSubview(list);
    // Every result as the view model reports it, then on to the list as before.
    auto model = list->viewModel();
    auto applies = model->loadItemsAction();
    model->setLoadItemsAction([this, applies](long kind, const kv::IndexPathList& paths, const kv::SectionSet& sections,
                                              const std::optional<fnd::Error>& error) {
      reports.push_back({kind, paths, sections});
      applies(kind, paths, sections, error);
    });
    return list;
  }
  // The footer's size is asked of the view model, with the collection view's own layout. value()
  // requires that a size is returned.
  static gfx::Size footerSize(kv::HomeTopicView& list, int section) {
    auto& cv = *list.collectionView();
    return list.topicViewModel()->referenceSizeForFooterInSection(cv, *cv.collectionViewLayout(), section).value();
  }
  static gfx::Size headerSize(kv::HomeTopicView& list, int section) {
    auto& cv = *list.collectionView();
    return list.topicViewModel()->referenceSizeForHeaderInSection(cv, *cv.collectionViewLayout(), section).value();
  }
  // The footer's button, brought into view and pressed as a finger does.
  void pressFooter(kv::HomeTopicView& list) {
    auto& cv = *list.collectionView();
    cv.layoutIfNeeded();
    auto place = cv.layoutAttributesForSupplementaryElementOfKind(ui::CollectionElementKindSectionFooter,
                                                                  ui::IndexPath::forItem(0, 1));
    ASSERT_TRUE(place);
    cv.scrollRectToVisible(place->frame, false);
    cv.layoutIfNeeded();
    auto footer = std::dynamic_pointer_cast<kv::HomeTopicSectionFooterView>(
        list.collectionView()->supplementaryViewForElementKind(ui::CollectionElementKindSectionFooter,
                                                               ui::IndexPath::forItem(0, 1)));
    ASSERT_NE(footer, nullptr);
    // The title is checked on every press, so a footer of the wrong kind fails here.
    EXPECT_EQ(footer->loadMoreButton()->currentTitle(), "更多话题");
    footer->loadMoreButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  }

  // One load result: its kind, the index paths it adds and the sections it reloads.
  struct Report {
    long kind;
    kv::IndexPathList paths;
    kv::SectionSet sections;
  };
  fs::path data_;
  // Every load result, in order. Tests read them by position, so the count matters.
  std::vector<Report> reports;
};

TEST_F(HomeTopicTest, TheSamplesThreeGroupsAndTheFollowedOnePagedFromItsFooter) {
  signIn();
  auto list = makeList();
  auto model = list->topicViewModel();
  // The insets are already set when the list is created, before any answer arrives.
  EXPECT_EQ(list->collectionView()->contentInset(), (gfx::EdgeInsets{64, 0, 49, 0}));
  loop.runUntilIdle();

  // The first load gives exactly one report: a full reload.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, kv::kListReload);
  EXPECT_EQ(ids(model->featuredSource()), (std::vector<std::string>{"301", "302", "303"}));
  EXPECT_EQ(ids(model->recommendSource()), (std::vector<std::string>{"304", "305", "306", "307"}));
  EXPECT_EQ(model->followedSource().size(), 6u);
  EXPECT_TRUE(model->hasMorefollowed());
  EXPECT_TRUE(model->isLoadMore());
  // Paging is on and pageNum 2 is the page the footer will ask for next.
  EXPECT_EQ(model->pageNum(), 2);
  EXPECT_EQ(list->collectionView()->numberOfSections(), 3);
  // Every heading is 375 x 35 at this width. Only the followed section has a footer, 40 high; the
  // featured section has none.
  for (int section : {0, 1, 2}) EXPECT_EQ(headerSize(*list, section), (gfx::Size{375, 35})) << section;
  EXPECT_EQ(footerSize(*list, 0), (gfx::Size{0, 0}));
  EXPECT_EQ(footerSize(*list, 1), (gfx::Size{375, 40}));

  // The headings.
  list->collectionView()->layoutIfNeeded();
  auto header = std::dynamic_pointer_cast<kv::HomeTopicSectionHeaderView>(
      list->collectionView()->supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader,
                                                              ui::IndexPath::forItem(0, 0)));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->titleLabel()->text(), "精选推荐");
  // Each arrow sits 10 points from the title and is centred on it vertically.
  EXPECT_EQ(header->leftImageView()->frame().maxX(), header->titleLabel()->frame().minX() - 10);
  EXPECT_EQ(header->rightImageView()->frame().minX(), header->titleLabel()->frame().maxX() + 10);
  EXPECT_EQ(header->leftImageView()->frame().midY(), header->titleLabel()->frame().midY());

  // The footer asks for the next page of the followed group: appended, the section reloaded.
  pressFooter(*list);
  loop.runUntilIdle();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].kind, kv::kListInsertRowsReloadSections);
  std::vector<int> items;
  // Each path is written as section × 100 + item. So 106 is section 1, item 6: six new items at 6
  // to 11, after the existing 0 to 5.
  for (const auto& path : reports[1].paths) items.push_back(path.section * 100 + path.item());
  EXPECT_EQ(items, (std::vector<int>{106, 107, 108, 109, 110, 111}));
  // Section 1 is reloaded as well as extended.
  EXPECT_EQ(reports[1].sections, (std::set<int>{1}));
  EXPECT_EQ(list->collectionView()->numberOfItemsInSection(1), 12);
  EXPECT_EQ(model->featuredSource().size(), 3u) << "the other groups stay";

  // The last page: one topic, no more; the footer goes.
  pressFooter(*list);
  loop.runUntilIdle();
  const auto followed = ids(model->followedSource());
  EXPECT_EQ(followed.size(), 13u);
  // Thirteen topics, all different: pages are appended and nothing is counted twice.
  EXPECT_EQ(std::set<std::string>(followed.begin(), followed.end()).size(), 13u);
  EXPECT_FALSE(model->hasMorefollowed());
  EXPECT_FALSE(model->isLoadMore());
  EXPECT_EQ(footerSize(*list, 1), (gfx::Size{0, 0}));

  // A pull-down asks for all groups from page 1 again.
  svc::refreshHeader(*list->collectionView())->beginRefreshing();
  loop.runUntilIdle();
  // The extra three seconds let the refresh header finish.
  loop.runFor(3);
  EXPECT_EQ(reports.back().kind, kv::kListReload);
  EXPECT_EQ(model->followedSource().size(), 6u);

  // Four topic_list requests were made: the first load, two footer pages and the pull-down. Each
  // carries the fixed names plus every key of the user's data.
  const auto sent = parameterNamesAfterStop("topic_list");
  ASSERT_EQ(sent.size(), 4u);
  std::set<std::string> expected = {"appid", "page", "sign", "type", "version"};
  for (const auto& [name, value] : kv::AccountManager::sharedManager()->userData()->items()) expected.insert(name);
  for (const auto& names : sent) EXPECT_EQ(names, expected);
}

TEST_F(HomeTopicTest, APageAddedGoesAfterTheLastTopicAndTheFooterShowsOnlyWhileTheFollowedGroupHasMore) {
  // A1..A6 extended by B1..B4.
  script(answer({{"featured", group(topics("F", 3), false)},
                 {"followed", group(topics("A", 6), true)},
                 {"recommend", group(topics("R", 2), false)}}),
         answer({{"followed", group(topics("B", 4), false)}}));
  auto list = makeList();
  auto model = list->topicViewModel();
  loop.runUntilIdle();
  pressFooter(*list);
  loop.runUntilIdle();
  ASSERT_EQ(reports.size(), 2u);
  auto expected = names("A", 1, 6);
  for (const auto& b : names("B", 1, 4)) expected.push_back(b);
  EXPECT_EQ(ids(model->followedSource()), expected);
  std::vector<int> items;
  for (const auto& path : reports[1].paths) items.push_back(path.section * 100 + path.item());
  EXPECT_EQ(items, (std::vector<int>{106, 107, 108, 109}));
  // With the followed group ending, pageNum falls back to 1 and the footer goes.
  EXPECT_EQ(model->pageNum(), 1);
  EXPECT_EQ(footerSize(*list, 1), (gfx::Size{0, 0}));

  // Only the featured group has more: paging on, but no footer and nothing to ask with.
  script(answer({{"featured", group(topics("F", 3), true)},
                 {"followed", group(topics("A", 6), false)},
                 {"recommend", group(topics("R", 2), false)}}),
         answer({{"followed", group(Value::array(), false)}}));
  list->requestData();
  loop.runUntilIdle();
  // Paging follows the featured group's has_more, yet no section gets a footer. This shows the
  // footer depends on the followed group alone.
  EXPECT_TRUE(model->isLoadMore());
  EXPECT_EQ(model->pageNum(), 2);
  for (int section : {0, 1, 2}) EXPECT_EQ(footerSize(*list, section), (gfx::Size{0, 0})) << section;

  // An empty page of the group: nothing new, nothing changed.
  model->loadMoreButtonPressed();
  loop.runUntilIdle();
  EXPECT_EQ(reports.back().kind, kv::kListNothingNew);
  EXPECT_EQ(ids(model->followedSource()), names("A", 1, 6));

  // A refusal keeps the groups.
  server->faults().add("topic_list", {.kind = devserver::Fault::Kind::Refuse});
  list->requestData();
  loop.runUntilIdle();
  EXPECT_EQ(reports.back().kind, kv::kListError);
  EXPECT_EQ(ids(model->followedSource()), names("A", 1, 6));

  // Three empty groups: an empty grid without headings or footer.
  script(answer({{"featured", group(Value::array(), false)},
                 {"followed", group(Value::array(), false)},
                 {"recommend", group(Value::array(), false)}}),
         answer(Value::object()));
  // Three empty groups switch paging off and reset pageNum to 1. They also give zero-size headings
  // and footers.
  list->requestData();
  loop.runUntilIdle();
  EXPECT_EQ(reports.back().kind, kv::kListReload);
  for (int section : {0, 1, 2}) {
    EXPECT_EQ(list->collectionView()->numberOfItemsInSection(section), 0);
    EXPECT_EQ(headerSize(*list, section), (gfx::Size{0, 0}));
    EXPECT_EQ(footerSize(*list, section), (gfx::Size{0, 0}));
  }
  EXPECT_FALSE(model->isLoadMore());
  EXPECT_EQ(model->pageNum(), 1);
}

TEST_F(HomeTopicTest, APullDownDuringTheFootersRequestLeavesThatPageAPageOfTheFollowedGroup) {
  script(answer({{"featured", group(topics("F", 3), false)},
                 {"followed", group(topics("A", 6), true)},
                 {"recommend", group(topics("R", 2), false)}}),
         answer({{"followed", group(topics("B", 4), false)}}));
  auto list = makeList();
  auto model = list->topicViewModel();
  loop.runUntilIdle();

  // The footer's page comes late: the server holds it until the pull-down's answer is applied.
  gate.hold([](const devserver::ObservedRequest& r) {
    const auto page = r.parameters.find("page");
    return r.path == "/api/topic_list" && page != r.parameters.end() && page->second != "1";
  });
  pressFooter(*list);
  // Waiting until the footer's request is held makes sure the pull-down goes out after it.
  ASSERT_TRUE(kvtest::runPostedUntil(loop, [&] { return gate.held(); }));
  svc::refreshHeader(*list->collectionView())->beginRefreshing();
  // Two reports means the first load and the pull-down's reload have both been applied before the
  // late page is let through.
  ASSERT_TRUE(kvtest::runPostedUntil(loop, [&] { return reports.size() == 2; }));
  gate.release();
  loop.runUntilIdle();
  loop.runFor(2);

  // The late page is still treated as a page of the followed group. The featured and recommended
  // groups stay as the pull-down left them, and followed becomes A1 to A6 then B1 to B4, 10 items.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[1].kind, kv::kListReload) << "the pull-down's answer";
  EXPECT_EQ(reports[2].kind, kv::kListInsertRowsReloadSections) << "the footer's page, as asked";
  EXPECT_EQ(ids(model->featuredSource()), names("F", 1, 3)) << "not taken for an answer of all groups";
  EXPECT_EQ(ids(model->recommendSource()), names("R", 1, 2));
  auto expected = names("A", 1, 6);
  for (const auto& b : names("B", 1, 4)) expected.push_back(b);
  EXPECT_EQ(ids(model->followedSource()), expected);
  EXPECT_EQ(list->collectionView()->numberOfItemsInSection(1), 10);
  EXPECT_EQ(list->collectionView()->numberOfItemsInSection(0), 3);
}

// --- The tile -----------------------------------------------------------------------------------

using HomeTopicTileTest = kvtest::FeedsTestEnvironment;

TEST_F(HomeTopicTileTest, TileSizeByScreenWidthWithTheThousandthsCut) {
  struct Case {
    ui::ScreenModel screen;
    float width;
  };
  // The expected widths match (screen width - 40) / 3 cut to thousandths. For example, 335 / 3 =
  // 111.666…, which gives 111.666.
  for (const auto& c : {Case{ui::ScreenModel::Phone320x568, 93.333f}, Case{ui::ScreenModel::Phone375x667, 111.666f},
                        Case{ui::ScreenModel::Phone414x736, 124.666f}}) {
    ui::Screen::main().select(c.screen);
    const gfx::Size size = kv::HomeTopicViewCell::itemSize();
    // The values are compared exactly as floats widened to double. The height is 1.4 times the
    // width, computed in float.
    EXPECT_EQ(size.width, static_cast<double>(c.width));
    EXPECT_EQ(size.height, static_cast<double>(1.4f * c.width));
  }
  ui::Screen::main().select(ui::ScreenModel::Phone320x568);
  EXPECT_NEAR(kv::HomeTopicViewCell::itemSize().width, 93.333, 1e-5);
  // 1.4 × 93.333 = 130.6662.
  EXPECT_NEAR(kv::HomeTopicViewCell::itemSize().height, 130.6662, 1e-4);
}

TEST_F(HomeTopicTileTest, TheCardByScreenHeightSignInAndUnreadAndATapClearsTheMark) {
  // One topic has unread pictures and one has none.
  auto topic = kv::TopicModel::fromJSON({{"id", "301"}, {"theme_name", "我的杯子"}, {"unread", 2}}).value();
  auto seen = kv::TopicModel::fromJSON({{"id", "302"}, {"theme_name", "书桌一角"}, {"unread", 0}}).value();
  struct Case {
    ui::ScreenModel screen;
    const char* plain;
    double font;
  };
  auto tileWith = [](const std::shared_ptr<kv::TopicModel>& t) {
    auto tile = std::make_shared<kv::HomeTopicViewCell>(gfx::Rect{{0, 0}, kv::HomeTopicViewCell::itemSize()});
    tile->setTopicModel(t);
    tile->layoutIfNeeded();
    return tile;
  };
  // Only 375 x 667 uses the _i6 card. The 320-wide screens use font 10, and the others use 11.5.
  const Case cases[] = {{ui::ScreenModel::Phone375x667, "home_topic_cell_bg_i6", 11.5},
                        {ui::ScreenModel::Phone320x568, "home_topic_cell_bg", 10},
                        {ui::ScreenModel::Phone414x736, "home_topic_cell_bg", 11.5},
                        {ui::ScreenModel::Phone320x480, "home_topic_cell_bg", 10}};
  // The signed-out pass comes first, because signIn stays in effect.
  for (bool signedIn : {false, true}) {
    if (signedIn) signIn();
    for (const auto& c : cases) {
      ui::Screen::main().select(c.screen);
      SCOPED_TRACE(testing::Message() << c.plain << " " << ui::Screen::main().bounds().height() << " signed in "
                                      << signedIn);
      auto tile = tileWith(topic);
      // Signed in with unread pictures adds "_new"; the topic with none never gets it.
      EXPECT_EQ(tile->backgroundImageView()->image()->bundleName(), std::string(c.plain) + (signedIn ? "_new" : ""));
      EXPECT_EQ(tileWith(seen)->backgroundImageView()->image()->bundleName(), c.plain);
      EXPECT_EQ(tile->titleLabel()->attributedText()->attributesAt(0).font, gfx::Font::systemFont(c.font));
      // The cover a square inside the card, the name under it.
      const gfx::Rect cover = tile->imageView()->frame();
      EXPECT_EQ(cover.width(), cover.height());
      EXPECT_EQ(cover.midX(), tile->bounds().midX());
      EXPECT_GT(tile->titleLabel()->frame().minY(), cover.maxY());
      EXPECT_LT(tile->titleLabel()->frame().maxY(), tile->bounds().height());
    }
  }

  // Signed in, a tap shows the plain card at once and the host gets the group's topics.
  ui::Screen::main().select(ui::ScreenModel::Phone375x667);
  // The model serves a bare collection view directly. Its featured group, section 0, holds the
  // seen topic and then the unread one, so item 1 is the unread topic.
  auto model = std::make_shared<kv::HomeTopicViewModel>();
  model->featuredSource() = {seen, topic};
  auto collection = std::make_shared<ui::CollectionView>(gfx::Rect{0, 0, 375, 667});
  collection->registerClass<kv::HomeTopicViewCell>(kv::HomeTopicViewCell::kReuseIdentifier);
  collection->setDataSource(model);
  collection->setDelegate(model);
  collection->layoutIfNeeded();
  auto shown = std::dynamic_pointer_cast<kv::HomeTopicViewCell>(
      collection->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->backgroundImageView()->image()->bundleName(), "home_topic_cell_bg_i6_new");
  std::string markWhenTold;
  size_t rowsTold = 0;
  // The action records the card's background at the moment the host is told, along with the number
  // of rows it is given.
  model->setDidSelectItemAtIndexPathAction([&](const ui::IndexPath&, const kv::RowList& rows) {
    markWhenTold = shown->backgroundImageView()->image()->bundleName();
    rowsTold = rows.size();
  });
  // Selecting the item clears unread to 0 and shows the plain card before the host is told. The
  // host is given the group's two topics.
  model->didSelectItemAtIndexPath(*collection, ui::IndexPath::forItem(1, 0));
  EXPECT_EQ(topic->unread, 0);
  EXPECT_EQ(markWhenTold, "home_topic_cell_bg_i6");
  EXPECT_EQ(rowsTold, 2u);
}

}  // namespace
