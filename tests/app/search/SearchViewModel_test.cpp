// The search view model against a loopback server that records what it is asked: each kind's
// request, paging, a kind switched on one model, late answers, empty pages and failures.
#include "search/SearchViewModel.h"

#include <gtest/gtest.h>

#include <atomic>

#include "Managers/GPSManager.h"
#include "models/CoreModels.h"
#include "network/KVHTTPRequest.h"
#include "services/location/system_location_manager.h"
#include "tests/app/account/account_test_env.h"

namespace {

using fnd::Value;
using kv::SearchViewModel;
using kvtest::RecordingServer;
using Params = std::map<std::string, std::string>;

// `n` records of the kind's row class, their ids starting at `first`.
Value records(long kind, int n, int first = 1) {
  Value out = Value::array();
  for (int i = first; i < first + n; ++i) {
    const std::string id = std::to_string(i);
    if (kind == kv::kSearchPictures) out.push_back({{"picid", id}, {"title", "搪瓷杯 " + id}});
    else if (kind == kv::kSearchTopics) out.push_back({{"id", id}, {"theme_name", "我的杯子 " + id}});
    else out.push_back({{"didudozed", id}, {"username", "用户 " + id}});
  }
  return out;
}
RecordingServer::Reply page(const Value& data) { return RecordingServer::json({{"status", true}, {"data", data}}); }

class SearchViewModelTest : public kvtest::AccountTestEnvironment {
 protected:
  void SetUp() override {
    AccountTestEnvironment::SetUp();
    model = std::make_shared<SearchViewModel>();
    model->setLoadItemsAction([this](long kind, const kv::IndexPathList& paths, const kv::SectionSet&,
                                     const std::optional<fnd::Error>& error) {
      results.push_back(kind);
      insertedRows = paths;
      lastError = error;
    });
    model->setLoadMoreEnabledAction([this](bool on) { loadMore.push_back(on); });
  }

  // What reached the server for `path`, without the signing the client adds.
  std::vector<Params> sent(const std::string& path) {
    std::vector<Params> out;
    for (auto r : server.requests(path)) {
      for (const char* key : {"appid", "version", "sign"}) EXPECT_EQ(r.params.erase(key), 1u) << key;
      out.push_back(r.params);
    }
    return out;
  }
  Params signInParameters() {
    Params out;
    for (const auto& [key, value] : manager()->userData()->items()) out[key] = value.get<std::string>();
    return out;
  }
  // The ids of the rows, of whatever class.
  std::vector<std::string> rowIds() {
    std::vector<std::string> out;
    for (const auto& row : model->dataSource()) {
      if (auto p = std::dynamic_pointer_cast<kv::PictureModel>(row)) out.push_back(p->picid.value_or("?"));
      else if (auto t = std::dynamic_pointer_cast<kv::TopicModel>(row)) out.push_back(t->tid.value_or("?"));
      else if (auto u = std::dynamic_pointer_cast<kv::UserModel>(row)) out.push_back(u->didudozed.value_or("?"));
    }
    return out;
  }
  void search(long kind, const std::string& keyword) {
    model->setSearchType(kind);
    model->setKeywords(keyword);
    loop.runUntilIdle();
  }
  void loadNextPage() {
    model->setIsLoadMore(true);
    model->requestData();
    loop.runUntilIdle();
  }

