// A picture's page as the detail screen reads and writes it: ten comments a page with the
// signer's view of the picture, the three groups of pictures like it, comments keeping their
// addressee, and tags given through "tag/picture" with the five-per-person limit.
#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;
using kvtest::kMika;

// 10410 (Coco's teapot, 20016) has 25 comments, replies and a long one among them; 20001
// (Mika) has given it nothing.
constexpr const char* kPagePicture = "10410";

TEST_F(DevServerTest, APicturesPageHasTenCommentsAPageAndUpToThreeGroups) {
  start();
  std::vector<std::string> times;
  std::vector<size_t> sizes;
  bool reply = false, longOne = false;
  for (int page = 1; page <= 4; ++page) {
    const Value data = api("comment_list", signedInAs(kMika, {{"picid", kPagePicture}, {"page", page}}))["data"];
    sizes.push_back(data["comment_list"].size());
    for (const auto& c : data["comment_list"]) {
      times.push_back(c["create_time"]);
      reply = reply || c.contains("to_user");
      longOne = longOne || c["content"].get<std::string>().size() > 200;
    }
    EXPECT_EQ(data["has_more"], page < 3) << page;
    if (page == 1) {
      EXPECT_EQ(data["pic_data"]["has_liked"], false);
      EXPECT_EQ(data["pic_data"]["can_tag_count"], 5);
      EXPECT_EQ(data["pic_data"]["can_pin"], 2);
      std::vector<int> types;
      for (const auto& group : data["recommends"]) {
        types.push_back(group["type"]);
        EXPECT_FALSE(group["pictures"].empty());
        for (const auto& p : group["pictures"]) EXPECT_NE(p["picid"], kPagePicture);
      }
      EXPECT_EQ(types, (std::vector<int>{0, 2})) << "the teapot has a topic and no tags";
    }
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{10, 10, 5, 0}));
  EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend())) << "newest first across pages";
  EXPECT_TRUE(reply && longOne);

  // A picture with tags has the tag's group too, between the topic's and the most liked.
  std::vector<int> types;
  const Value other = api("comment_list", {{"picid", "10401"}});
  for (const auto& group : other["data"]["recommends"]) types.push_back(group["type"]);
  EXPECT_EQ(types, (std::vector<int>{0, 5, 2}));
}

TEST_F(DevServerTest, CommentsKeepTheirAddresseeAsSent) {
  start();
  struct Case {
    const char* what;
    std::string toUser;
    Value expected;  // the addressee read back; null: none
  };
  const Case cases[] = {
      {"plain comment to the owner", "20016", "20016"},
      {"reply to oneself", kMika, kMika},
      {"no addressee", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Value parameters = signedInAs(kMika, {{"type", "2"}, {"picid", kPagePicture}, {"content", c.what}});
    if (!c.toUser.empty()) parameters["to_user"] = c.toUser;
    ASSERT_EQ(api("add_user_event", parameters, true)["status"], true);
    const Value newest = api("comment_list", {{"picid", kPagePicture}})["data"]["comment_list"][0];
    EXPECT_EQ(newest["content"], c.what);
    EXPECT_EQ(newest.contains("to_user") ? newest["to_user"]["didudozed"] : Value(), c.expected);
  }
}

TEST_F(DevServerTest, TimesAreWrittenAndReadInTheServersZone) {
  // 2026-12-12 09:30:15 UTC: the server's own clock, whatever the machine's says.
  constexpr double kNow = 1797067815;
  struct Case {
    long utcOffset;
    const char* written;
  };
  const Case cases[] = {
      {0, "2026-12-12 09:30:15"}, {8 * 3600, "2026-12-12 17:30:15"}, {-8 * 3600, "2026-12-12 01:30:15"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    auto o = options();
    o.clock = [] { return kNow; };
    o.utcOffset = c.utcOffset;
    start(std::move(o));
    const Value sent = signedInAs(kMika, {{"type", "2"}, {"picid", kPagePicture}, {"content", "几点了"}});
    ASSERT_EQ(api("add_user_event", sent, true)["status"], true);
    const Value newest = api("comment_list", {{"picid", kPagePicture}})["data"]["comment_list"][0];
    EXPECT_EQ(newest["content"], "几点了");
    EXPECT_EQ(newest["create_time"], c.written);
    // A feed paged by time reads the time back in the same zone: older than the newest picture.
    const Value first = api("theme_detail", {{"theme", "1"}})["data"]["pictures"];
    ASSERT_FALSE(first.empty());
    const Value older = api(
        "theme_detail", {{"theme", "1"}, {"time", first[0]["create_time"]}, {"pull_type", "1"}})["data"]["pictures"];
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(older[0]["picid"], first[1]["picid"]);
    server_->stop();
  }
}

TEST_F(DevServerTest, TagsAreGivenUpToFivePerPersonOnAPicture) {
  start();
  auto give = [&](const std::string& tags, const std::string& who = kMika) {
    return api("tag/picture", signedInAs(who, {{"picid", kPagePicture}, {"tags", tags}}), true);
  };
  auto page = [&](const std::string& who = kMika) {
    return api("comment_list", signedInAs(who, {{"picid", kPagePicture}}))["data"]["pic_data"];
  };
  const std::int64_t points = api("user_data", signedInAs(kMika))["data"]["point"];

  Value answer = give("101,102,103");
  EXPECT_EQ(answer["status"], true);
  EXPECT_EQ(answer["code"], 24);
  EXPECT_EQ(page()["can_tag_count"], 2);
  EXPECT_EQ(page()["tag_count"], 3);
  EXPECT_EQ(page()["tags"].size(), 3u);
  EXPECT_EQ(page("20002")["can_tag_count"], 5) << "the limit is each person's";
  EXPECT_EQ(api("user_data", signedInAs(kMika))["data"]["point"], points + 2);

  // Three more would pass five: nothing is given.
  answer = give("104,105,106");
  EXPECT_EQ(answer["status"], true);
  EXPECT_EQ(answer["code"], 22);
  EXPECT_EQ(page()["tag_count"], 3);
  // A tag given before counts once: 101 again and two new make five.
  answer = give("101,104,105");
  EXPECT_EQ(answer["code"], 24);
  EXPECT_EQ(page()["can_tag_count"], 0);
  EXPECT_EQ(page()["tag_count"], 5);
  EXPECT_EQ(api("user_data", signedInAs(kMika))["data"]["point"], points + 2 + 2) << "a send that gives any earns";

  // Refusals change nothing, and earn nothing.
  EXPECT_EQ(give("101,102")["status"], false) << "all given before: nothing to give";
  EXPECT_EQ(give("")["status"], false);
  EXPECT_EQ(give("nope")["status"], false);
  EXPECT_EQ(api("tag/picture", signedInAs(kMika, {{"picid", "nope"}, {"tags", "101"}}), true)["status"], false);
  EXPECT_EQ(api("tag/picture", {{"picid", kPagePicture}, {"tags", "106"}}, true)["status"], false)
      << "nobody signed in";
  EXPECT_EQ(page()["tag_count"], 5);
  EXPECT_EQ(api("user_data", signedInAs(kMika))["data"]["point"], points + 2 + 2);
}

}  // namespace
