// The home screen's topic groups: the featured and recommended topics for everyone, the signer's
// followed topics page by page, and what each signer has not seen of them.
#include <map>
#include <set>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;
using kvtest::idsOf;
using kvtest::kLinXiaoman;

using TopicListTest = DevServerTest;

TEST_F(TopicListTest, ThreeGroupsWithTheFollowedOnePagedForItsButton) {
  start();
  const Value all = api("topic_list", signedInAs(kLinXiaoman, {{"page", 1}, {"type", 0}}))["data"];
  EXPECT_EQ(idsOf(all["featured"]["theme_list"]), (std::vector<std::string>{"301", "302", "303"}));
  EXPECT_EQ(all["featured"]["has_more"], false);
  EXPECT_EQ(idsOf(all["recommend"]["theme_list"]), (std::vector<std::string>{"304", "305", "306", "307"}));
  EXPECT_EQ(all["followed"]["has_more"], true);

  // The footer's pages of "type" 2 go on where the first answer ended, the latest follow first.
  std::vector<std::string> followed = idsOf(all["followed"]["theme_list"]);
  EXPECT_EQ(followed.size(), 6u);
  for (int page = 2; page <= 3; ++page) {
    const Value more = api("topic_list", signedInAs(kLinXiaoman, {{"page", page}, {"type", 2}}))["data"];
    EXPECT_FALSE(more.contains("featured") || more.contains("recommend")) << "one group only";
    const auto next = idsOf(more["followed"]["theme_list"]);
    followed.insert(followed.end(), next.begin(), next.end());
    EXPECT_EQ(more["followed"]["has_more"], page == 2) << page;
  }
  EXPECT_EQ(followed.size(), 13u);
  EXPECT_EQ(std::set<std::string>(followed.begin(), followed.end()).size(), 13u) << "no topic twice";
  EXPECT_EQ(followed.front(), "306") << "followed three days ago, the latest";

  // Following a topic puts it first.
  ASSERT_EQ(api("theme_action", signedInAs(kLinXiaoman, {{"type", "1"}, {"theme", "310"}}), true)["status"], true);
  EXPECT_EQ(idsOf(api("topic_list", signedInAs(kLinXiaoman, {{"type", 2}}))["data"]["followed"]["theme_list"]).front(),
            "310");

  EXPECT_EQ(api("topic_list", signedInAs(kLinXiaoman, {{"type", 4}}))["status"], false);
  EXPECT_EQ(api("topic_list", signedInAs(kLinXiaoman, {{"type", "all"}}))["status"], false);
}

TEST_F(TopicListTest, UnreadCountsWhatOthersPostedSinceTheSignerFollowed) {
  start();
  auto unread = [](const Value& data) {
    std::map<std::string, long> out;
    for (const char* group : {"featured", "followed", "recommend"})
      for (const auto& topic : data[group]["theme_list"]) out[topic["id"]] = topic["unread"];
    return out;
  };
  const auto reader = unread(api("topic_list", signedInAs(kLinXiaoman))["data"]);
  EXPECT_EQ(reader.at("301"), 2);  // four pictures, two posted after the follow
  EXPECT_EQ(reader.at("306"), 0);  // followed after its last picture
  EXPECT_EQ(reader.at("303"), 1);

  // Signed out: no followed topics and nothing unread.
  const Value nobody = api("topic_list", Value::object())["data"];
  EXPECT_TRUE(nobody["followed"]["theme_list"].empty());
  EXPECT_EQ(nobody["followed"]["has_more"], false);
  for (const auto& [id, count] : unread(nobody)) EXPECT_EQ(count, 0) << id;
}

}  // namespace
