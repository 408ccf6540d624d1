// The signed-in user's messages on the development server: every kind the store makes, paged by
// time in both directions, the owner's verdict on a guess kept for the next read, and a reply
// that lands among the picture's comments.
#include <map>
#include <set>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;
using kvtest::kLinXiaoman;

// Helpers that read the messages of the kLinXiaoman sample user; every request is signed in as
// that user.
class MessagesTest : public DevServerTest {
 protected:
  // Returns only the envelope's "data" object, so callers see its "data" rows and "has_more" but
  // never the status.
  Value page(Value parameters) {
    return api("user_event_list", signedInAs(kLinXiaoman, std::move(parameters)))["data"];
  }
  // Every message of the reader, page after page as the app asks for them.
  std::vector<Value> allMessages() {
    // The first request sends no time; each later one sends the oldest row so far as "time" with
    // pull_type "1", asking for older rows, while the page number still counts up. At most 49
    // requests are made, so a has_more that never turns false cannot loop forever.
    std::vector<Value> rows;
    for (int n = 1; n < 50; ++n) {
      Value parameters = {{"page", n}, {"type", "1"}};
      if (!rows.empty()) {
        parameters["time"] = rows.back()["create_time"];
        parameters["pull_type"] = "1";
      }
      Value data = page(parameters);
      EXPECT_LE(data["data"].size(), 20u);
      for (const auto& row : data["data"]) rows.push_back(row);
      // Comparing with true stops on a false or a missing has_more alike.
      if (data["has_more"] != true) break;
    }
    return rows;
  }
};

TEST_F(MessagesTest, EveryKindNewestFirstPagedByTimeInBothDirections) {
  start();
  const std::vector<Value> rows = allMessages();
  // More than 40 rows at 20 a page means the time cursor above was used at least twice.
  ASSERT_GT(rows.size(), 40u) << "more than two pages";

  std::set<long> kinds, pinTypes;
  std::set<std::string> times;
  bool taggedComment = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Value& row = rows[i];
    SCOPED_TRACE(row.dump());
    const std::string time = row["create_time"];
    // Each create_time must be unique and strictly falling; comparing the text works because the
    // times are fixed-width "YYYY-MM-DD HH:MM:SS" strings.
    EXPECT_TRUE(times.insert(time).second) << "a row twice";
    if (i > 0) {
      EXPECT_LT(time, rows[i - 1]["create_time"].get<std::string>());
    }
    EXPECT_EQ(row["to_user"]["didudozed"], kLinXiaoman);
    const long kind = row["event_type"];
    kinds.insert(kind);
    // Only the editors' messages come from nobody.
    EXPECT_EQ(row.contains("user"), kind != 4 && kind != 5 && (kind < 7 || kind > 9)) << kind;
    if (row.contains("user")) {
      EXPECT_NE(row["user"]["didudozed"], kLinXiaoman);
    }
    if (kind == 2) {
      EXPECT_FALSE(row["content"].get<std::string>().empty());
      taggedComment |= !row["tags"].empty();
    }
    // Kinds 6 to 9 carry a theme whose name is also the row's title.
    if (kind >= 6 && kind <= 9) {
      EXPECT_EQ(row["title"], row["theme"]["theme_name"]);
    }
    if (kind == 17) {
      pinTypes.insert(row["pin"]["type"].get<long>());
      EXPECT_FALSE(row["pin"]["id"].get<std::string>().empty());
      EXPECT_FALSE(row["pin"]["title"].get<std::string>().empty());
    }
    // Every kind but 3, 4 and 6 to 9 carries a picture with a source.
    if (kind != 3 && kind != 4 && (kind < 6 || kind > 9)) {
      EXPECT_FALSE(row["pic"]["src"].get<std::string>().empty());
    }
  }
  EXPECT_EQ(kinds, (std::set<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 17, 18}));
  EXPECT_EQ(pinTypes, (std::set<long>{1, 3, 4, 5}));
  EXPECT_TRUE(taggedComment);
  EXPECT_EQ(rows.front()["event_type"], 17) << "the guess waiting for a verdict is the newest";

  // Newer than the first row: nothing yet; then the like that came since, alone.
  const Value first = rows.front();
  // pull_type "0" with the newest row's time asks for newer rows, so before anything else happens
  // the page is empty.
  EXPECT_TRUE(page({{"page", 1}, {"type", "1"}, {"time", first["create_time"]}, {"pull_type", "0"}})["data"].empty());
  // User 20030 likes picture 10458 (type "0"), which must come back as the single newer row, with
  // event_type 0.
  ASSERT_EQ(api("add_user_event", signedInAs("20030", {{"type", "0"}, {"picid", "10458"}}), true)["status"], true);
  const Value newer = page({{"page", 1}, {"type", "1"}, {"time", first["create_time"]}, {"pull_type", "0"}});
  ASSERT_EQ(newer["data"].size(), 1u);
  EXPECT_EQ(newer["data"][0]["event_type"], 0);
  EXPECT_EQ(newer["data"][0]["user"]["didudozed"], "20030");
  EXPECT_EQ(newer["has_more"], true) << "the older rows are still below";

  // Nobody signed in has no messages to read.
  EXPECT_EQ(api("user_event_list", {{"page", 1}, {"type", "1"}})["message"], "请先登录");
}

