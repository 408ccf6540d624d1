// The likers list and the goods page's pictures against a loopback server that records what it
// is asked: the parameters signed out and in, the paging at 19 and 20 rows and an empty second
// page, a reopening within the cache window, and a pull-down racing a load-more. Both lists page
// the same way, so each case runs over both.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "goods/GoodsDetailViewModel.h"
#include "models/CoreModels.h"
#include "picture/PictureLikeUsersViewModel.h"
#include "tests/app/account/account_test_env.h"

namespace {

using fnd::Value;
using kvtest::RecordingServer;
using Params = std::map<std::string, std::string>;

// What differs between the two lists.
struct List {
  const char* name;
  const char* path;
  double cacheWindow;
  std::function<std::shared_ptr<kv::BaseViewModel>(const std::string& picid)> make;
  // An answer with rows first .. first + n - 1.
  std::function<Value(int n, int first)> answer;
  std::function<std::string(const kv::ModelPtr&)> rowId;
  std::function<std::shared_ptr<kv::KVHTTPRequest>(kv::BaseViewModel&)> request;
};

Value rows(const char* key, int n, int first) {
  Value out = Value::array();
  for (int i = first; i < first + n; ++i) out.push_back({{key, std::to_string(i)}});
  return out;
}

const List kLists[] = {
    {"likers", "/api/like_user_list", 20,
     [](const std::string& picid) { return std::make_shared<kv::PictureLikeUsersViewModel>(picid); },
     [](int n, int first) {
       return Value{{"like_user_list", rows("didudozed", n, first)}, {"has_more", false}};
     },
     [](const kv::ModelPtr& row) { return std::dynamic_pointer_cast<kv::UserModel>(row)->didudozed.value_or("?"); },
     [](kv::BaseViewModel& m) { return static_cast<kv::PictureLikeUsersViewModel&>(m).request(); }},
    {"goods pictures", "/api/goods_detail", 60,
     [](const std::string& picid) { return std::make_shared<kv::GoodsDetailViewModel>(picid); },
     [](int n, int first) {
       return Value{
           {"goods", {{"id", "g1"}, {"title", "搪瓷杯"}}}, {"pictures", rows("picid", n, first)}, {"has_more", true}};
     },
     [](const kv::ModelPtr& row) { return std::dynamic_pointer_cast<kv::PictureModel>(row)->picid.value_or("?"); },
     [](kv::BaseViewModel& m) { return static_cast<kv::GoodsDetailViewModel&>(m).request(); }},
};

RecordingServer::Reply envelope(const Value& data) { return RecordingServer::json({{"status", true}, {"data", data}}); }

class PagedListsTest : public kvtest::AccountTestEnvironment, public testing::WithParamInterface<List> {
 protected:
  const List& list() const { return GetParam(); }

  // A model of the list for `picid` that records what it reports.
  std::shared_ptr<kv::BaseViewModel> make(const std::string& picid = "10700") {
    auto model = list().make(picid);
    model->setLoadItemsAction([this](long kind, const kv::IndexPathList&, const kv::SectionSet&,
                                     const std::optional<fnd::Error>&) { results.push_back(kind); });
    model->setLoadMoreEnabledAction([this](bool on) { loadMore.push_back(on); });
    return model;
  }
  static void load(kv::BaseViewModel& model, bool more) {
    model.setIsLoadMore(more);
    model.requestData();
  }
  // Serves pages of `sizes` (page 1 is sizes[0] rows from 1, page 2 the next rows, ...).
  void servePages(std::vector<int> sizes) {
    server.on(list().path, [this, sizes](const RecordingServer::Request& r) {
      const size_t page = std::stoul(r.params.at("page"));
      int first = 1;
      for (size_t i = 0; i + 1 < page && i < sizes.size(); ++i) first += sizes[i];
      return envelope(list().answer(page <= sizes.size() ? sizes[page - 1] : 0, first));
    });
  }
  std::vector<Params> sent() {
    std::vector<Params> out;
    for (auto r : server.requests(list().path)) {
      for (const char* key : {"appid", "version", "sign"}) r.params.erase(key);
      out.push_back(r.params);
    }
    return out;
  }
  std::vector<std::string> ids(const kv::BaseViewModel& model) {
    std::vector<std::string> out;
    for (const auto& row : model.dataSource()) out.push_back(list().rowId(row));
    return out;
  }
  static std::vector<std::string> range(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back(std::to_string(i));
    return out;
  }

  std::vector<long> results;
  std::vector<bool> loadMore;
};

TEST_P(PagedListsTest, AsksWithPageAndPictureSignedOutAndWithTheSignInFieldsSignedIn) {
  servePages({3});
  auto model = make("10700");
  load(*model, false);
  loop.runUntilIdle();
  EXPECT_EQ(sent(), std::vector<Params>{(Params{{"page", "1"}, {"picid", "10700"}})});
  EXPECT_EQ(model->dataSource().size(), 3u) << "signed out, the list still loads";

  signIn();  // forgets the requests so far
  loop.runFor(list().cacheWindow + 1);
  auto again = make("10700");
  load(*again, false);
  loop.runUntilIdle();
  Params signedIn{{"page", "1"}, {"picid", "10700"}};
  for (const auto& [key, value] : manager()->userData()->items()) signedIn[key] = value.get<std::string>();
  EXPECT_GT(signedIn.size(), 2u);
  EXPECT_EQ(sent(), std::vector<Params>{signedIn});
  auto request = list().request(*again);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->timeoutInterval(), 20);
  EXPECT_EQ(request->timeinFromCache(), list().cacheWindow);
}

