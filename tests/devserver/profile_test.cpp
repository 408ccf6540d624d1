// Profiles on the development server: a user's record as the signer sees it, their pictures and
// the goods they collected, page by page, a follow that shows in the next record and in the
// follow and fan lists, and the points charts.
#include <algorithm>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;
using kvtest::kLinXiaoman;

// At twenty a page, 25 pictures give has_more true after page 1 and false after page 2.
constexpr const char* kManyPictures = "20002";  // 25 pictures: two pages

TEST_F(DevServerTest, TheSampleHoldsTheProfilesTheAppShows) {
  start();
  const Value me = api("user_data", signedInAs(kLinXiaoman))["data"];
  EXPECT_EQ(me["didudozed"], kLinXiaoman);
  EXPECT_NE(me["background"], "") << "a cover";
  // size() counts bytes, not characters, so the bound is on the stored string's length.
  EXPECT_GT(me["desc"].get<std::string>().size(), 3 * 60u) << "a description long enough to collapse";
  EXPECT_EQ(me["tags"].size(), 3u);

  struct Case {
    const char* id;
    bool cover;
    size_t tags;
  };
  // Three other users, one without a cover and one with six tags, each read as the signer sees
  // them with type "1".
  for (const Case& c : {Case{"20002", true, 0}, Case{"20005", true, 6}, Case{"20003", false, 3}}) {
    SCOPED_TRACE(c.id);
    const Value user = api("user_data", signedInAs(kLinXiaoman, {{"get_didudozed", c.id}, {"type", "1"}}))["data"];
    EXPECT_EQ(user["didudozed"], c.id);
    EXPECT_EQ(user["background"] != "", c.cover);
    EXPECT_EQ(user["tags"].size(), c.tags);
    // The check is on key presence, so even an empty sina_id or qq_id fails it.
    EXPECT_FALSE(user.contains("sina_id") || user.contains("qq_id")) << "another's record has no account ids";
  }
  EXPECT_LT(
      api("user_data", signedInAs(kLinXiaoman, {{"get_didudozed", "20002"}}))["data"]["desc"].get<std::string>().size(),
      60u);
}

TEST_F(DevServerTest, AProfilesPicturesAndGoodsPageTwentyAtATime) {
  start();
  struct Case {
    const char* what;
    const char* endpoint;
    Value parameters;  // besides "page"
    const char* list;
    size_t total;
  };
  // Each case reads at most three pages, setting "page" as a string on a copy of its parameters so
  // the table row stays unchanged.
  const Case cases[] = {
      {"another's pictures", "user_timeline", signedInAs(kLinXiaoman, {{"get_didudozed", kManyPictures}}), "pictures",
       25},
      {"another's pictures, signed out", "user_timeline", {{"get_didudozed", kManyPictures}}, "pictures", 25},
      {"one's own pictures", "user_timeline", signedInAs(kLinXiaoman), "pictures", 5},
      {"one's own goods", "user_pin_list", signedInAs(kLinXiaoman), "pins", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value all = Value::array();
    for (int page = 1; page <= 3; ++page) {
      Value parameters = c.parameters;
      parameters["page"] = std::to_string(page);
      const Value data = api(c.endpoint, parameters)["data"];
      // has_more must be true exactly while rows remain: for 25, page 1 gives 20 < 25 (true) and
      // page 2 gives 40 < 25 (false); for 5 or 6, page 1 is already false.
      EXPECT_EQ(data["has_more"], page * 20 < int(c.total)) << page;
      for (const auto& row : data[c.list]) all.push_back(row);
      // Stops once has_more is not true, so the total checks that the pages together hold every
      // row.
      if (data["has_more"] != true) break;
    }
    EXPECT_EQ(all.size(), c.total);
  }

  // Pictures: only the user's, newest first.
  const Value pictures = api("user_timeline", {{"get_didudozed", kManyPictures}, {"page", "1"}})["data"]["pictures"];
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i]["owner"]["didudozed"], kManyPictures);
    if (i > 0) {
      // GE, not GT: two pictures may share a create_time.
      EXPECT_GE(pictures[i - 1]["create_time"].get<std::string>(), pictures[i]["create_time"].get<std::string>());
    }
  }

  // Goods: pinned on one's own pictures (the user alone), and a right guess on another's
  // picture (both users); each with its picture and where it sits on it.
  const Value pins = api("user_pin_list", signedInAs(kLinXiaoman, {{"page", "1"}}))["data"]["pins"];
  size_t alone = 0, together = 0;
  // Every pin is listed as the signer's; its goods must sit on the pin's own picture and carry a
  // position.
  for (const auto& pin : pins) {
    EXPECT_EQ(pin["user"]["didudozed"], kLinXiaoman);
    EXPECT_EQ(pin["goods"]["picid"], pin["picture"]["picid"]);
    EXPECT_TRUE(pin["goods"].contains("position_x"));
    // A pin addressed to the signer is on one of their own pictures; any other must be the guess
    // on user 20009's picture.
    if (pin["to_user"]["didudozed"] == kLinXiaoman) {
      ++alone;
      EXPECT_EQ(pin["picture"]["owner"]["didudozed"], kLinXiaoman);
    } else {
      ++together;
      EXPECT_EQ(pin["to_user"]["didudozed"], "20009");
      EXPECT_EQ(pin["goods"]["title"], "钢笔 F 尖");
    }
  }
  // Five own pins and one guess make up the six counted by the paging case above.
  EXPECT_EQ(alone, 5u);
  EXPECT_EQ(together, 1u);
  // The owner of the guessed picture lists it too.
  const Value theirs = api("user_pin_list", {{"get_didudozed", "20009"}})["data"]["pins"];
  // Read signed out, user 20009's pin list holds exactly one row made by the signer.
  EXPECT_EQ(
      std::count_if(theirs.begin(), theirs.end(), [](const Value& p) { return p["user"]["didudozed"] == kLinXiaoman; }),
      1);
}

