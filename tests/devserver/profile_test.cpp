// Profiles on the development server: a user's record as the signer sees it, their pictures and
// the goods they collected, page by page, and a follow that shows in the next record.
#include <algorithm>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;

constexpr const char* kMe = "10086";
constexpr const char* kManyPictures = "20002";  // 25 pictures: two pages

TEST_F(DevServerTest, TheSampleHoldsTheProfilesTheAppShows) {
  start();
  const Value me = api("user_data", signedInAs(kMe))["data"];
  EXPECT_EQ(me["didudozed"], kMe);
  EXPECT_NE(me["background"], "") << "a cover";
  EXPECT_GT(me["desc"].get<std::string>().size(), 3 * 60u) << "a description long enough to collapse";
  EXPECT_EQ(me["tags"].size(), 3u);

  struct Case {
    const char* id;
    bool cover;
    size_t tags;
  };
  for (const Case& c : {Case{"20002", true, 0}, Case{"20005", true, 6}, Case{"20003", false, 3}}) {
    SCOPED_TRACE(c.id);
    const Value user = api("user_data", signedInAs(kMe, {{"get_didudozed", c.id}, {"type", "1"}}))["data"];
    EXPECT_EQ(user["didudozed"], c.id);
    EXPECT_EQ(user["background"] != "", c.cover);
    EXPECT_EQ(user["tags"].size(), c.tags);
    EXPECT_FALSE(user.contains("sina_id") || user.contains("qq_id")) << "another's record has no account ids";
  }
  EXPECT_LT(api("user_data", signedInAs(kMe, {{"get_didudozed", "20002"}}))["data"]["desc"].get<std::string>().size(), 60u);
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
  const Case cases[] = {
      {"another's pictures", "user_timeline", signedInAs(kMe, {{"get_didudozed", kManyPictures}}), "pictures", 25},
      {"another's pictures, signed out", "user_timeline", {{"get_didudozed", kManyPictures}}, "pictures", 25},
      {"one's own pictures", "user_timeline", signedInAs(kMe), "pictures", 5},
      {"one's own goods", "user_pin_list", signedInAs(kMe), "pins", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value all = Value::array();
    for (int page = 1; page <= 3; ++page) {
      Value parameters = c.parameters;
      parameters["page"] = std::to_string(page);
      const Value data = api(c.endpoint, parameters)["data"];
      EXPECT_EQ(data["has_more"], page * 20 < int(c.total)) << page;
      for (const auto& row : data[c.list]) all.push_back(row);
      if (data["has_more"] != true) break;
    }
    EXPECT_EQ(all.size(), c.total);
  }

  // Pictures: only the user's, newest first.
  const Value pictures = api("user_timeline", {{"get_didudozed", kManyPictures}, {"page", "1"}})["data"]["pictures"];
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i]["owner"]["didudozed"], kManyPictures);
    if (i > 0) {
      EXPECT_GE(pictures[i - 1]["create_time"].get<std::string>(), pictures[i]["create_time"].get<std::string>());
    }
  }

  // Goods: pinned on one's own pictures (the user alone), and a right guess on another's
  // picture (both users); each with its picture and where it sits on it.
  const Value pins = api("user_pin_list", signedInAs(kMe, {{"page", "1"}}))["data"]["pins"];
  size_t alone = 0, together = 0;
  for (const auto& pin : pins) {
    EXPECT_EQ(pin["user"]["didudozed"], kMe);
    EXPECT_EQ(pin["goods"]["picid"], pin["picture"]["picid"]);
    EXPECT_TRUE(pin["goods"].contains("position_x"));
    if (pin["to_user"]["didudozed"] == kMe) {
      ++alone;
      EXPECT_EQ(pin["picture"]["owner"]["didudozed"], kMe);
    } else {
      ++together;
      EXPECT_EQ(pin["to_user"]["didudozed"], "20009");
      EXPECT_EQ(pin["goods"]["title"], "钢笔 F 尖");
    }
  }
  EXPECT_EQ(alone, 5u);
  EXPECT_EQ(together, 1u);
  // The owner of the guessed picture lists it too.
  const Value theirs = api("user_pin_list", {{"get_didudozed", "20009"}})["data"]["pins"];
  EXPECT_EQ(std::count_if(theirs.begin(), theirs.end(), [](const Value& p) { return p["user"]["didudozed"] == kMe; }), 1);
}

TEST_F(DevServerTest, UnknownUsersAndNobodyAreRefused) {
  start();
  for (const char* endpoint : {"user_data", "user_timeline", "user_pin_list"}) {
    SCOPED_TRACE(endpoint);
    const Value unknown = api(endpoint, signedInAs(kMe, {{"get_didudozed", "99999"}}));
    EXPECT_EQ(unknown["status"], false);
    EXPECT_EQ(unknown["message"], "用户不存在");
    const Value nobody = api(endpoint, {{"page", "1"}});
    EXPECT_EQ(nobody["status"], false);
    EXPECT_EQ(nobody["message"], "请先登录");
  }
}

TEST_F(DevServerTest, AFollowShowsInTheNextRecords) {
  start();
  auto record = [&](const char* viewer, const char* shown) {
    Value parameters = signedInAs(viewer);
    if (shown) parameters["get_didudozed"] = shown;
    return api("user_data", parameters)["data"];
  };
  const Value meBefore = record(kMe, nullptr);
  const Value otherBefore = record(kMe, "20008");
  ASSERT_EQ(otherBefore["followed"], false);

  ASSERT_EQ(api("rs_action", signedInAs(kMe, {{"type", "1"}, {"to_user", "20008"}}), true)["status"], true);
  const Value meAfter = record(kMe, nullptr);
  const Value otherAfter = record(kMe, "20008");
  EXPECT_EQ(std::stoi(meAfter["following"].get<std::string>()), std::stoi(meBefore["following"].get<std::string>()) + 1);
  EXPECT_EQ(otherAfter["followed"], true);
  EXPECT_EQ(std::stoi(otherAfter["followers"].get<std::string>()),
            std::stoi(otherBefore["followers"].get<std::string>()) + 1);
  EXPECT_EQ(record("20001", "20008")["followed"], false) << "as another signer sees it";

  ASSERT_EQ(api("rs_action", signedInAs(kMe, {{"type", "0"}, {"to_user", "20008"}}), true)["status"], true);
  EXPECT_EQ(record(kMe, nullptr)["following"], meBefore["following"]);
  EXPECT_EQ(record(kMe, "20008")["followed"], false);
}

}  // namespace
