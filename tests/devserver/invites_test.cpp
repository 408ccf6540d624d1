// Inviting friends for points (a key for the link, the points once the share went out) and the
// intro quiz's answers, kept under a hash, over loopback HTTP with the app's signing.
#include <set>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;

// 10086 (林小满) and 20001 (Mika) are sample users.
constexpr const char* kInviter = "10086";
constexpr const char* kOther = "20001";

class InvitesTest : public DevServerTest {
 protected:
  std::int64_t points(const std::string& user) { return api("user_data", signedInAs(user))["data"]["point"]; }
  Value post(const std::string& endpoint, const std::string& user, const Value& parameters) {
    return api(endpoint, signedInAs(user, parameters), true);
  }
  // A signed POST of the quiz's answers; null when there was no answer.
  Value answers(const Value& parameters) {
    auto res = DevServerTest::post("/game/answer", signedQuery(parameters));
    return res ? Value::parse(res->body, nullptr, false) : Value();
  }
};

TEST_F(InvitesTest, AnInvitationKeyThenItsConfirmationCreditsThePointsOnce) {
  start();
  struct Case {
    const char* type;
    std::int64_t points;
  };
  const Case cases[] = {{"0", 10}, {"1", 30}, {"2", 20}};
  std::set<std::string> keys;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::int64_t before = points(kInviter);
    // A confirmation without a key given earns nothing.
    EXPECT_EQ(post("confirm_action", kInviter, {{"type", c.type}})["status"], false);

    const Value key = post("invitation_key", kInviter, {{"type", c.type}});
    ASSERT_EQ(key["status"], true) << key.dump();
    const std::string iKey = key["data"]["i_key"];
    EXPECT_EQ(iKey.size(), 32u);
    EXPECT_TRUE(keys.insert(iKey).second) << "every key is new";
    // Another user's confirmation does not take the inviter's key.
    EXPECT_EQ(post("confirm_action", kOther, {{"type", c.type}})["status"], false);

    const Value confirmed = post("confirm_action", kInviter, {{"type", c.type}});
    EXPECT_EQ(confirmed["status"], true) << confirmed.dump();
    EXPECT_EQ(confirmed["data"]["point"], before + c.points);
    EXPECT_EQ(points(kInviter), before + c.points);
    EXPECT_EQ(post("confirm_action", kInviter, {{"type", c.type}})["status"], false) << "once per key";
    EXPECT_EQ(points(kInviter), before + c.points);
  }

  // An unknown type, or nobody signed in, is refused and changes nothing.
  EXPECT_EQ(post("invitation_key", kInviter, {{"type", "3"}})["status"], false);
  EXPECT_EQ(post("confirm_action", kInviter, {{"type", ""}})["status"], false);
  const Value anonymous = api("invitation_key", {{"type", "0"}}, true);
  EXPECT_EQ(anonymous["status"], false);
  EXPECT_EQ(anonymous["message"], "请先登录");
}

TEST_F(InvitesTest, TheQuizAnswersAreKeptUnderAHashOutsideTheAPI) {
  const auto state = scratch("state") / "store.json";
  auto o = options();
  o.stateFile = state;
  start(o);
  const Value sent = {{"type", "0"}, {"client", "mobile"}, {"questions", "[1,2,3,4,5]"},
                      {"options", R"(["A","C","B","D","A"])"}, {"didudozed", kInviter}};
  const Value kept = answers(sent);
  ASSERT_TRUE(kept.is_object());
  EXPECT_EQ(kept["status"], true);
  EXPECT_EQ(kept["code"], 1003);
  const std::string hash = kept["data"]["post_hash"];
  EXPECT_EQ(hash.size(), 32u);
  EXPECT_NE(answers(sent)["data"]["post_hash"], hash) << "each play has its own hash";

  const Value stored = server_->storeDocument()["game_answers"];
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]["hash"], hash);
  EXPECT_EQ(stored[0]["user"], kInviter);
  EXPECT_EQ(stored[0]["questions"], "[1,2,3,4,5]");
  EXPECT_EQ(stored[0]["options"], R"(["A","C","B","D","A"])");
  EXPECT_NE(fileBytes(state).find(hash), std::string::npos) << "written to the state file";

  // Unsigned, under /api/, by GET, or for a user that does not exist: refused, nothing kept.
  auto bare = DevServerTest::post("/game/answer", *fnd::queryString(sent));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 403);
  EXPECT_EQ(api("game/answer", sent, true)["status"], false);
  auto got = get("/game/answer?" + signedQuery(sent));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 405);
  Value stranger = sent;
  stranger["didudozed"] = "99999";
  EXPECT_EQ(answers(stranger)["status"], false);
  EXPECT_EQ(server_->storeDocument()["game_answers"].size(), 2u);

  // A restart from the state file keeps them.
  server_->stop();
  start(o);
  EXPECT_EQ(server_->storeDocument()["game_answers"][0]["hash"], hash);
}

}  // namespace
