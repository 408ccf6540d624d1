// "related_pics" from the sample: a tag's topics, people and pictures page by page, a word's
// pictures, and a keyword nobody uses.
#include <algorithm>
#include <set>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;
using kvtest::idsOf;

TEST_F(DevServerTest, RelatedContentOfATagPagesItsPicturesAndNamesItsTopicsAndPeopleOnce) {
  start();
  // Tag 504 asked with pic_count "5": page 1 holds 8 pictures and page 2 holds 2, ten in all.
  const Value first = api("related_pics",
                          {{"keyword", "504"}, {"type", 5}, {"tag_type", "0"}, {"page", 1}, {"pic_count", "5"}});
  // The second page leaves out tag_type and still continues the same tag.
  const Value second = api("related_pics", {{"keyword", "504"}, {"type", 5}, {"page", 2}, {"pic_count", "5"}});
  ASSERT_EQ(first["status"], true);
  const Value& a = first["data"];
  const Value& b = second["data"];
  EXPECT_EQ(a["pictures"].size(), 8u);
  EXPECT_EQ(a["has_more"], true);
  EXPECT_EQ(b["pictures"].size(), 2u);
  EXPECT_EQ(b["has_more"], false);
  EXPECT_EQ(idsOf(a["themes"]), (std::vector<std::string>{"314", "315"}));
  ASSERT_EQ(a["users"].size(), 3u);
  // Users come ordered by how often they used the tag.
  EXPECT_EQ(a["users"][0]["didudozed"], "20021") << "who used the tag most comes first";
  // With pic_count 5, every topic row has between one and five pictures.
  for (const Value& t : a["themes"]) {
    EXPECT_FALSE(t["pictures"].empty());
    EXPECT_LE(t["pictures"].size(), 5u);
  }
  // The second page brings no more topics or people: it leaves them out.
  EXPECT_FALSE(b.contains("themes"));
  EXPECT_FALSE(b.contains("users"));

  // Pictures from both pages go into one set. A size of 10 from 8 plus 2 shows no picture came
  // twice.
  std::set<std::string> pictures;
  for (const Value* page : {&a, &b}) {
    for (const Value& p : (*page)["pictures"]) {
      pictures.insert(p["picid"].get<std::string>());
      bool tagged = false;
      // A picture counts as tagged when any of its tags has id 504.
      for (const Value& tag : p["tags"]) tagged |= tag["id"] == "504";
      EXPECT_TRUE(tagged) << p["picid"];
    }
  }
  EXPECT_EQ(pictures.size(), 10u) << "every picture once";
}

TEST_F(DevServerTest, RelatedContentOfAnotherTagBringsOtherTopicsAndPeopleOnItsLaterPage) {
  start();
  // Tag 102 as user 10086: page 2 also lists topics and people.
  const Value first = api("related_pics", signedInAs("10086", {{"keyword", "102"}, {"type", 5}, {"page", 1}}));
  const Value second = api("related_pics", signedInAs("10086", {{"keyword", "102"}, {"type", 5}, {"page", 2}}));
  const Value& a = first["data"];
  const Value& b = second["data"];
  EXPECT_EQ(a["has_more"], true);
  EXPECT_FALSE(b["pictures"].empty());
  ASSERT_EQ(a["themes"].size(), 2u);
  ASSERT_EQ(b["themes"].size(), 1u);
  ASSERT_EQ(a["users"].size(), 3u);
  ASSERT_EQ(b["users"].size(), 3u);
  // For both lists, no id on page 2 may appear on page 1. Topics are compared by "id" and users by
  // "didudozed".
  for (const char* key : {"themes", "users"}) {
    const auto idKey = std::string(key) == "themes" ? "id" : "didudozed";
    for (const std::string& id : idsOf(b[key], idKey)) {
      const auto before = idsOf(a[key], idKey);
      EXPECT_EQ(std::count(before.begin(), before.end(), id), 0) << key << " " << id;
    }
  }
  // Without "pic_count" the rows bring no pictures.
  EXPECT_TRUE(a["themes"][0]["pictures"].empty());
}

TEST_F(DevServerTest, RelatedContentOfAWordOrAnUnknownKeyword) {
  start();
  // Type 3 searches a word: each result holds it in its title or its desc.
  const Value word = api("related_pics", {{"keyword", "帆布"}, {"type", 3}, {"page", 1}})["data"];
  EXPECT_EQ(word["pictures"].size(), 5u);
  EXPECT_EQ(word["has_more"], false);
  EXPECT_TRUE(word["themes"].empty());
  EXPECT_TRUE(word["users"].empty());
  for (const Value& p : word["pictures"]) {
    // desc may be absent, so value() supplies an empty default.
    const std::string text = p["title"].get<std::string>() + p.value("desc", std::string());
    EXPECT_NE(text.find("帆布"), std::string::npos) << p["picid"];
  }

  // A personal tag: the people who carry it, no pictures.
  const Value personal = api("related_pics", {{"keyword", "402"}, {"type", 5}, {"page", 1}})["data"];
  EXPECT_EQ(idsOf(personal["users"], "didudozed"), (std::vector<std::string>{"10086", "20006", "20007"}));
  EXPECT_TRUE(personal["pictures"].empty());
  // The same tag asked by 10086 leaves 10086 out of the people; no page is given.
  const Value mine = api("related_pics", signedInAs("10086", {{"keyword", "402"}, {"type", 5}}))["data"];
  EXPECT_EQ(idsOf(mine["users"], "didudozed"), (std::vector<std::string>{"20006", "20007"})) << "never oneself";

  // An unused word, no keyword at all, and the unknown tag 999 all succeed with empty lists and
  // has_more false.
  for (const Value& parameters : {Value{{"keyword", "没有人用的词"}, {"page", 1}}, Value{{"page", 1}},
                                  Value{{"keyword", "999"}, {"type", 5}, {"page", 1}}}) {
    const Value empty = api("related_pics", parameters);
    ASSERT_EQ(empty["status"], true) << parameters.dump();
    EXPECT_TRUE(empty["data"]["pictures"].empty());
    EXPECT_TRUE(empty["data"]["themes"].empty());
    EXPECT_TRUE(empty["data"]["users"].empty());
    EXPECT_EQ(empty["data"]["has_more"], false);
  }
}

}  // namespace