  std::shared_ptr<SearchViewModel> model;
  std::vector<long> results;
  std::vector<bool> loadMore;
  kv::IndexPathList insertedRows;
  std::optional<fnd::Error> lastError;
};

TEST_F(SearchViewModelTest, EachKindAsksItsEndpointWithItsParametersAndSignInOnlyWhenSignedIn) {
  server.on("/api/search", page(Value::array()));
  server.on("/api/recommend", page(Value::array()));
  svc::SystemLocationManager::setAuthorizationStatus(svc::LocationAuthorizationStatus::AuthorizedWhenInUse);
  svc::SystemLocationManager::setDevicePosition(svc::LocationCoordinate2D{31.2, 121.45});
  struct Case {
    const char* name;
    long kind;
    std::string keyword;
    bool fix;       // the device has had a location fix by now
    bool signedIn;  // the cases are in this order: no fix before a fix, signed out before in
    const char* path;
    Params params;  // besides the sign-in parameters
  };
  const Case cases[] = {
      {"pictures without keyword",
       kv::kSearchPictures,
       "",
       false,
       false,
       "/api/search",
       {{"page", "1"}, {"type", "pic"}}},
      {"pictures, keyword as typed",
       kv::kSearchPictures,
       " 杯 ",
       false,
       false,
       "/api/search",
       {{"page", "1"}, {"type", "pic"}, {"keyword", " 杯 "}}},
      {"topics",
       kv::kSearchTopics,
       "",
       false,
       false,
       "/api/search",
       {{"page", "1"}, {"query_type", "1"}, {"type", "theme"}}},
      {"nearby before any fix", kv::kNearbyUsers, "", false, false, "/api/recommend", {{"page", "1"}}},
      {"nearby after a fix",
       kv::kNearbyUsers,
       "",
       true,
       false,
       "/api/recommend",
       {{"page", "1"}, {"longitude", "121.45"}, {"latitude", "31.2"}}},
      {"users",
       kv::kSearchUsers,
       "Mika",
       true,
       true,
       "/api/search",
       {{"page", "1"}, {"type", "user"}, {"keyword", "Mika"}}},
      {"topics signed in",
       kv::kSearchTopics,
       "杯",
       true,
       true,
       "/api/search",
       {{"page", "1"}, {"query_type", "1"}, {"type", "theme"}, {"keyword", "杯"}}},
      {"newest users", kv::kNewestUsers, "杯", true, true, "/api/recommend", {{"page", "1"}, {"new", "1"}}},
      {"recommended users", kv::kRecommendedUsers, "", true, true, "/api/recommend", {{"page", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fix && !kv::GPSManager::sharedManager()->hasLocationFix()) {
      kv::GPSManager::sharedManager()->updateLoaction();
      loop.runFor(1);
      ASSERT_TRUE(kv::GPSManager::sharedManager()->hasLocationFix());
    }
    if (c.signedIn && !manager()->isAlreadyLogged()) signIn();
    server.clear();
    loop.runFor(21);  // beyond the cache window: every case reaches the server
    search(c.kind, c.keyword);
    auto requests = sent(c.path);
    ASSERT_EQ(requests.size(), 1u);
    Params expected = c.params;
    if (c.signedIn) expected.merge(signInParameters());
    EXPECT_EQ(requests[0], expected);
    EXPECT_EQ(server.requests(c.path == std::string("/api/search") ? "/api/recommend" : "/api/search").size(), 0u);
  }
  // One request object for every kind, with the list screens' timeout and cache window.
  ASSERT_NE(model->request(), nullptr);
  EXPECT_EQ(model->request()->timeoutInterval(), 20);
  EXPECT_EQ(model->request()->timeinFromCache(), 20);
}

TEST_F(SearchViewModelTest, TwentyRecordsTurnLoadMoreOnAndAnEmptyNextPageChangesNothing) {
  struct Case {
    int records;
    bool more;
    long nextPage;
  };
  for (const Case& c : {Case{19, false, 1}, Case{20, true, 2}}) {
    SCOPED_TRACE(c.records);
    results.clear();
    loadMore.clear();
    server.on("/api/search", page(records(kv::kSearchUsers, c.records)));
    loop.runFor(21);
    search(kv::kSearchUsers, "");
    EXPECT_EQ(results, std::vector<long>{kv::kListReload});
    EXPECT_EQ(model->dataSource().size(), static_cast<size_t>(c.records));
    EXPECT_EQ(loadMore, (std::vector<bool>{false, c.more}));  // off while loading, then the answer's
    EXPECT_EQ(model->isLoadMore(), c.more);
    EXPECT_EQ(model->pageNum(), c.nextPage);
  }

  // The next page comes back empty: nothing new, the paging as it was, so the next load-more
  // asks for page 2 again.
  server.on("/api/search", [](const RecordingServer::Request& r) {
    return page(r.params.at("page") == "2" ? Value::array() : records(kv::kSearchUsers, 20));
  });
  server.clear();
  loadNextPage();
  EXPECT_EQ(sent("/api/search").at(0).at("page"), "2");
  EXPECT_EQ(results.back(), kv::kListNothingNew);
  EXPECT_EQ(model->dataSource().size(), 20u);
  EXPECT_TRUE(model->isLoadMore());
  EXPECT_EQ(model->pageNum(), 2);
  EXPECT_EQ(loadMore.size(), 2u) << "load-more left as it was";

  // A short next page is appended and ends the paging.
  server.on("/api/search", page(records(kv::kSearchUsers, 3, 21)));
  loop.runFor(21);
  loadNextPage();
  EXPECT_EQ(results.back(), kv::kListInsertRows);
  EXPECT_EQ(insertedRows, (kv::IndexPathList{ui::IndexPath::forRow(20, 0), ui::IndexPath::forRow(21, 0),
                                             ui::IndexPath::forRow(22, 0)}));
  EXPECT_EQ(rowIds().back(), "23");
  EXPECT_FALSE(model->isLoadMore());
  EXPECT_EQ(loadMore.back(), false);
}

TEST_F(SearchViewModelTest, OneModelSwitchedFromUsersToPicturesMapsPictures) {
  server.on("/api/search", [](const RecordingServer::Request& r) {
    return page(records(r.params.at("type") == "pic" ? kv::kSearchPictures : kv::kSearchUsers, 2));
  });
  search(kv::kSearchUsers, "杯");
  ASSERT_EQ(model->dataSource().size(), 2u);
  EXPECT_NE(std::dynamic_pointer_cast<kv::UserModel>(model->dataSource()[0]), nullptr);
  const auto request = model->request();

  server.clear();
  model->setSearchType(kv::kSearchPictures);
  model->setIsLoadMore(false);
  model->requestData();
  loop.runUntilIdle();
  EXPECT_EQ(sent("/api/search").at(0), (Params{{"page", "1"}, {"type", "pic"}, {"keyword", "杯"}}));
  EXPECT_EQ(model->request(), request);
  EXPECT_EQ(results.back(), kv::kListReload);
  ASSERT_EQ(model->dataSource().size(), 2u);
  auto picture = std::dynamic_pointer_cast<kv::PictureModel>(model->dataSource()[0]);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->title, "搪瓷杯 1");
}

TEST_F(SearchViewModelTest, AnAnswerToAnEarlierKeywordOrKindIsDropped) {
  // "old" answers with rows 1-3 and "new" with rows 7-8; the second "old" and a second page
  // are held at the server until the test releases them.
  std::atomic<int> oldAsked = 0;
  server.on("/api/search", [&](const RecordingServer::Request& r) {
    const std::string keyword = r.params.count("keyword") ? r.params.at("keyword") : "";
    if (keyword == "old" && ++oldAsked == 2) server.hold();
    if (keyword == "old") return page(records(kv::kSearchUsers, 3));
    if (r.params.at("page") == "2") server.hold();
    return page(records(kv::kSearchUsers, keyword == "new" ? 2 : 20, keyword == "new" ? 7 : 31));
  });
  search(kv::kSearchUsers, "old");  // stored in the answer cache
  loop.runFor(25);
  search(kv::kSearchUsers, "new");  // stored too, and young
  ASSERT_EQ(rowIds(), (std::vector<std::string>{"7", "8"}));

  // "old" again: its stored answer is too old to serve, so it goes to the server and waits
  // there; meanwhile "new" is answered from the cache at once. The "old" request is cancelled,
  // and a cancelled request is answered from the cache too: that answer comes last.
  model->setKeywords("old");
  ASSERT_TRUE(server.waitForHeld(1));
  model->setKeywords("new");
  loop.runUntilIdle();
  EXPECT_EQ(rowIds(), (std::vector<std::string>{"7", "8"}));
  EXPECT_EQ(results.back(), kv::kListReload);

  // A load-more still running when the kind changes neither appends nor reports its failure.
  results.clear();
  model->setKeywords("more");
  loop.runUntilIdle();
  ASSERT_EQ(model->dataSource().size(), 20u);
  model->setIsLoadMore(true);
  model->requestData();
  ASSERT_TRUE(server.waitForHeld(2));
  model->setSearchType(kv::kSearchPictures);
  server.release();
  loop.runUntilIdle();
  EXPECT_EQ(results, std::vector<long>{kv::kListReload});
  EXPECT_EQ(model->dataSource().size(), 20u);
}

TEST_F(SearchViewModelTest, AnEmptyFirstPageEmptiesTheRowsAndEndsTheLoadMore) {
  server.on("/api/search", [](const RecordingServer::Request& r) {
    return page(r.params.at("keyword") == "杯" ? records(kv::kSearchPictures, 20) : Value::array());
  });
  search(kv::kSearchPictures, "杯");
  ASSERT_EQ(model->dataSource().size(), 20u);
  ASSERT_TRUE(model->isLoadMore());
  search(kv::kSearchPictures, "没有这样的东西");
  EXPECT_EQ(results.back(), kv::kListReload);
  EXPECT_TRUE(model->dataSource().empty());
  EXPECT_FALSE(model->isLoadMore());
  EXPECT_EQ(model->pageNum(), 1);
  EXPECT_EQ(loadMore.back(), false);
}

TEST_F(SearchViewModelTest, AFailureOrAnAnswerOfTheWrongShapeKeepsTheRows) {
  struct Case {
    const char* name;
    RecordingServer::Reply reply;
    std::string message;  // "" when any
  };
  const Case cases[] = {
      {"refused", RecordingServer::json({{"status", false}, {"message", "搜索太频繁"}}), "搜索太频繁"},
      {"server error", RecordingServer::Reply{500, "oops", "text/plain"}, ""},
      {"data not a list", page("杯"), ""},
      {"no data", RecordingServer::json({{"status", true}}), ""},
  };
  server.on("/api/search", page(records(kv::kSearchTopics, 20)));
  search(kv::kSearchTopics, "杯");
  ASSERT_EQ(model->dataSource().size(), 20u);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("/api/search", c.reply);
    search(kv::kSearchTopics, "坏" + std::to_string(++n));  // never asked before: nothing stored
    EXPECT_EQ(results.back(), kv::kListError);
    ASSERT_TRUE(lastError);
    if (!c.message.empty()) {
      EXPECT_EQ(lastError->message, c.message);
    }
    EXPECT_EQ(model->dataSource().size(), 20u);
    EXPECT_EQ(model->pageNum(), 1) << "the new search started at page 1";
  }
}

}  // namespace
