// The related-content list against a loopback server that answers as each case needs: what it
// asks for (a tag, a group without a tag type, signed in and out), paging by "has_more", later
// pages that replace the topics and users (the shown sections follow), answers without pictures,
// failures that keep what is shown, a deleted picture's tile, and the cards' dividers.
#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "feeds/cells/TimelineGridCell.h"
#include "feeds/recommend/RecommendListView.h"
#include "feeds/recommend/RecommendSectionViewCell.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/core/screen.h"
#include "tests/app/discover/discover_test_env.h"

namespace {

using fnd::Value;
using kv::RecommendListView;
using kv::RecommendViewModel;
using kvtest::RecordingServer;
using Params = std::map<std::string, std::string>;

// Builds n picture objects with consecutive ids starting at `first`: pictures(100, 6) gives picids
// "100" to "105", each titled with its own number. Consecutive ids let pictureIds() show both the
// order after paging and which row a deletion removed.
Value pictures(int first, int n) {
  Value out = Value::array();
  for (int i = first; i < first + n; ++i)
    out.push_back({{"picid", std::to_string(i)}, {"title", "照片 " + std::to_string(i)}});
  return out;
}
// One theme per id, holding "id" and "theme_name". shownIds and heldIds read the id back through
// the topic model's tid.
Value topics(std::initializer_list<const char*> ids) {
  Value out = Value::array();
  for (const char* id : ids) out.push_back({{"id", id}, {"theme_name", std::string("话题 ") + id}});
  return out;
}
// Each user is keyed by "didudozed" and carries the same three pictures, 900 to 902. A user card
// therefore has pictures to show, yet the divider test still expects its picture strip to be
// empty.
Value users(std::initializer_list<const char*> ids) {
  Value out = Value::array();
  for (const char* id : ids)
    out.push_back({{"didudozed", id}, {"username", std::string("用户 ") + id}, {"pictures", pictures(900, 3)}});
  return out;
}
// Wraps data in the success envelope {"status": true, "data": ...}. The refusal case in the
// failure test sends status false without this helper.
RecordingServer::Reply ok(const Value& data) { return RecordingServer::json({{"status", true}, {"data", data}}); }

// One call of the view model's load-items action: the kind of update and the rows and sections it
// named. It is recorded before the action is applied, so tests can check what the list was told to
// do.
struct SectionReport {
  long kind;
  kv::IndexPathList paths;
  kv::SectionSet sections;
};

// Each test serves canned answers, opens the list, drives paging or a refresh through the view
// model, and then compares what is laid out with what the model holds.
class RecommendListTest : public kvtest::AccountTestEnvironment {
 protected:
  void SetUp() override {
    AccountTestEnvironment::SetUp();
    // The 375 x 667 phone matches the 375 x 667 frame that open() gives the list.
    ui::Screen::main().select(ui::ScreenModel::Phone375x667);
  }
  // Answers page N with `pages[N - 1]`; later pages with an empty block.
  void serve(std::vector<RecordingServer::Reply> pages) {
    // The handler reads the request's "page" parameter. With three replies, page 2 gets pages[1]
    // and page 4 gets a block with an empty "pictures" array.
    server.on("/api/related_pics", [pages](const RecordingServer::Request& r) {
      const size_t page = std::stoul(r.params.at("page"));
      return page <= pages.size() ? pages[page - 1] : ok({{"pictures", Value::array()}});
    });
  }
  // The list on the window, its first page in.
  void open(std::shared_ptr<kv::RecommendModel> recommend = kvtest::relatedTagModel()) {
    // The list starts from the given model. By default that is the shared related-tag model, whose
    // request is checked as keyword 504, type 5, tag_type 0.
    list = RecommendListView::create(gfx::Rect(0, 0, 375, 667), std::move(recommend));
    root->view()->addSubview(list);
    auto model = list->viewModel();
    // Keeps the list's own action so the wrapper can forward to it. Without forwarding, the
    // collection view would never apply the update.
    auto applies = model->loadItemsAction();
    // Pushes the report first and then applies it, so after settle() reports.back() describes the
    // update that produced the current layout.
    model->setLoadItemsAction([this, applies](long kind, const kv::IndexPathList& paths, const kv::SectionSet& sections,
                                              const std::optional<fnd::Error>& error) {
      reports.push_back({kind, paths, sections});
      applies(kind, paths, sections, error);
    });
    // Settling here means the first page's answer and layout are done before any test reads
    // reports or cells.
    settle();
  }
  void settle() {
    // Idle lets the server answer and the load action run. The layout pass after it creates cells,
    // so cellForItemAtIndexPath can find them.
    loop.runUntilIdle();
    list->collectionView()->layoutIfNeeded();
  }
  void loadMore() {
    // An ASSERT inside a void helper only returns from loadMore, not from the test, so later
    // checks in the test still run.
    ASSERT_TRUE(model().isLoadMore());
    // With load-more on, requestData asks for the model's current pageNum. After the first page,
    // that is 2.
    model().requestData();
    settle();
  }
  RecommendViewModel& model() { return *list->recommendViewModel(); }
  ui::CollectionView& collection() { return *list->collectionView(); }
  std::vector<Params> sent() {
    std::vector<Params> out;
    // `auto r` copies each recorded request, so erasing the varying "appid", "version" and "sign"
    // keys leaves the server's record as it was. Each entry can then be compared whole with a
    // case's expected parameters.
    for (auto r : server.requests("/api/related_pics")) {
      for (const char* key : {"appid", "version", "sign"}) r.params.erase(key);
      out.push_back(r.params);
    }
    return out;
  }
  // The ids the list's shown cards hold in `section`, laid out from the top.
  std::vector<std::string> shownIds(int section) {
    std::vector<std::string> out;
    // A topic card gives its tid and a user card its didudozed, "?" if that id is unset. Any other
    // cell, or none, gives "-", so a card of the wrong type shows up in the comparison.
    for (int i = 0; i < collection().numberOfItemsInSection(section); ++i) {
      auto cell = collection().cellForItemAtIndexPath(ui::IndexPath::forItem(i, section));
      auto card = std::dynamic_pointer_cast<kv::RecommendSectionViewCell>(cell);
      if (card && card->topicModel()) out.push_back(card->topicModel()->tid.value_or("?"));
      else if (card && card->userModel()) out.push_back(card->userModel()->didudozed.value_or("?"));
      else out.push_back("-");
    }
    return out;
  }
  // What the view model holds, as the ids shownIds gives.
  std::vector<std::string> heldIds(int section) {
    std::vector<std::string> out;
    // Section 0 is compared with topicData; any other section number is compared with userData.
    if (section == 0)
      for (const auto& t : model().topicData()) out.push_back(t->tid.value_or("?"));
    else
      for (const auto& u : model().userData()) out.push_back(u->didudozed.value_or("?"));
    return out;
  }
  std::vector<std::string> pictureIds() {
    std::vector<std::string> out;
    // Each row of dataSource is read as a PictureModel, in grid order.
    for (const auto& row : model().dataSource())
      out.push_back(std::dynamic_pointer_cast<kv::PictureModel>(row)->picid.value_or("?"));
    return out;
  }

