// Finding people, pictures and topics in the sample community: the keyword search by kind, the
// user suggestions (recommended, newest, nearby with distances) and their paging.
#include <algorithm>
#include <set>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;
using kvtest::idsOf;

TEST_F(DevServerTest, SearchFindsEachKindByNameTitleOrDescriptionWithoutRegardToLatinCase) {
  start();
  struct Case {
    const char* type;
    const char* keyword;
    const char* idKey;
    std::vector<std::string> expected;  // empty: check the texts instead
    std::vector<const char*> texts;     // one of them holds the keyword
  };
  // User cases list exact ids; for example, "KEVIN" and "TeaPots" have to match with Latin case
  // ignored. Picture and topic cases instead list the fields to search, and the last case expects
  // no user at all.
  const Case cases[] = {
      {"user", "KEVIN", "didudozed", {"20029"}, {}},     {"user", "anna k.", "didudozed", {"20009"}, {}},
      {"user", "TeaPots", "didudozed", {"20006"}, {}},  // in what Yuki wrote about herself
      {"pic", "杯", "picid", {}, {"title", "desc"}},     {"theme", "杯", "id", {}, {"theme_name", "desc"}},
      {"user", "谁也不叫这个名字", "didudozed", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.keyword);
    Value envelope = api("search", {{"type", c.type}, {"keyword", c.keyword}, {"page", 1}});
    ASSERT_EQ(envelope["status"], true);
    const Value& found = envelope["data"];
    ASSERT_TRUE(found.is_array());
    // Without texts, the ids must equal the expected list exactly, including the empty list of the
    // no-match case.
    if (c.texts.empty()) {
      EXPECT_EQ(idsOf(found, c.idKey), c.expected);
      continue;
    }
    EXPECT_FALSE(found.empty());
    for (const auto& record : found) {
      // Each picture or topic must hold the keyword in at least one listed field. value() with ""
      // covers a field that is absent.
      EXPECT_TRUE(std::any_of(c.texts.begin(), c.texts.end(), [&](const char* key) {
        return record.value(key, "").find(c.keyword) != std::string::npos;
      })) << record[c.idKey];
    }
  }
}

TEST_F(DevServerTest, SearchWithoutKeywordPagesEveryRecordTwentyAtATimeWithTheRowFields) {
  start();
  // The whole sample document gives the totals each kind must reach.
  const Value doc = server_->storeDocument();
  struct Case {
    const char* type;
    const char* idKey;
    size_t total;
    std::vector<const char*> fields;  // what the row shows
  };
  const Case cases[] = {
      {"pic", "picid", doc["pictures"].size(), {"src", "title"}},
      {"user", "didudozed", doc["users"].size(), {"icon", "username", "desc"}},
      {"theme", "id", doc["topics"].size(), {"cover", "theme_pic_src", "theme_name", "desc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::set<std::string> seen;
    for (int page = 1;; ++page) {
      // Bounds the loop at total/20 + 1 pages, so a server that keeps sending full pages fails
      // here instead of looping forever. For example, 45 records allow pages 1 to 3.
      ASSERT_LE(page, int(c.total / 20) + 1);
      Value data = api("search", {{"type", c.type}, {"page", page}})["data"];
      ASSERT_TRUE(data.is_array());
      EXPECT_LE(data.size(), 20u);
      for (const auto& r : data) {
        // insert's second is false on a repeat, so a record shown on two pages fails.
        EXPECT_TRUE(seen.insert(r[c.idKey].get<std::string>()).second) << r[c.idKey];
        for (const char* field : c.fields) {
          // The sample's topic 318 has no description, and so no "desc".
          if (r[c.idKey] == "318" && std::string(field) == "desc") continue;
          EXPECT_TRUE(r.contains(field)) << r[c.idKey] << " " << field;
        }
        if (std::string(c.type) == "pic") {
          EXPECT_TRUE(r["owner"].contains("username")) << r[c.idKey];
        }
      }
      // A short page ends the loop. When the total is a multiple of 20, one more empty page is
      // fetched, which the bound allows.
      if (data.size() < 20) break;
    }
    // Every record of the kind was seen once.
    EXPECT_EQ(seen.size(), c.total);
  }
  // As the signer sees them: the people and topics they follow.
  const Value users = api("search", signedInAs("10086", {{"type", "user"}, {"keyword", "Mika"}}))["data"];
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0]["followed"], true);
  EXPECT_EQ(api("search", {{"type", "user"}, {"keyword", "Mika"}})["data"][0]["followed"], false);
}

