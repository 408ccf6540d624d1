// A topic's page ("theme_detail"): its record, its pictures newest first paged by page and by
// time, the last day's most liked, the server's collections 1 to 3, and a follow seen by the
// next read.
#include "tests/devserver/devserver_fixture.h"
#include "tools/devserver/store.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;
using kvtest::idsOf;

using TopicDetailTest = DevServerTest;

TEST_F(TopicDetailTest, TheTopicsRecordAsTheHeaderShowsIt) {
  start();
  struct Case {
    const char* theme;
    bool hasDesc;
    bool official;
    bool hasOwner;
    bool canJoin;
  };
  // Each row gives the topic, then whether it has a description, is official, has an owner and can
  // be joined. "301" and "2" are official and have no owner.
  for (const Case& c : {Case{"315", true, false, true, true}, Case{"301", true, true, false, true},
                        Case{"318", false, false, true, true}, Case{"317", true, false, true, false},
                        Case{"2", true, true, false, false}}) {
    SCOPED_TRACE(c.theme);
    const Value data = api("theme_detail", {{"theme", c.theme}, {"page", 1}})["data"];
    const Value& theme = data["theme"];
    EXPECT_EQ(theme["id"], c.theme);
    EXPECT_FALSE(theme.value("theme_name", "").empty());
    EXPECT_EQ(theme.contains("desc"), c.hasDesc);
    EXPECT_EQ(theme["official"], c.official);
    EXPECT_EQ(theme.contains("owner"), c.hasOwner);
    EXPECT_EQ(theme["can_join"], c.canJoin);
  }
  // An unknown topic is refused, and so is an order_type of "2".
  EXPECT_EQ(api("theme_detail", {{"theme", "999"}})["status"], false);
  EXPECT_EQ(api("theme_detail", {{"theme", "315"}, {"order_type", "2"}})["status"], false);
}

TEST_F(TopicDetailTest, NewestFirstPagedByPageAndByTimeWithAPictureAddedMeanwhile) {
  start();
  // Collection 1 holds every picture: several pages.
  const Value first = api("theme_detail", {{"theme", "1"}, {"page", 1}, {"order_type", "0"}})["data"];
  const auto page1 = idsOf(first["pictures"], "picid");
  ASSERT_EQ(page1.size(), 20u);
  EXPECT_EQ(first["has_more"], true);
  EXPECT_EQ(page1.front(), "10401") << "the newest";
  const Value second = api("theme_detail", {{"theme", "1"}, {"page", 2}})["data"];
  const std::string lastTime = first["pictures"].back()["create_time"];
  // The time of page 1's last row with pull_type "1" gives exactly page 2, and does not repeat
  // that row.
  const Value older = api("theme_detail", {{"theme", "1"}, {"time", lastTime}, {"pull_type", "1"}})["data"];
  EXPECT_EQ(idsOf(older["pictures"], "picid"), idsOf(second["pictures"], "picid"))
      << "older than the last row is the next page";
  ASSERT_FALSE(idsOf(older["pictures"], "picid").empty());
  EXPECT_NE(idsOf(older["pictures"], "picid").front(), page1.back());

  // Nothing is newer than the first row until someone posts into the topic.
  const std::string firstTime = first["pictures"][0]["create_time"];
  // Uses collection 1's newest time against topic 309. Nothing in 309 is newer, so the first pull
  // is empty.
  const Value pull = {{"theme", "309"}, {"time", firstTime}, {"pull_type", "0"}};
  EXPECT_TRUE(idsOf(api("theme_detail", pull)["data"]["pictures"], "picid").empty());
  server_->changeStore([](devserver::Store& store) {
    devserver::Picture p;
    p.id = "19001";
    p.owner = "20005";
    p.photo = "photo-02.jpg";
    p.topic = "309";
    // Posted 60 seconds after the store's first picture, placing it ahead of the time the pull
    // asks about.
    p.posted = store.pictures().front().posted + 60;
    store.addPicture(p);
  });
  // The pull now returns just the new picture, and plain paging lists it first.
  EXPECT_EQ(idsOf(api("theme_detail", pull)["data"]["pictures"], "picid"), std::vector<std::string>{"19001"});
  EXPECT_EQ(idsOf(api("theme_detail", {{"theme", "309"}})["data"]["pictures"], "picid").front(), "19001");
}

TEST_F(TopicDetailTest, HeatOrderIsTheLastDaysMostLikedAndEmptyForAQuietTopic) {
  start();
  // Heat order keeps only the last day's pictures. It returns fewer than the plain listing,
  // ordered by likes, never rising.
  const Value hot = api("theme_detail", {{"theme", "313"}, {"order_type", "1"}, {"page", 1}})["data"];
  const auto ids = idsOf(hot["pictures"], "picid");
  ASSERT_FALSE(ids.empty());
  EXPECT_LT(ids.size(), idsOf(api("theme_detail", {{"theme", "313"}})["data"]["pictures"], "picid").size())
      << "older ones left out";
  for (size_t i = 1; i < hot["pictures"].size(); ++i)
    EXPECT_GE(hot["pictures"][i - 1]["like"].get<int>(), hot["pictures"][i]["like"].get<int>());
  const Value quiet = api("theme_detail", {{"theme", "301"}, {"order_type", "1"}})["data"];
  // A topic with no recent pictures gives an empty list and has_more false, but its record still
  // comes.
  EXPECT_TRUE(quiet["pictures"].empty());
  EXPECT_EQ(quiet["has_more"], false);
  EXPECT_EQ(quiet["theme"]["id"], "301") << "the topic still comes";
}

TEST_F(TopicDetailTest, AFollowShowsInTheNextRead) {
  start();
  const Value reader = signedInAs("20001", {{"theme", "315"}});
  EXPECT_EQ(api("theme_detail", reader)["data"]["theme"]["followed"], false);
  ASSERT_EQ(api("theme_action", signedInAs("20001", {{"type", "1"}, {"theme", "315"}}), true)["status"], true);
  EXPECT_EQ(api("theme_detail", reader)["data"]["theme"]["followed"], true);
  // An anonymous read of the same topic shows followed as false.
  EXPECT_EQ(api("theme_detail", {{"theme", "315"}})["data"]["theme"]["followed"], false) << "nobody follows nothing";
}

}  // namespace