  std::shared_ptr<RecommendListView> list;
  // Reports accumulate for the whole test and are never cleared, so tests only look at back().
  std::vector<SectionReport> reports;
};

TEST_F(RecommendListTest, AsksForTheKeywordItsTypeAndTagTypeSignedInAndOut) {
  // A group of type 3 with its keyword. The expected parameters for it have no tag_type.
  auto group = kv::RecommendModel::fromJSON({{"type", 3}, {"keyword", "搪瓷杯"}, {"title", "搪瓷杯"}}).value();
  struct Case {
    const char* name;
    std::shared_ptr<kv::RecommendModel> recommend;
    bool signedIn;
    Params expected;
  };
  // pic_count is 5 in every case. The tag cases differ only in being signed in, and that case
  // comes last because signIn() at its turn is never undone.
  const std::vector<Case> cases = {
      {"tag",
       kvtest::relatedTagModel(),
       false,
       {{"page", "1"}, {"keyword", "504"}, {"type", "5"}, {"pic_count", "5"}, {"tag_type", "0"}}},
      {"group without a tag type",
       group,
       false,
       {{"page", "1"}, {"keyword", "搪瓷杯"}, {"type", "3"}, {"pic_count", "5"}}},
      {"tag, signed in",
       kvtest::relatedTagModel(),
       true,
       {{"page", "1"}, {"keyword", "504"}, {"type", "5"}, {"pic_count", "5"}, {"tag_type", "0"}}},
  };
  // The handler is registered once, before the loop, and answers every case. server.clear() before
  // each open keeps sent() to that case's single request.
  serve({ok({{"pictures", pictures(1, 2)}})});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.signedIn) signIn();
    server.clear();
    open(c.recommend);
    Params expected = c.expected;
    // When signed in, every item of the account's userData is added to the expected parameters as
    // a string.
    if (c.signedIn)
      for (const auto& [key, value] : manager()->userData()->items()) expected[key] = value.get<std::string>();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], expected);
    const auto& request = model().request();
    ASSERT_NE(request, nullptr);
    // The test expects both the timeout and the cache time to read 20.
    EXPECT_EQ(request->timeoutInterval(), 20);
    EXPECT_EQ(request->timeinFromCache(), 20);
    // Takes the list off the window before the next case's open() adds a new one in its place.
    list->removeFromSuperview();
  }
}