TEST_F(DevServerTest, SearchAndRecommendRefuseAPageThatIsNoWholeNumberFromOne) {
  start();
  for (const char* endpoint : {"search", "recommend"}) {
    // Refused pages: zero, negative, not a number, a fraction, empty, and trailing characters.
    for (const char* page : {"0", "-1", "abc", "1.5", "", "2x"}) {
      SCOPED_TRACE(std::string(endpoint) + " page=" + page);
      Value envelope = api(endpoint, {{"type", "user"}, {"page", page}});
      EXPECT_EQ(envelope["status"], false);
      EXPECT_TRUE(envelope["message"].is_string());
      EXPECT_FALSE(envelope.contains("data"));
    }
    // Without a page the request succeeds as page 1.
    EXPECT_EQ(api(endpoint, {{"type", "user"}})["status"], true) << "no page is the first";
  }
  // An unknown or empty type is not refused; it gives an empty array.
  for (const Value& type : {Value("goods"), Value("")}) {
    Value envelope = api("search", {{"type", type}, {"page", 1}});
    EXPECT_EQ(envelope["status"], true);
    EXPECT_EQ(envelope["data"], Value::array()) << type;
  }
  EXPECT_EQ(api("search", {{"page", 1}})["data"], Value::array()) << "no type";
}

TEST_F(DevServerTest, RecommendPagesUsersOtherThanTheAskerNewestOrNearestFirstWithTheirPictures) {
  start();
  const Value doc = server_->storeDocument();
  // Recommended, as 10086 asks: everyone else, most followed first, twenty a page.
  const size_t users = doc["users"].size();
  // Pages for everyone but the asker, rounded up: 41 users leave 40 others, and (40 + 19) / 20
  // gives 2 pages.
  const int pages = int((users - 1 + 19) / 20);
  std::vector<std::string> all;
  for (int page = 1; page <= pages; ++page) {
    Value envelope = api("recommend", signedInAs("10086", {{"page", page}}));
    ASSERT_EQ(envelope["status"], true);
    // has_more is true on each page but the last.
    EXPECT_EQ(envelope["has_more"], page < pages);
    auto got = idsOf(envelope["data"], "didudozed");
    all.insert(all.end(), got.begin(), got.end());
  }
  EXPECT_EQ(all.size(), users - 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "10086"), 0);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), users - 1);

  // Newest members first.
  Value newest = api("recommend", {{"new", "1"}, {"page", 1}})["data"];
  ASSERT_EQ(newest.size(), 20u);
  std::map<std::string, double> joined;
  // Join times come from the sample, and each user must have joined no later than the one before.
  for (const auto& u : doc["users"]) joined[u["id"]] = u["joined"];
  for (size_t i = 1; i < newest.size(); ++i)
    EXPECT_GE(joined[newest[i - 1]["didudozed"]], joined[newest[i]["didudozed"]]) << i;
  // Without coordinates the rows carry no distance.
  EXPECT_FALSE(newest[0].contains("distance"));

  // Nearby, from a street in Shanghai: the Shanghai users within metres, the Suzhou and Hangzhou
  // ones within their city or far away, nearest first.
  Value nearby = api("recommend", signedInAs("10086", {{"latitude", 31.195}, {"longitude", 121.44}}))["data"];
  ASSERT_EQ(nearby.size(), 20u);
  // Distances are rounded up to the next hundred metres.
  EXPECT_EQ(nearby[0]["distance"], "600");  // 556 m, up to the next hundred
  for (const auto& u : nearby) EXPECT_TRUE(u["distance"].is_string()) << u["didudozed"];
  Value fromSuzhou = api("recommend", {{"latitude", 31.4}, {"longitude", 120.6}})["data"];
  EXPECT_EQ(fromSuzhou[0]["didudozed"], "20012");
  // A user 11 km away gets the city label instead of a number.
  EXPECT_EQ(fromSuzhou[0]["distance"], "同城");  // 11 km
  EXPECT_EQ(fromSuzhou.back()["distance"].get<std::string>().size() >= 6, true) << "metres to far cities";
  // Coordinates that are no place give no distances.
  EXPECT_FALSE(api("recommend", {{"latitude", 91}, {"longitude", 121.44}})["data"][0].contains("distance"));

  // Up to "pic_count" pictures of each user's own, never one photo twice.
  Value withPictures = Value::array();
  // Unsigned, nobody is left out, so the page count covers all users: (users + 19) / 20.
  for (int page = 1; page <= int((users + 19) / 20); ++page) {
    const Value more = api("recommend", {{"pic_count", 5}, {"page", page}})["data"];
    withPictures.insert(withPictures.end(), more.begin(), more.end());
  }
  ASSERT_EQ(withPictures.size(), users);
  size_t five = 0;
  for (const auto& u : withPictures) {
    SCOPED_TRACE(u["didudozed"].get<std::string>());
    const Value& pictures = u["pictures"];
    EXPECT_LE(pictures.size(), 5u);
    // Counts users with exactly five pictures, to show the cap is reached at least once.
    five += pictures.size() == 5;
    std::set<std::string> photos;
    for (const auto& p : pictures) {
      EXPECT_EQ(p["owner"]["didudozed"], u["didudozed"]);
      // Within a user, no src may appear twice.
      EXPECT_TRUE(photos.insert(p["src"].get<std::string>()).second) << p["src"];
    }
  }
  EXPECT_GT(five, 0u);
  // Without pic_count, the pictures field is an empty array.
  EXPECT_EQ(api("recommend", {{"page", 1}})["data"][0]["pictures"], Value::array()) << "none unless asked";
}

}  // namespace
