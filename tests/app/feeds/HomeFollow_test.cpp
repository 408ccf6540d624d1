// The home screen's following timeline over the development server: what each load asks for
// and where its answer goes (a table of scripted answers), the sample's pages as the signed-in
// user pages through them, the picture just published put on top, and a deleted one taken out.
#include "feeds/home/HomeFollowView.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Managers/AppConstants.h"
#include "feeds/cells/TimelineViewCell.h"
#include "services/refresh/refresh_footer.h"
#include "services/refresh/refresh_header.h"
#include "tests/app/feeds/feeds_test_env.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;

Value picture(const std::string& id, const std::string& time) {
  return {{"picid", id},
          {"create_time", time},
          {"src", "{server}/images/photo-" + std::to_string(id.size() % 5) + ".jpg"},
          {"desc", "第" + id + "张"},
          {"owner", {{"didudozed", "20016"}, {"username", "Coco"}}}};
}
Value page(const std::vector<Value>& pictures, bool hasMore) {
  Value list = Value::array();
  for (const auto& p : pictures) list.push_back(p);
  return {{"status", true}, {"data", {{"pictures", list}, {"has_more", hasMore}}}};
}

std::vector<std::string> picids(const kv::RowList& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(std::static_pointer_cast<kv::PictureModel>(row)->picid.value_or(""));
  return out;
}

class HomeFollowTest : public kvtest::FeedsTestEnvironment {
 protected:
  // The sample community, with room for scripted answers.
  fs::path dataDir() override {
    data_ = sampleWithScriptedAnswers();
    return data_;
  }

  // The next "timeline" answers: `answer` for a request whose "time" is `time`, a refusal for
  // any other time; without `time`, `answer` whatever comes.
  void script(const Value& answer, const std::optional<std::string>& time = std::nullopt) {
    const Value refusal = {{"status", false}, {"message", "not the time expected"}};
    const Value file = time ? Value{{"by", "time"}, {"variants", {{*time, answer}}}, {"otherwise", refusal}}
                            : Value{{"by", "time"}, {"variants", Value::object()}, {"otherwise", answer}};
    std::ofstream(data_ / "api/timeline.json") << file.dump();
  }

  std::shared_ptr<kv::HomeFollowView> makeList() {
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto list = std::make_shared<kv::HomeFollowView>(window->bounds());
    list->setLoadDataSourceAction([this](long kind, const std::optional<fnd::Error>&) { results.push_back(kind); });
    window->addSubview(list);
    return list;
  }
  void pullDown(kv::HomeFollowView& list) {
    svc::refreshHeader(*list.collectionView())->beginRefreshing();
    loop.runUntilIdle();
    loop.runFor(kv::BaseListView::kPullDownResultDelay);
    loop.runFor(1);
  }
  // What the footer asks of the view model when the end comes into view.
  void loadMore(kv::HomeFollowView& list) {
    auto model = list.viewModel();
    model->setRefreshType(kv::kRefreshLoadMore);
    model->setIsLoadMore(true);
    model->requestData();
    loop.runUntilIdle();
  }

  fs::path data_;
  std::vector<long> results;
};

