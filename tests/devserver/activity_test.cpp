// The friends' activity of the sample community: what the followed users did, of every kind the
// app shows, paged by time without losing or repeating a row.
#include <set>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;
using kvtest::kLinXiaoman;

class FriendsActivityTest : public DevServerTest {
 protected:
  // The activity of 10086 page after page as the app asks for it: the first page, then each
  // next one older than the last row so far.
  std::vector<Value> allPages() {
    std::vector<Value> rows;
    for (int page = 1;; ++page) {
      Value parameters = signedInAs(kLinXiaoman, {{"page", page}, {"pic_count", "5"}});
      if (!rows.empty()) {
        parameters["time"] = rows.back()["create_time"];
        parameters["pull_type"] = "1";
      }
      Value data = api("friend_event_list", parameters)["data"];
      EXPECT_LE(data["event_list"].size(), 20u);
      for (const auto& row : data["event_list"]) rows.push_back(row);
      if (data["has_more"] != true || page > 50) break;
    }
    return rows;
  }
};

TEST_F(FriendsActivityTest, EveryKindAndPagesByTimeWithoutGaps) {
  start();
  const std::vector<Value> rows = allPages();
  ASSERT_GT(rows.size(), 40u) << "more than two pages";

  // Every row once, newest first, each by someone 10086 follows.
  std::set<std::string> times;
  std::set<long> kinds;
  bool nameless = false, topicless12 = false, goodsless17 = false, goods17 = false, twoRowTags = false;
  std::set<size_t> stripSizes;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Value& row = rows[i];
    SCOPED_TRACE(row.dump());
    const std::string time = row["create_time"];
    EXPECT_TRUE(times.insert(time).second) << "a row twice, or two rows of one second";
    if (i > 0) {
      EXPECT_LT(time, rows[i - 1]["create_time"].get<std::string>());
    }
    EXPECT_EQ(row["user"]["followed"], true);
    const long kind = row["event_type"];
    kinds.insert(kind);
    nameless |= row["user"]["username"] == "";
    topicless12 |= kind == 12 && !row.contains("theme");
    goodsless17 |= kind == 17 && !row.contains("goods");
    goods17 |= kind == 17 && row.contains("goods") && !row["goods"]["title"].get<std::string>().empty();
    twoRowTags |= kind == 15 && row["tags"].size() == 7 && row["tags"][0]["tag_type"] == 1;
    if (kind == 13) stripSizes.insert(row["pictures"].size());
    if (kind == 11) {
      EXPECT_EQ(row["pictures"].size(), 1u);
      EXPECT_FALSE(row["tags"].empty());
    }
    for (const auto& picture : row["pictures"])
      EXPECT_EQ(picture["src"].get<std::string>().rfind("http://127.0.0.1:", 0), 0u);
  }
  EXPECT_EQ(kinds, (std::set<long>{11, 12, 13, 14, 15, 16, 17}));
  EXPECT_TRUE(nameless && topicless12 && goodsless17 && goods17 && twoRowTags);
  EXPECT_EQ(stripSizes, (std::set<size_t>{0, 1, 2, 3, 4, 5}));

  // Plain pages give the same rows.
  std::vector<Value> plain;
  for (int page = 1; plain.size() < rows.size() && page < 50; ++page) {
    const Value answer = api("friend_event_list", signedInAs(kLinXiaoman, Value{{"page", page}}));
    for (const auto& row : answer["data"]["event_list"]) plain.push_back(row);
  }
  EXPECT_EQ(plain, rows);
}

TEST_F(FriendsActivityTest, APullDownGetsWhatHappenedSince) {
  start();
  Value first = api("friend_event_list", signedInAs(kLinXiaoman, Value{{"page", 1}}))["data"]["event_list"];
  ASSERT_FALSE(first.empty());
  Value since = signedInAs(kLinXiaoman,
                           {{"page", 1}, {"time", first[0]["create_time"]}, {"pull_type", "0"}, {"pic_count", "2"}});
  EXPECT_TRUE(api("friend_event_list", since)["data"]["event_list"].empty());

  // Mika, whom 10086 follows, follows a topic of four pictures; a user 10086 does not follow
  // (20010) does too.
  ASSERT_EQ(api("theme_action", signedInAs("20001", {{"type", "1"}, {"theme", "301"}}), true)["status"], true);
  ASSERT_EQ(api("theme_action", signedInAs("20010", {{"type", "1"}, {"theme", "302"}}), true)["status"], true);
  Value data = api("friend_event_list", since)["data"];
  ASSERT_EQ(data["event_list"].size(), 1u);
  const Value& row = data["event_list"][0];
  EXPECT_EQ(row["event_type"], 13);
  EXPECT_EQ(row["user"]["didudozed"], "20001");
  EXPECT_EQ(row["theme"]["theme_name"], "我的杯子");
  EXPECT_EQ(row["pictures"].size(), 2u) << "pic_count caps a topic's pictures";
  EXPECT_EQ(data["has_more"], true) << "older rows still lie below the list's";

  // Signed out nobody is followed.
  Value signedOut = api("friend_event_list", {{"page", 1}});
  EXPECT_EQ(signedOut["status"], true);
  EXPECT_TRUE(signedOut["data"]["event_list"].empty());
  EXPECT_EQ(signedOut["data"]["has_more"], false);
}

}  // namespace
