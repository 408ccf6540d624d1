// The discover screen's lists from the sample: the latest topics and the feature articles, each
// two pages, their rows carrying what the cards show; the topic rules page of the site.
#include <set>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;

TEST_F(DevServerTest, LatestTopicsComeNewestFirstInTwoPagesWithTheirPictures) {
  start();
  // The first page is sent as a number and the second as a string, so both forms of "page" must be
  // accepted.
  const Value first = api("theme_list", {{"type", "1"}, {"page", 1}, {"pic_count", "5"}});
  const Value second = api("theme_list", {{"type", "1"}, {"page", "2"}, {"pic_count", "5"}});
  ASSERT_EQ(first["status"], true);
  EXPECT_EQ(first["data"]["theme_list"].size(), 20u);
  EXPECT_EQ(first["data"]["has_more"], true);
  EXPECT_EQ(second["data"]["theme_list"].size(), 5u);
  EXPECT_EQ(second["data"]["has_more"], false);
  // A third page, past the 25 topics, yields an empty list rather than a refusal, even with no
  // type given.
  EXPECT_TRUE(api("theme_list", {{"page", 3}})["data"]["theme_list"].empty());

  std::set<std::string> ids;
  // The dates are compared as strings, so "9999" sits above any date and the order holds only
  // while every create_time has the same fixed-width layout.
  std::string previous = "9999";
  size_t fivePictures = 0;
  for (const Value* page : {&first, &second}) {
    for (const Value& topic : (*page)["data"]["theme_list"]) {
      ids.insert(topic["id"].get<std::string>());
      const std::string created = topic["create_time"];
      EXPECT_LE(created, previous) << "newest first";
      previous = created;
      EXPECT_FALSE(topic["cover"].get<std::string>().empty());
      EXPECT_TRUE(topic.contains("followed"));  // a topic may have no description
      EXPECT_LE(topic["pictures"].size(), 5u);
      // The comparison counts 1 for a topic carrying the full five pictures, so at least one topic
      // must reach the pic_count limit.
      fivePictures += topic["pictures"].size() == 5;
      // Each picture names the topic it belongs to, which must be the topic that lists it.
      for (const Value& p : topic["pictures"]) EXPECT_EQ(p["theme"]["id"], topic["id"]);
    }
  }
  // 20 plus 5 rows with 25 distinct ids means no topic repeats across the two pages.
  EXPECT_EQ(ids.size(), 25u) << "every topic once";
  EXPECT_GE(fivePictures, 1u);
  // Without "pic_count", no pictures.
  EXPECT_TRUE(api("theme_list", {{"type", "1"}})["data"]["theme_list"][0]["pictures"].empty());

  // Follow states are the signer's; another type is refused.
  size_t followed = 0;
  const Value signedIn = api("theme_list", signedInAs("10086", {{"type", "1"}}));
  for (const Value& topic : signedIn["data"]["theme_list"]) followed += topic["followed"] == true;
  EXPECT_GT(followed, 0u);
  // The first page was fetched with no signer, so no topic on it may show as followed.
  for (const Value& topic : first["data"]["theme_list"]) EXPECT_EQ(topic["followed"], false);
  EXPECT_EQ(api("theme_list", {{"type", "2"}})["status"], false);
}

TEST_F(DevServerTest, FeatureArticlesComeInTwoPagesAndEachOpensInItsDetail) {
  start();
  const Value first = api("article_list", {{"page", 1}, {"pic_count", "5"}});
  const Value second = api("article_list", {{"page", 2}, {"pic_count", "5"}});
  // The 6 articles split as 4 then 2, so a page holds four.
  ASSERT_EQ(first["data"]["articles"].size(), 4u);
  EXPECT_EQ(first["data"]["has_more"], true);
  ASSERT_EQ(second["data"]["articles"].size(), 2u);
  EXPECT_EQ(second["data"]["has_more"], false);
  EXPECT_EQ(first["data"]["articles"][0]["id"], "701") << "the newest";
  for (const Value* page : {&first, &second}) {
    for (const Value& a : (*page)["data"]["articles"]) {
      EXPECT_FALSE(a["cover"].get<std::string>().empty());
      EXPECT_FALSE(a["create_time"].get<std::string>().empty());
      EXPECT_FALSE(a["pictures"].empty());
      EXPECT_LE(a["pictures"].size(), 5u);
      // The detail is looked up by the row's id, and its title must match the list card.
      const Value detail = api("article_detail", {{"article", a["id"]}});
      EXPECT_EQ(detail["data"]["article"]["title"], a["title"]);
    }
  }
}

TEST_F(DevServerTest, TheSiteServesTheTopicRules) {
  start();
  // The rules page is a plain site page fetched with get rather than an api call.
  auto page = get("/theme/rules?ver=1.5&didudozed=10086");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("话题规则"), std::string::npos);
}

}  // namespace