TEST_F(HomeFollowTest, EachLoadAsksByItsKindAndPutsTheAnswerInItsPlace) {
  const std::string t3 = "2026-12-11 20:00:00", t1 = "2026-12-11 18:00:00";
  const Value p3 = picture("3", t3), p2 = picture("2", "2026-12-11 19:00:00"), p1 = picture("1", t1);
  const Value n2 = picture("n2", "2026-12-11 22:00:00"), n1 = picture("n1", "2026-12-11 21:00:00");
  const Value o1 = picture("o1", "2026-12-11 17:00:00"), o2 = picture("o2", "2026-12-11 16:00:00");
  enum class Act { PullDown, LoadMore, Reload };
  struct Case {
    const char* name;
    Value first;  // the first page
    Act act;
    std::optional<std::string> time;  // the "time" the second load sends (none: no time, no pull_type)
    Value answer;                     // null: the server refuses
    long kind;
    std::vector<std::string> rows;
    bool loadMore;  // paging on afterwards
    long page;
    bool footer;  // load-more enabled
  };
  const std::vector<Case> cases = {
      {"a pull-down over rows puts the newer ones on top",
       page({p3, p2, p1}, false),
       Act::PullDown,
       t3,
       page({n2, n1}, false),
       kv::kListInsertRows,
       {"n2", "n1", "3", "2", "1"},
       false,
       1,
       false},
      {"a pull-down over no rows replaces them",
       page({}, false),
       Act::PullDown,
       std::nullopt,
       page({p3, p2, p1}, true),
       kv::kListReload,
       {"3", "2", "1"},
       true,
       2,
       true},
      {"a load-more appends the older ones",
       page({p3, p2, p1}, true),
       Act::LoadMore,
       t1,
       page({o1, o2}, false),
       kv::kListInsertRows,
       {"3", "2", "1", "o1", "o2"},
       false,
       2,
       false},
      {"an empty answer keeps the rows but still pages",
       page({p3, p2, p1}, true),
       Act::PullDown,
       t3,
       page({}, false),
       kv::kListNothingNew,
       {"3", "2", "1"},
       false,
       1,
       false},
      // (the pull-down itself starts again from page 1; the footer stays as the first page left it)
      {"a failure keeps the rows and the paging",
       page({p3, p2, p1}, true),
       Act::PullDown,
       t3,
       nullptr,
       kv::kListError,
       {"3", "2", "1"},
       false,
       1,
       true},
      {"the host's reload replaces the rows from page 1",
       page({p3, p2, p1}, true),
       Act::Reload,
       std::nullopt,
       page({n1, p3}, false),
       kv::kListReload,
       {"n1", "3"},
       false,
       1,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    script(c.first);
    auto list = makeList();
    loop.runUntilIdle();
    auto model = list->followViewModel();
    const bool firstEmpty = c.first["data"]["pictures"].empty();
    EXPECT_EQ(results, std::vector<long>{firstEmpty ? kv::kListNothingNew : kv::kListReload}) << "the first load";

    if (c.answer.is_null()) {
      server->faults().add("timeline", {.kind = devserver::Fault::Kind::Refuse, .message = "服务器繁忙"});
    }
    script(c.answer.is_null() ? page({}, false) : c.answer, c.time);
    if (c.act == Act::PullDown) pullDown(*list);
    if (c.act == Act::LoadMore) loadMore(*list);
    if (c.act == Act::Reload) {
      list->requestData();
      loop.runUntilIdle();
    }
    EXPECT_EQ(results.back(), c.kind);
    EXPECT_EQ(picids(model->dataSource()), c.rows);
    EXPECT_EQ(list->collectionView()->numberOfItemsInSection(0), static_cast<int>(c.rows.size()));
    EXPECT_EQ(model->isLoadMore(), c.loadMore);
    EXPECT_EQ(model->pageNum(), c.page);
    EXPECT_EQ(svc::refreshFooter(*list->collectionView())->isEnabled(), c.footer);
    list->removeFromSuperview();
  }

  // Signed out, no sign-in parameters; "time" and "pull_type" only over rows.
  const std::set<std::string> plain = {"appid", "page", "sign", "version"};
  std::set<std::string> paged = plain;
  paged.insert({"pull_type", "time"});
  const auto sent = parameterNamesAfterStop("timeline");
  ASSERT_EQ(sent.size(), 2 * cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(sent[2 * i], plain) << cases[i].name;
    EXPECT_EQ(sent[2 * i + 1], cases[i].time ? paged : plain) << cases[i].name;
  }
}

TEST_F(HomeFollowTest, TheSignedInUserPagesThroughTheSamplesTimelineToItsEnd) {
  signIn();
  auto list = makeList();
  auto model = list->followViewModel();
  EXPECT_EQ(list->collectionView()->contentInset(), (gfx::EdgeInsets{64, 0, 49, 0}));
  EXPECT_EQ(model->request()->timeoutInterval(), 20);
  loop.runUntilIdle();

  auto serverPicids = [&](Value parameters) {
    parameters["didudozed"] = "10086";
    parameters["token"] = "sample-token-10086";
    std::vector<std::string> out;
    const Value answer = serverAnswer("timeline", parameters);
    for (const auto& p : answer["data"]["pictures"]) out.push_back(p["picid"]);
    return out;
  };
  const auto first = serverPicids(Value::object({{"page", 1}}));
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(picids(model->dataSource()), first);
  EXPECT_TRUE(svc::refreshFooter(*list->collectionView())->isEnabled());

  // The cards as the card's height function sizes them, W - 20 wide, 20 apart.
  list->collectionView()->layoutIfNeeded();
  auto a0 = list->collectionView()->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
  auto a1 = list->collectionView()->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
  ASSERT_TRUE(a0 && a1);
  auto p0 = std::static_pointer_cast<kv::PictureModel>(model->dataSource()[0]);
  EXPECT_EQ(a0->frame, (gfx::Rect{10, 10, 355, kv::TimelineViewCell::heighForCelltWithPictureModel(*p0)}));
  EXPECT_EQ(a1->frame.minY(), a0->frame.maxY() + 20);
  EXPECT_EQ(list->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))->className(),
            "TimelineViewCell");

  // Each further page is the server's page after the last card, until a short one ends the list.
  size_t pages = 1;
  for (size_t shown = 20; svc::refreshFooter(*list->collectionView())->isEnabled(); ++pages) {
    ASSERT_LT(pages, 10u) << "the list never ends";
    const std::string lastTime = *std::static_pointer_cast<kv::PictureModel>(model->dataSource().back())->create_time;
    const auto expected = serverPicids(
        Value::object({{"page", static_cast<int>(pages) + 1}, {"time", lastTime}, {"pull_type", "1"}}));
    loadMore(*list);
    auto all = picids(model->dataSource());
    ASSERT_EQ(all.size(), shown + expected.size());
    EXPECT_EQ(std::vector<std::string>(all.begin() + shown, all.end()), expected);
    shown = all.size();
    if (expected.size() < 20) {
      EXPECT_FALSE(svc::refreshFooter(*list->collectionView())->isEnabled()) << "the end";
    }
  }
  EXPECT_GE(pages, 2u);

  const auto sent = parameterNamesAfterStop("timeline");
  ASSERT_EQ(sent.size(), pages);
  std::set<std::string> plain = {"appid", "page", "sign", "version"};
  for (const auto& [name, value] : kv::AccountManager::sharedManager()->userData()->items()) plain.insert(name);
  ASSERT_TRUE(plain.count("didudozed") && plain.count("token"));
  std::set<std::string> paged = plain;
  paged.insert({"pull_type", "time"});
  EXPECT_EQ(sent.front(), plain);
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i], paged) << "page " << i + 1;
}