TEST_F(DevServerTest, UnknownUsersAndNobodyAreRefused) {
  start();
  // Each endpoint gives the same two refusals: an unknown get_didudozed while signed in, and a
  // request without a signer even when it names no user.
  for (const char* endpoint : {"user_data", "user_timeline", "user_pin_list"}) {
    SCOPED_TRACE(endpoint);
    const Value unknown = api(endpoint, signedInAs(kLinXiaoman, {{"get_didudozed", "99999"}}));
    EXPECT_EQ(unknown["status"], false);
    EXPECT_EQ(unknown["message"], "用户不存在");
    const Value nobody = api(endpoint, {{"page", "1"}});
    EXPECT_EQ(nobody["status"], false);
    EXPECT_EQ(nobody["message"], "请先登录");
  }
}

TEST_F(DevServerTest, AFollowShowsInTheNextRecords) {
  start();
  // A nullptr for shown reads the signer's own record; otherwise get_didudozed names whose record
  // is read.
  auto record = [&](const char* viewer, const char* shown) {
    Value parameters = signedInAs(viewer);
    if (shown) parameters["get_didudozed"] = shown;
    return api("user_data", parameters)["data"];
  };
  const Value meBefore = record(kLinXiaoman, nullptr);
  const Value otherBefore = record(kLinXiaoman, "20008");
  // The signer must not follow 20008 yet, or the follow below would not raise the counts.
  ASSERT_EQ(otherBefore["followed"], false);

  // type "1" follows to_user; both the signer's following and the target's followers must rise by
  // one.
  ASSERT_EQ(api("rs_action", signedInAs(kLinXiaoman, {{"type", "1"}, {"to_user", "20008"}}), true)["status"], true);
  const Value meAfter = record(kLinXiaoman, nullptr);
  const Value otherAfter = record(kLinXiaoman, "20008");
  // The counts arrive as strings and are parsed with std::stoi before comparing.
  EXPECT_EQ(std::stoi(meAfter["following"].get<std::string>()),
            std::stoi(meBefore["following"].get<std::string>()) + 1);
  EXPECT_EQ(otherAfter["followed"], true);
  EXPECT_EQ(std::stoi(otherAfter["followers"].get<std::string>()),
            std::stoi(otherBefore["followers"].get<std::string>()) + 1);
  EXPECT_EQ(record("20001", "20008")["followed"], false) << "as another signer sees it";

  // type "0" undoes the follow; the following string must return to its earlier value exactly.
  ASSERT_EQ(api("rs_action", signedInAs(kLinXiaoman, {{"type", "0"}, {"to_user", "20008"}}), true)["status"], true);
  EXPECT_EQ(record(kLinXiaoman, nullptr)["following"], meBefore["following"]);
  EXPECT_EQ(record(kLinXiaoman, "20008")["followed"], false);
}