TEST_F(RecommendListTest, PagesByHasMoreAndALaterPageReplacesTheTopicsAndUsersShown) {
  // Four pages: 6 pictures, then 4 more, then none, then 2 more without topics or users.
  serve({ok({{"themes", topics({"1", "2"})},
             {"users", users({"11", "12", "13"})},
             {"pictures", pictures(100, 6)},
             {"has_more", true}}),
         // The same numbers of topics and users, other ones.
         ok({{"themes", topics({"3", "4"})},
             {"users", users({"14", "15", "16"})},
             {"pictures", pictures(106, 4)},
             {"has_more", true}}),
         // Fewer of them, and no pictures.
         ok({{"themes", topics({"5"})}, {"users", Value::array()}, {"pictures", Value::array()}, {"has_more", false}}),
         // Nothing about topics or users: they stay.
         ok({{"pictures", pictures(110, 2)}})});
  open();
  EXPECT_EQ(reports.back().kind, kv::kListReload);
  EXPECT_EQ(shownIds(0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(shownIds(1), (std::vector<std::string>{"11", "12", "13"}));
  EXPECT_EQ(collection().numberOfItemsInSection(2), 6);
  // pageNum already names the next page to ask for.
  EXPECT_EQ(model().pageNum(), 2);

  loadMore();
  // The second page inserts 4 rows at items 6 to 9 of section 2. The reported kind also reloads
  // sections, so the replaced topics and users redraw.
  EXPECT_EQ(reports.back().kind, kv::kListInsertRowsReloadSections);
  EXPECT_EQ(reports.back().paths.front(), ui::IndexPath::forItem(6, 2));
  EXPECT_EQ(reports.back().paths.size(), 4u);
  EXPECT_EQ(shownIds(0), heldIds(0));
  EXPECT_EQ(shownIds(0), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(shownIds(1), (std::vector<std::string>{"14", "15", "16"}));
  EXPECT_EQ(collection().numberOfItemsInSection(2), 10);

  // Without pictures the paging stays where it was; the replaced lists still show.
  loadMore();
  // Topics become just "5" and users become empty, while the grid stays at 10. pageNum stays at 3
  // and load-more stays on.
  EXPECT_EQ(shownIds(0), (std::vector<std::string>{"5"}));
  EXPECT_TRUE(shownIds(1).empty());
  EXPECT_EQ(collection().numberOfItemsInSection(2), 10);
  EXPECT_TRUE(model().isLoadMore());
  EXPECT_EQ(model().pageNum(), 3);
  EXPECT_EQ(model().headerSize(1), gfx::Size(0, 0)) << "no heading over no users";

  // Jumping to page 4 skips asking for page 3 again, so the server's last reply (pictures 110 and
  // 111) comes next.
  model().setPageNum(4);
  loadMore();
  // With no themes or users in the answer, only rows are inserted, and the topic "5" stays shown.
  EXPECT_EQ(reports.back().kind, kv::kListInsertRows);
  EXPECT_EQ(shownIds(0), (std::vector<std::string>{"5"}));
  EXPECT_EQ(collection().numberOfItemsInSection(2), 12);
  EXPECT_FALSE(model().isLoadMore()) << "no has_more: load-more off";
}

TEST_F(RecommendListTest, AnswersWithoutPicturesAndFailuresKeepWhatIsShown) {
  // A first page without pictures: nothing to show, no placeholder text.
  serve({ok({{"pictures", Value::array()}, {"has_more", true}})});
  open();
  EXPECT_EQ(reports.back().kind, kv::kListNothingNew);
  EXPECT_TRUE(model().dataSource().empty());
  EXPECT_FALSE(model().isLoadMore());

  // Then a page, and bad answers to a pull-down: a server error (answered from the stored
  // page), a refusal, data of another shape. None changes what is shown.
  serve({ok({{"themes", topics({"1"})}, {"users", users({"11"})}, {"pictures", pictures(1, 3)}, {"has_more", true}})});
  // 30 is more than the 20 that timeinFromCache reported in the request test.
  loop.runFor(30);  // past the cache window
  // Turning load-more off makes requestData a pull-down refresh instead of a request for the next
  // page.
  model().setIsLoadMore(false);
  model().requestData();
  settle();
  ASSERT_EQ(pictureIds().size(), 3u);
  // A 500 status is reported as a reload, while a refusal and data of the wrong shape are reported
  // as errors.
  const std::vector<std::pair<RecordingServer::Reply, long>> bad = {
      {RecordingServer::Reply{500, "oops"}, kv::kListReload},
      {RecordingServer::json({{"status", false}, {"message", "服务器维护中"}}), kv::kListError},
      {ok("oops"), kv::kListError}};
  for (const auto& [reply, kind] : bad) {
    SCOPED_TRACE(reply.body);
    serve({reply});
    loop.runFor(30);
    model().setIsLoadMore(false);
    model().requestData();
    settle();
    EXPECT_EQ(reports.back().kind, kind);
    // Whatever the reply, the three pictures, one topic and one user stay in both the model and
    // the layout.
    EXPECT_EQ(pictureIds(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(shownIds(0), (std::vector<std::string>{"1"}));
    EXPECT_EQ(shownIds(1), (std::vector<std::string>{"11"}));
    EXPECT_EQ(collection().numberOfItemsInSection(2), 3);
  }
}

TEST_F(RecommendListTest, ADeletedPictureLeavesTheGridAndOthersChangeNothing) {
  serve({ok({{"themes", topics({"1"})}, {"users", users({"11"})}, {"pictures", pictures(1, 5)}})});
  open();
  // Posts the delete-picture notification with the given object, then settles so the grid's change
  // is laid out.
  auto post = [&](std::shared_ptr<kv::PictureModel> p) {
    fnd::NotificationCenter::defaultCenter()->post(kv::NotificationDeletePicture, p);
    settle();
  };
  // A fresh object that holds only picid "3" still removes row "3", so deletion matches by id
  // rather than by the same object.
  auto third = std::make_shared<kv::PictureModel>();
  third->picid = "3";
  post(third);
  EXPECT_EQ(pictureIds(), (std::vector<std::string>{"1", "2", "4", "5"}));
  EXPECT_EQ(collection().numberOfItemsInSection(2), 4);
  // After the deletion, the tile at item 2 is rebound to picture "4".
  auto tile = std::dynamic_pointer_cast<kv::TimelineGridCell>(
      collection().cellForItemAtIndexPath(ui::IndexPath::forItem(2, 2)));
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->pictureModel()->picid, "4");

  // An id not in the grid and a null object both leave the pictures, topics and users as they
  // were.
  auto elsewhere = std::make_shared<kv::PictureModel>();
  elsewhere->picid = "99";
  post(elsewhere);
  post(nullptr);
  EXPECT_EQ(pictureIds().size(), 4u);
  EXPECT_EQ(shownIds(0).size(), 1u);
  EXPECT_EQ(shownIds(1).size(), 1u);
}

TEST_F(RecommendListTest, EveryCardButTheLastOfItsSectionHasADividerAlsoAfterReuse) {
  serve({ok({{"themes", topics({"1", "2", "3"})}, {"users", users({"11", "12"})}, {"pictures", pictures(1, 2)}})});
  open();
  // A card counts as having a divider only if its line view is visible and that line's bottom edge
  // meets the card's bottom edge.
  auto dividers = [&](int section) {
    std::vector<bool> out;
    for (int i = 0; i < collection().numberOfItemsInSection(section); ++i) {
      auto card = std::dynamic_pointer_cast<kv::RecommendSectionViewCell>(
          collection().cellForItemAtIndexPath(ui::IndexPath::forItem(i, section)));
      out.push_back(card && !card->lineView()->isHidden() &&
                    card->lineView()->frame().maxY() == card->bounds().height());
    }
    return out;
  };
  // Only the last card of each section lacks a divider: three topics give true, true, false.
  EXPECT_EQ(dividers(0), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(dividers(1), (std::vector<bool>{true, false}));
  // User cards keep their strip empty in this low card.
  auto user = std::dynamic_pointer_cast<kv::RecommendSectionViewCell>(
      collection().cellForItemAtIndexPath(ui::IndexPath::forItem(0, 1)));
  ASSERT_NE(user, nullptr);
  // The user card's picture strip has an empty frame, even though every user carries three
  // pictures.
  EXPECT_TRUE(user->pictureView()->frame().isEmpty());

  // The cards come back from the reuse queue for other rows: the last ones gain a divider, the
  // others lose it.
  serve({ok({{"themes", topics({"4", "5"})}, {"users", users({"14", "15", "16"})}, {"pictures", pictures(1, 2)}})});
  loop.runFor(30);
  model().setIsLoadMore(false);
  model().requestData();
  settle();
  EXPECT_EQ(dividers(0), (std::vector<bool>{true, false}));
  EXPECT_EQ(dividers(1), (std::vector<bool>{true, true, false}));
}

}  // namespace