TEST_F(HomeFollowTest, ThePublishedPictureGoesOnTopAndADeletedOneComesOutOnce) {
  script(page(
      {picture("a", "2026-12-11 20:00:00"), picture("b", "2026-12-11 19:00:00"), picture("a", "2026-12-11 18:00:00")},
      false));
  auto list = makeList();
  auto model = list->followViewModel();
  loop.runUntilIdle();
  results.clear();

  // The new picture is row 0 at once, without a request or a reported result.
  auto published = kv::PictureModel::fromJSON(picture("new", "2026-12-12 00:00:00"));
  ASSERT_TRUE(published.ok());
  list->insertNewPictureModel(published.value());
  EXPECT_EQ(picids(model->dataSource()), (std::vector<std::string>{"new", "a", "b", "a"}));
  EXPECT_EQ(list->collectionView()->numberOfItemsInSection(0), 4);
  EXPECT_TRUE(results.empty());

  // Deleted: the first row of that picture only; nothing for no picture or one not listed.
  auto center = fnd::NotificationCenter::defaultCenter();
  auto a = kv::PictureModel::fromJSON(picture("a", "")).value();
  center->post(kv::NotificationDeletePicture, a);
  EXPECT_EQ(picids(model->dataSource()), (std::vector<std::string>{"new", "b", "a"}));
  EXPECT_EQ(list->collectionView()->numberOfItemsInSection(0), 3);
  center->post(kv::NotificationDeletePicture);
  center->post(kv::NotificationDeletePicture, kv::PictureModel::fromJSON(picture("zzz", "")).value());
  center->post(kv::NotificationDeletePicture, std::make_shared<kv::PictureModel>());
  EXPECT_EQ(picids(model->dataSource()), (std::vector<std::string>{"new", "b", "a"}));

  // No picture to put on top: the timeline loads again from page 1.
  script(page({picture("c", "2026-12-12 00:00:00")}, false));
  list->insertNewPictureModel(nullptr);
  loop.runUntilIdle();
  EXPECT_EQ(results, std::vector<long>{kv::kListReload});
  EXPECT_EQ(picids(model->dataSource()), std::vector<std::string>{"c"});
  EXPECT_EQ(list->collectionView()->numberOfItemsInSection(0), 1);

  // Once the list is gone the notification reaches nothing.
  list.reset();
  window.reset();
  center->post(kv::NotificationDeletePicture, a);
}

}  // namespace
