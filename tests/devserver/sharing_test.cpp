// What the share sheet's actions write: a share's reward event, a picture collected (and the
// favourites list that shows it, and takes it out again), and one's own picture taken away,
// each seen in the next reads.
#include <algorithm>

#include "tests/devserver/devserver_fixture.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;
using kvtest::DevServerTest;
using kvtest::kLinXiaoman;
using kvtest::kLinXiaomansPicture;
using kvtest::kMika;

// 10086 (林小满) owns picture 10401 in topic 309; 20001 (Mika) owns none of them. Topic 303
// was made by 20025.

bool listed(const Value& pictures, const std::string& picid) {
  return std::any_of(pictures.begin(), pictures.end(), [&](const Value& p) { return p["picid"] == picid; });
}

class SharingTest : public DevServerTest {
 protected:
  std::int64_t points(const std::string& user) { return api("user_data", signedInAs(user))["data"]["point"]; }
  int otherMessages(const std::string& user) { return api("user_msg_notify", signedInAs(user))["data"]["other"]; }
  Value post(const std::string& endpoint, const std::string& user, const Value& parameters) {
    return api(endpoint, signedInAs(user, parameters), true);
  }
};

TEST_F(SharingTest, ASharedPictureOrTopicEarnsPointsAndTellsItsOwner) {
  start();
  const std::int64_t before = points(kMika);
  const int ownerMessages = otherMessages(kLinXiaoman), topicOwnerMessages = otherMessages("20025");

  Value picture = post("add_user_event", kMika,
                       {{"type", "1"}, {"picid", kLinXiaomansPicture}, {"to_user", kLinXiaoman}});
  EXPECT_EQ(picture["status"], true);
  Value topic = post("add_user_event", kMika, {{"type", "3"}, {"theme_id", "303"}, {"to_user", "20025"}});
  EXPECT_EQ(topic["status"], true);
  // A topic of the editors has nobody to tell, and needs no "to_user".
  EXPECT_EQ(post("add_user_event", kMika, {{"type", "3"}, {"theme_id", "301"}})["status"], true);

  EXPECT_EQ(points(kMika), before + 3 * 2);
  EXPECT_EQ(otherMessages(kLinXiaoman), ownerMessages + 1);
  EXPECT_EQ(otherMessages("20025"), topicOwnerMessages + 1);

  // Sharing one's own picture earns points but is no message to oneself.
  const std::int64_t ownerBefore = points(kLinXiaoman);
  EXPECT_EQ(post("add_user_event", kLinXiaoman, {{"type", "1"}, {"picid", kLinXiaomansPicture}})["status"], true);
  EXPECT_EQ(points(kLinXiaoman), ownerBefore + 2);
  EXPECT_EQ(otherMessages(kLinXiaoman), ownerMessages + 1);

  // What does not exist is refused and earns nothing.
  for (const Value& bad : {Value{{"type", "1"}, {"picid", "99999"}}, Value{{"type", "1"}},
                           Value{{"type", "3"}, {"theme_id", "99999"}}, Value{{"type", "3"}}}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(post("add_user_event", kMika, bad)["status"], false);
  }
  EXPECT_EQ(points(kMika), before + 3 * 2);
}

TEST_F(SharingTest, ACollectedPictureIsCollectedForItsCollectorOnlyAndOnce) {
  start();
  auto collected = [&](const std::string& user) {
    return api("comment_list", signedInAs(user, {{"picid", kLinXiaomansPicture}}))["data"]["pic_data"]["has_collected"];
  };
  ASSERT_EQ(collected(kMika), false);

  Value first = post("collect/picture", kMika, {{"type", "1"}, {"picid", kLinXiaomansPicture}});
  EXPECT_EQ(first["status"], true);
  EXPECT_EQ(collected(kMika), true);
  EXPECT_EQ(collected("20002"), false);
  const Value timeline = api("timeline", signedInAs(kMika));
  ASSERT_TRUE(listed(timeline["data"]["pictures"], kLinXiaomansPicture));
  for (const auto& p : timeline["data"]["pictures"])
    if (p["picid"] == kLinXiaomansPicture) {
      EXPECT_EQ(p["has_collected"], true);
    }

  // Again: the same answer, still one collector entry.
  EXPECT_EQ(post("collect/picture", kMika, {{"type", "1"}, {"picid", kLinXiaomansPicture}})["status"], true);
  const Value document = server_->storeDocument();
  int found = 0;
  for (const auto& p : document["pictures"]) {
    if (p["id"] != kLinXiaomansPicture) continue;
    ++found;
    EXPECT_EQ(std::count_if(p["collectors"].begin(), p["collectors"].end(),
                            [](const Value& m) { return m["user"] == kMika; }),
              1);
  }
  EXPECT_EQ(found, 1);

  // Another type, or a picture that is not there, is refused.
  EXPECT_EQ(post("collect/picture", kMika, {{"type", "2"}, {"picid", kLinXiaomansPicture}})["status"], false);
  EXPECT_EQ(post("collect/picture", kMika, {{"type", "1"}, {"picid", "99999"}})["status"], false);
  EXPECT_EQ(collected(kMika), true);
}