TEST_P(PagedListsTest, TwentyRowsTurnLoadMoreOnAndAnEmptySecondPageKeepsIt) {
  struct Case {
    int first;
    bool more;
    long nextPage;
  };
  for (const Case& c : {Case{19, false, 1}, Case{20, true, 2}}) {
    SCOPED_TRACE(c.first);
    server.clear();
    results.clear();
    loadMore.clear();
    servePages({c.first});
    auto model = make("picture-" + std::to_string(c.first));
    load(*model, false);
    loop.runUntilIdle();
    EXPECT_EQ(results, std::vector<long>{kv::kListReload});
    EXPECT_EQ(loadMore, std::vector<bool>{c.more});
    EXPECT_EQ(model->isLoadMore(), c.more);
    EXPECT_EQ(model->pageNum(), c.nextPage);
    if (!c.more) continue;

    // Page 2 comes back empty: nothing new, and the list stays ready for page 2.
    load(*model, true);
    loop.runUntilIdle();
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[1].at("page"), "2");
    EXPECT_EQ(results.back(), kv::kListNothingNew);
    EXPECT_TRUE(model->isLoadMore());
    EXPECT_EQ(model->pageNum(), 2);
    EXPECT_EQ(model->dataSource().size(), 20u);
  }
}

TEST_P(PagedListsTest, AReopeningWithinTheCacheWindowSendsNothing) {
  servePages({20, 5});
  auto first = make();
  load(*first, false);
  loop.runUntilIdle();
  ASSERT_EQ(sent().size(), 1u);

  loop.runFor(list().cacheWindow - 1);
  results.clear();
  auto reopened = make();
  load(*reopened, false);
  loop.runUntilIdle();
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_EQ(results, std::vector<long>{kv::kListReload});
  EXPECT_EQ(ids(*reopened), range(1, 20));

  loop.runFor(2);
  auto late = make();
  load(*late, false);
  loop.runUntilIdle();
  EXPECT_EQ(sent().size(), 2u);
}

TEST_P(PagedListsTest, APullDownWhileALoadMoreRunsKeepsThePagesInOrder) {
  // Page 2 is held at the server; the pull-down's page 1 is answered only once page 2's answer
  // has been applied, so page 2 arrives after the pull-down went out and before its answer.
  std::atomic<bool> holdPageTwo = false, gatePageOne = false;
  std::mutex gate;
  std::condition_variable applied;
  bool pageTwoApplied = false;  // guarded by `gate`
  server.on(list().path, [&](const RecordingServer::Request& r) {
    const std::string page = r.params.at("page");
    if (page == "2" && holdPageTwo.exchange(false)) server.hold();
    if (page == "1" && gatePageOne.exchange(false)) {
      std::unique_lock lock(gate);
      // Bounded only so that a broken list fails the test rather than hangs it.
      applied.wait_for(lock, std::chrono::seconds(60), [&] { return pageTwoApplied; });
    }
    return envelope(list().answer(20, page == "1" ? 1 : 21));
  });
  auto model = make();
  load(*model, false);
  loop.runUntilIdle();
  ASSERT_EQ(ids(*model), range(1, 20));
  loop.runFor(list().cacheWindow + 1);  // the pull-down goes to the server

  model->setLoadItemsAction(
      [&](long kind, const kv::IndexPathList&, const kv::SectionSet&, const std::optional<fnd::Error>&) {
        results.push_back(kind);
        if (kind == kv::kListInsertRows) {
          std::lock_guard lock(gate);
          pageTwoApplied = true;
          applied.notify_all();
        }
      });
  holdPageTwo = true;
  results.clear();
  load(*model, true);
  ASSERT_TRUE(server.waitForHeld(1));
  gatePageOne = true;
  load(*model, false);
  server.release();
  loop.runUntilIdle();

  EXPECT_EQ(results, (std::vector<long>{kv::kListInsertRows, kv::kListReload}));
  EXPECT_EQ(ids(*model), range(1, 20));
  EXPECT_TRUE(model->isLoadMore());
  EXPECT_EQ(model->pageNum(), 2);
}

class GoodsRecordTest : public kvtest::AccountTestEnvironment {};

TEST_F(GoodsRecordTest, TheHeadersRecordIsTheLatestAnswersGoodsKeyedByThePagesPicture) {
  // Page 1 brings the goods (pinned on another picture); page 2 brings pictures only.
  server.on("/api/goods_detail", [](const RecordingServer::Request& r) {
    if (r.params.at("page") == "1")
      return envelope(
          {{"goods", {{"id", "g1"}, {"title", "搪瓷杯"}, {"picid", "999"}}}, {"pictures", rows("picid", 20, 1)}});
    return envelope({{"pictures", rows("picid", 3, 21)}});
  });
  auto model = std::make_shared<kv::GoodsDetailViewModel>("10700");
  EXPECT_EQ(model->styleType(), kv::kGoodsDetailStyleGrid);
  model->requestData();
  loop.runUntilIdle();
  auto record = model->goodsModel();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->title, "搪瓷杯");
  EXPECT_EQ(record->picid, "10700");
  model->setIsLoadMore(true);
  model->requestData();
  loop.runUntilIdle();
  EXPECT_EQ(model->dataSource().size(), 23u);
  EXPECT_EQ(model->goodsModel(), record);
}

INSTANTIATE_TEST_SUITE_P(BothLists, PagedListsTest, testing::ValuesIn(kLists),
                         [](const testing::TestParamInfo<List>& info) {
                           return std::string(info.param.name) == "likers" ? "Likers" : "GoodsPictures";
                         });

}  // namespace
