// Inviting friends for points (a key for the link, the points once the share went out), the
// intro quiz's answers, kept under a hash, and the plays of a picture's game, read back as their
// result, over loopback HTTP with the app's signing.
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
  const size_t sample = server_->storeDocument()["game_answers"].size();  // the sample's plays
  const Value sent = {{"type", "0"},
                      {"client", "mobile"},
                      {"questions", "[1,2,3,4,5]"},
                      {"options", R"(["A","C","B","D","A"])"},
                      {"didudozed", kInviter}};
  const Value kept = answers(sent);
  ASSERT_TRUE(kept.is_object());
  EXPECT_EQ(kept["status"], true);
  EXPECT_EQ(kept["code"], 1003);
  const std::string hash = kept["data"]["post_hash"];
  EXPECT_EQ(hash.size(), 32u);
  EXPECT_NE(answers(sent)["data"]["post_hash"], hash) << "each play has its own hash";

  const Value stored = server_->storeDocument()["game_answers"];
  ASSERT_EQ(stored.size(), sample + 2);
  EXPECT_EQ(stored[sample]["hash"], hash);
  EXPECT_EQ(stored[sample]["user"], kInviter);
  EXPECT_EQ(stored[sample]["picture"], "") << "the intro's quiz is no picture's";
  EXPECT_EQ(stored[sample]["questions"], "[1,2,3,4,5]");
  EXPECT_EQ(stored[sample]["options"], R"(["A","C","B","D","A"])");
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
  EXPECT_EQ(server_->storeDocument()["game_answers"].size(), sample + 2);

  // A restart from the state file keeps them.
  server_->stop();
  start(o);
  EXPECT_EQ(server_->storeDocument()["game_answers"][sample]["hash"], hash);
}

// 林小满's picture 10422 was played by Momo (20019) in the sample: the owner reads that play
// back. A new play reaches the owner's messages and is the one read next; plays nobody may
// claim, and reads of plays that are not there or not the reader's, are refused.
TEST_F(InvitesTest, APlayOfAPicturesGameReachesItsOwnerAndReadsBackAsItsResult) {
  start();
  const auto read = [&](const std::string& reader, const Value& parameters) {
    return api("game_result", signedInAs(reader, parameters));
  };
  const Value sample = read(kInviter, {{"picid", "10422"}, {"player", "20019"}});
  ASSERT_EQ(sample["status"], true) << sample.dump();
  EXPECT_EQ(sample["data"]["user"]["username"], "Momo");
  EXPECT_EQ(sample["data"]["pic"]["picid"], "10422");
  EXPECT_EQ(sample["data"]["questions"], (Value{1, 2, 3, 4, 5}));
  EXPECT_EQ(sample["data"]["options"], (Value{"B", "A", "C", "A", "B"}));
  EXPECT_FALSE(sample["data"]["play_time"].get<std::string>().empty());

  const Value play = {{"type", "0"},
                      {"client", "mobile"},
                      {"picid", "10422"},
                      {"questions", "[1,2,3,4,5]"},
                      {"options", R"(["D","D","C","D","A"])"}};
  const Value kept = answers(signedInAs(kOther, play));
  ASSERT_EQ(kept["code"], 1003) << kept.dump();
  const Value messages = api("user_event_list", signedInAs(kInviter, {{"page", "1"}, {"type", "1"}}));
  ASSERT_FALSE(messages["data"]["data"].empty());
  EXPECT_EQ(messages["data"]["data"][0]["event_type"], 18);
  EXPECT_EQ(messages["data"]["data"][0]["user"]["didudozed"], kOther);
  EXPECT_EQ(messages["data"]["data"][0]["pic"]["picid"], "10422");
  for (const Value& asked : {Value{{"picid", "10422"}, {"player", kOther}}, Value{{"picid", "10422"}}}) {
    SCOPED_TRACE(asked.dump());
    EXPECT_EQ(read(kInviter, asked)["data"]["options"], (Value{"D", "D", "C", "D", "A"}));
  }
  EXPECT_EQ(read(kOther, {{"picid", "10422"}})["data"]["user"]["didudozed"], kOther) << "the player reads it too";
  EXPECT_EQ(read(kInviter, {{"picid", "10422"}, {"player", "20019"}})["data"]["options"][0], "B")
      << "the earlier player's play stays";

  // A play for someone else, without a session or of a picture that is not there keeps nothing.
  const size_t plays = server_->storeDocument()["game_answers"].size();
  Value forged = signedInAs("20002", play);
  forged["didudozed"] = kOther;
  Value unknownPicture = signedInAs(kOther, play);
  unknownPicture["picid"] = "99999";
  Value unsigned_ = play;
  unsigned_["didudozed"] = kOther;
  for (const Value& refused : {forged, unknownPicture, unsigned_}) {
    SCOPED_TRACE(refused.dump());
    EXPECT_EQ(answers(refused)["status"], false);
  }
  EXPECT_EQ(server_->storeDocument()["game_answers"].size(), plays);

  struct Read {
    const char* reader;
    Value parameters;
  };
  const Read refusedReads[] = {{"20002", {{"picid", "10422"}}},                        // neither owner nor player
                               {kInviter, {{"picid", "10422"}, {"player", "20002"}}},  // who never played it
                               {kInviter, {{"picid", "10401"}}},                       // nobody played it
                               {kInviter, {{"picid", "99999"}}}};
  for (const Read& r : refusedReads) {
    SCOPED_TRACE(r.parameters.dump());
    const Value answer = read(r.reader, r.parameters);
    EXPECT_EQ(answer["status"], false);
    EXPECT_FALSE(answer["message"].get<std::string>().empty());
  }
  EXPECT_EQ(api("game_result", {{"picid", "10422"}})["message"], "请先登录");
}

}  // namespace