// Pages through a list endpoint while "has_more", noting each page's size.
class ListsTest : public DevServerTest {
 protected:
  // parameters is taken by value, so setting "page" leaves the caller's copy alone. Here the
  // envelope's "data" is the row array itself and has_more sits beside it. At most five pages are
  // read.
  Value allPages(const char* endpoint, Value parameters, std::vector<size_t>& sizes) {
    Value rows = Value::array();
    for (int page = 1; page <= 5; ++page) {
      parameters["page"] = page;
      const Value answer = api(endpoint, parameters);
      EXPECT_EQ(answer["status"], true) << answer.dump();
      // sizes is only appended to, so a caller that checks it must clear it between calls.
      sizes.push_back(answer["data"].size());
      for (const auto& row : answer["data"]) rows.push_back(row);
      if (answer["has_more"] != true) break;
    }
    return rows;
  }
  // Collects each row's didudozed in order, so two lists compare equal only with the same rows in
  // the same order.
  static std::vector<std::string> ids(const Value& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row["didudozed"]);
    return out;
  }
};

TEST_F(ListsTest, FollowsAndFansComeFromTheFollowStateTwentyAPage) {
  start();
  struct Case {
    const char* what;
    Value parameters;  // besides "page"
    std::vector<size_t> pages;
  };
  // type 1 lists the fans of to_user and type 0 the follows; without to_user the signer's list is
  // read. An empty list still gives one page of size 0.
  const Case cases[] = {
      {"a user with 23 fans", signedInAs(kLinXiaoman, {{"type", 1}, {"to_user", "20031"}}), {20, 3}},
      {"a user without fans", signedInAs(kLinXiaoman, {{"type", 1}, {"to_user", "20035"}}), {0}},
      {"the signer's follows", signedInAs(kLinXiaoman, {{"type", 0}}), {13}},
      {"another's follows, signed out", {{"type", 0}, {"to_user", "20002"}}, {8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<size_t> sizes;
    const Value rows = allPages("user_fdlist", c.parameters, sizes);
    EXPECT_EQ(sizes, c.pages);
    for (const auto& row : rows) EXPECT_TRUE(row.contains("username") && row.contains("icon") && row.contains("desc"));
  }

  // A follow made elsewhere heads both lists, with the row as the signer sees it.
  ASSERT_EQ(api("rs_action", signedInAs(kLinXiaoman, {{"type", "1"}, {"to_user", "20035"}}), true)["status"], true);
  // After the signer follows 20035, that user's fans are just the signer, and the signer's follows
  // grow from 13 to 14 with 20035 first.
  const Value fans = api("user_fdlist",
                         signedInAs(kLinXiaoman, {{"type", 1}, {"to_user", "20035"}, {"page", 1}}))["data"];
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(fans[0]["didudozed"], kLinXiaoman);
  const Value follows = api("user_fdlist", signedInAs(kLinXiaoman, {{"type", 0}, {"page", 1}}))["data"];
  ASSERT_EQ(follows.size(), 14u);
  EXPECT_EQ(follows[0]["didudozed"], "20035");
  EXPECT_EQ(follows[0]["followed"], true);

  struct Refused {
    const char* what;
    Value parameters;
    const char* message;
  };
  // Four refusals, each with its own message: an unknown to_user, no signer, no type, and type 2.
  for (const Refused& r :
       {Refused{"an unknown user", signedInAs(kLinXiaoman, {{"type", 0}, {"to_user", "99999"}}), "用户不存在"},
        Refused{"nobody", {{"type", 0}}, "请先登录"}, Refused{"no type", signedInAs(kLinXiaoman), "类型无效"},
        Refused{"another type", signedInAs(kLinXiaoman, {{"type", 2}}), "类型无效"}}) {
    SCOPED_TRACE(r.what);
    const Value answer = api("user_fdlist", r.parameters);
    EXPECT_EQ(answer["status"], false);
    EXPECT_EQ(answer["message"], r.message);
  }
}

TEST_F(ListsTest, TheChartsRankByPoints) {
  start();
  std::vector<size_t> sizes;
  // The daily chart (type 0) has 25 rows, 20 then 5, in non-increasing points.
  const Value daily = allPages("rank_list", signedInAs(kLinXiaoman, {{"type", 0}}), sizes);
  EXPECT_EQ(sizes, (std::vector<size_t>{20, 5}));
  for (size_t i = 1; i < daily.size(); ++i) EXPECT_GE(daily[i - 1]["point"], daily[i]["point"]) << i;
  // The signed-out call appends to the same sizes, which is cleared before its next check; only
  // the id order is compared here.
  EXPECT_EQ(ids(daily), ids(allPages("rank_list", {{"type", 0}}, sizes))) << "the same for nobody";

  sizes.clear();
  const Value friends = allPages("rank_list", signedInAs(kLinXiaoman, {{"type", 1}}), sizes);
  EXPECT_EQ(sizes, (std::vector<size_t>{14})) << "the signer and the 13 they follow";
  auto friendIds = ids(friends);
  EXPECT_NE(std::find(friendIds.begin(), friendIds.end(), kLinXiaoman), friendIds.end());
  for (size_t i = 1; i < friends.size(); ++i) EXPECT_GE(friends[i - 1]["point"], friends[i]["point"]) << i;

  sizes.clear();
  // Signed out, type 1 still answers with a true status but no rows; type 3 is refused.
  EXPECT_TRUE(allPages("rank_list", {{"type", 1}}, sizes).empty()) << "nobody has no friends";
  EXPECT_EQ(api("rank_list", signedInAs(kLinXiaoman, {{"type", 3}}))["status"], false);
}

}  // namespace

namespace {

// The profile editor's save: each field kept for the signer and shown by the next read; a
// refused update (name taken or empty, a tag outside the personal catalogue, a picture not in
// the server's own avatar or cover bucket) changes nothing, whatever else it carried.
TEST_F(DevServerTest, AProfileUpdateKeepsEveryFieldOrNone) {
  start();
  const std::string port = std::to_string(server_->port());
  // Both URLs use the server's own port, the avatar under the -ic host with an -ic.jpg key and the
  // cover under the -bg host.
  const std::string avatar = "http://kavelin-ic.localhost:" + port + "/abc-ic.jpg";
  const std::string cover = "http://kavelin-bg.localhost:" + port + "/abc-bg.jpg";
  // Snapshot compared whole after every refused update, so a partial write from any refused
  // request fails the test.
  const Value before = api("user_data", signedInAs(kLinXiaoman))["data"];

  struct Refused {
    const char* what;
    Value parameters;
    int code;  // 0: no code, status false
  };
  // Several cases pair the bad field with a valid new desc, so a refused update keeps none of its
  // parts. code 0 means only the false status is checked.
  const Refused refused[] = {
      {"another's name", {{"username", " Mika "}, {"desc", "新简介"}}, 5},
      {"an empty name", {{"username", "  "}, {"desc", "新简介"}}, 6},
      {"a picture tag", {{"tags", "401,101"}}, 0},
      {"an unknown tag", {{"tags", "401,abc"}}, 0},
      {"an empty tag list", {{"tags", ""}}, 0},
      {"an avatar elsewhere", {{"icon", "http://example.com/abc-ic.jpg"}, {"desc", "新简介"}}, 0},
      {"an avatar in the cover bucket", {{"icon", cover}}, 0},
      {"a key with a folder", {{"background", cover + "/../x.jpg"}}, 0},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    const Value envelope = api("user_update", signedInAs(kLinXiaoman, r.parameters), true);
    EXPECT_EQ(envelope["status"], false);
    if (r.code) {
      EXPECT_EQ(envelope["code"], r.code);
    }
    EXPECT_EQ(api("user_data", signedInAs(kLinXiaoman))["data"], before);
  }
  EXPECT_EQ(api("user_update", {{"username", "新名字"}}, true)["status"], false) << "signed out";

  // The accepted update trims the name, keeps the description's inner space, and drops the
  // repeated tag 405 while keeping first-seen order (405, then 402).
  const Value envelope = api("user_update",
                             signedInAs(kLinXiaoman, {{"username", " 小满 "},
                                                      {"desc", "喜欢 咖啡"},
                                                      {"tags", "405,402,405"},
                                                      {"icon", avatar},
                                                      {"background", cover}}),
                             true);
  EXPECT_EQ(envelope["status"], true);
  EXPECT_EQ(envelope["code"], 3);
  const Value me = api("user_data", signedInAs(kLinXiaoman))["data"];
  // The answer's data must equal the record read right after.
  EXPECT_EQ(envelope["data"], me);
  EXPECT_EQ(me["username"], "小满");
  EXPECT_EQ(me["desc"], "喜欢 咖啡");
  EXPECT_EQ(me["icon"], avatar);
  EXPECT_EQ(me["background"], cover);
  ASSERT_EQ(me["tags"].size(), 2u) << "a repeated tag counts once";
  EXPECT_EQ(me["tags"][0]["id"], "405");
  EXPECT_EQ(me["tags"][1]["id"], "402");
  // One's own name again is no clash; fields not sent stay.
  EXPECT_EQ(api("user_update", signedInAs(kLinXiaoman, {{"username", "小满"}}), true)["code"], 3);
  // Only the name was sent, so the icon set above stays.
  EXPECT_EQ(api("user_data", signedInAs(kLinXiaoman))["data"]["icon"], avatar);
}

}  // namespace