// 林小满 keeps 25 favourites: two pages, the latest collected first; one taken out is gone
// from the next read (and from the state file), and a picture that is not there is refused.
TEST_F(SharingTest, TheFavouritesPageBySignerAndARemovalLastsForTheNextRead) {
  const fs::path state = scratch("state") / "state.json";
  auto o = options();
  o.stateFile = state;
  start(o);
  auto page = [&](int n) { return api("collect/picture", signedInAs(kLinXiaoman, {{"page", std::to_string(n)}})); };
  auto ids = [](const Value& answer) {
    std::vector<std::string> out;
    for (const auto& p : answer["data"]["pictures"]) out.push_back(p["picid"]);
    return out;
  };
  const Value first = page(1), second = page(2);
  ASSERT_EQ(first["status"], true);
  EXPECT_EQ(ids(first).size(), 20u);
  EXPECT_EQ(first["data"]["has_more"], true);
  EXPECT_EQ(ids(second).size(), 5u);
  EXPECT_EQ(second["data"]["has_more"], false);
  EXPECT_EQ(ids(first).front(), "10404") << "collected 5 h ago, the latest";
  EXPECT_EQ(ids(second).back(), "10494") << "collected 14 days ago, the earliest";
  EXPECT_EQ(first["data"]["pictures"][0]["has_collected"], true);
  // Only the signer's: another user's list is theirs, and nobody has none.
  EXPECT_EQ(ids(api("collect/picture", signedInAs(kMika))).size(), 6u);
  EXPECT_EQ(api("collect/picture", Value::object())["status"], false);

  EXPECT_EQ(post("collect/picture", kLinXiaoman, {{"type", "0"}, {"picid", "10404"}})["status"], true);
  EXPECT_EQ(post("collect/picture", kLinXiaoman, {{"type", "0"}, {"picid", "10404"}})["status"], true)
      << "gone already";
  EXPECT_EQ(post("collect/picture", kLinXiaoman, {{"type", "0"}, {"picid", "99999"}})["status"], false);
  EXPECT_EQ(ids(page(1)).front(), "10482");
  EXPECT_EQ(ids(page(1)).size() + ids(page(2)).size(), 24u);

  // The state file keeps it for the next start.
  server_.reset();
  start(o);
  EXPECT_EQ(ids(page(1)).front(), "10482");
}

TEST_F(SharingTest, AHiddenPictureLeavesEveryListAndOnlyItsOwnerCanHideIt) {
  start();
  auto inTimeline = [&] { return listed(api("timeline", Value::object())["data"]["pictures"], kLinXiaomansPicture); };
  auto inSearch = [&] {
    return listed(api("search", {{"type", "pic"}, {"keyword", "搪瓷杯"}})["data"], kLinXiaomansPicture);
  };
  // Another picture of the same topic, whose page recommends the rest of the topic.
  auto recommendedBeside = [&](const std::string& other) {
    const Value page = api("comment_list", {{"picid", other}});
    for (const auto& group : page["data"]["recommends"])
      if (listed(group["pictures"], kLinXiaomansPicture)) return true;
    return false;
  };
  std::string neighbour;
  const Value document = server_->storeDocument();
  for (const auto& p : document["pictures"])
    if (p["topic"] == "309" && p["id"] != kLinXiaomansPicture && neighbour.empty()) neighbour = p["id"];
  ASSERT_FALSE(neighbour.empty());
  ASSERT_TRUE(inTimeline());
  ASSERT_TRUE(inSearch());
  ASSERT_TRUE(recommendedBeside(neighbour));
  const std::string posts = api("user_data", signedInAs(kLinXiaoman))["data"]["post"];

  // Someone else's picture is refused and stays.
  Value refused = post("hide_picture", kMika, {{"picid", kLinXiaomansPicture}});
  EXPECT_EQ(refused["status"], false);
  EXPECT_TRUE(inTimeline());

  EXPECT_EQ(post("hide_picture", kLinXiaoman, {{"picid", kLinXiaomansPicture}})["status"], true);
  EXPECT_FALSE(inTimeline());
  EXPECT_FALSE(inSearch());
  EXPECT_FALSE(recommendedBeside(neighbour));
  EXPECT_EQ(api("comment_list", {{"picid", kLinXiaomansPicture}})["status"], false);
  EXPECT_EQ(api("user_data", signedInAs(kLinXiaoman))["data"]["post"], std::to_string(std::stoi(posts) - 1));
  // Nobody can like, share or collect it any more; hiding it again answers as before.
  EXPECT_EQ(post("add_user_event", kMika, {{"type", "1"}, {"picid", kLinXiaomansPicture}})["status"], false);
  EXPECT_EQ(post("collect/picture", kMika, {{"type", "1"}, {"picid", kLinXiaomansPicture}})["status"], false);
  EXPECT_EQ(post("hide_picture", kLinXiaoman, {{"picid", kLinXiaomansPicture}})["status"], true);
  EXPECT_EQ(post("hide_picture", kLinXiaoman, {{"picid", "99999"}})["status"], false);
}

}  // namespace