TEST_F(MessagesTest, AVerdictIsKeptAndReachesTheGuesserAndAReplyReachesTheSender) {
  start();
  // Looks only at the reader's first page, returning the event_type 17 row for that pin id, or a
  // null Value when none is there.
  auto guessRow = [&](const std::string& reader, const std::string& pinId) {
    const Value answer = api("user_event_list", signedInAs(reader, {{"page", 1}, {"type", "1"}}));
    for (const auto& row : answer["data"]["data"])
      if (row["event_type"] == 17 && row["pin"]["id"] == pinId) return row;
    return Value();
  };
  ASSERT_EQ(guessRow(kLinXiaoman, "909")["pin"]["type"], 1);

  struct Case {
    const char* name;
    Value parameters;
    bool accepted;
    const char* message;
  };
  // Order matters: the accepted yes to pin 909 must come before the repeat, whose refusal holds
  // only once a verdict is kept.
  const Case cases[] = {
      {"another verdict than yes or no", {{"pin_id", "909"}, {"type", "2"}}, false, "不支持的操作"},
      {"an unknown guess", {{"pin_id", "999"}, {"type", 1}}, false, "猜测不存在"},
      {"a guess at another's photo", {{"pin_id", "901"}, {"type", 1}}, false, "猜测不存在"},
      {"yes to the waiting guess", {{"pin_id", "909"}, {"type", 1}}, true, "回复成功"},
      {"the same guess again", {{"pin_id", "909"}, {"type", 0}}, false, "已经回复过了"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value answer = api("check_pin", signedInAs(kLinXiaoman, c.parameters), true);
    EXPECT_EQ(answer["status"], c.accepted);
    EXPECT_EQ(answer["message"], c.message);
  }
  EXPECT_EQ(guessRow(kLinXiaoman, "909")["pin"]["type"], 2) << "the next read shows the verdict";
  EXPECT_EQ(guessRow("20002", "909")["pin"]["type"], 4) << "the guesser hears they were right";
  // Without a signer the refusal is the sign-in message, not one about the pin.
  EXPECT_EQ(api("check_pin", {{"pin_id", "903"}, {"type", 0}}, true)["message"], "请先登录");

  // A quick reply to a comment's writer is 林小满's comment on that picture, addressed to them.
  const Value reply = api(
      "add_user_event",
      signedInAs(kLinXiaoman, {{"type", "2"}, {"picid", "10401"}, {"to_user", "20030"}, {"content", "@Coco 谢谢"}}),
      true);
  ASSERT_EQ(reply["status"], true);
  // Takes the first row of 20030's first page, so the reply must be their newest message.
  const Value theirs = api("user_event_list", signedInAs("20030", {{"page", 1}, {"type", "1"}}))["data"]["data"][0];
  EXPECT_EQ(theirs["event_type"], 2);
  EXPECT_EQ(theirs["content"], "@Coco 谢谢");
  EXPECT_EQ(theirs["user"]["didudozed"], kLinXiaoman);
  EXPECT_EQ(theirs["pic"]["picid"], "10401");
}

}  // namespace
