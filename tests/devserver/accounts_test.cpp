// Phone accounts and bound social accounts: the phone-login page and the tokens it issues, and
// binding and unbinding the signer's Weibo, QQ and WeChat accounts.
#include <functional>
#include <regex>

#include "tests/devserver/devserver_fixture.h"
#include "tools/devserver/store.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;

// The "response" answers of the page's links, in order; null for one that is not JSON.
std::vector<Value> answersOf(const std::string& page) {
  std::vector<Value> answers;
  const std::regex link("href=\"/auth/phone/done\\?response=([^\"]*)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator(); ++it) {
    auto text = fnd::percentDecode((*it)[1].str());
    answers.push_back(text ? Value::parse(*text, nullptr, false) : Value());
    if (answers.back().is_discarded()) answers.back() = nullptr;
  }
  return answers;
}

TEST_F(DevServerTest, ThePhonePageIssuesEachPhoneAccountATokenThatOneLoginMakesASession) {
  start();
  auto page = get("/auth/phone");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
  std::vector<Value> answers = answersOf(page->body);
  // The sample's phone accounts, Mika and 阿澈, then the link whose answer is not JSON.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[2].is_null());
  const Value& mika = answers[0];
  EXPECT_EQ(mika["didudozed"], "20001");
  EXPECT_EQ(mika["username"], "Mika");
  EXPECT_EQ(mika["gender"], "f");
  EXPECT_EQ(mika["icon"], server_->origin() + "/images/avatar-20001.png");
  EXPECT_EQ(answers[1]["didudozed"], "20002");
  const std::string token = mika["access_token"];
  EXPECT_GE(token.size(), 32u);
  EXPECT_NE(token, answers[1]["access_token"]);
  EXPECT_NE(token, answersOf(get("/auth/phone")->body)[0]["access_token"]) << "every page issues new tokens";

  // The token signs in only the user it was issued to; until then it is no session.
  const Value asMika = {{"didudozed", "20001"}, {"token", token}};
  EXPECT_EQ(api("account_status", asMika)["status"], false);
  EXPECT_EQ(api("user_data", {{"didudozed", "20002"}, {"token", token}}, true)["status"], false);
  Value login = api("user_data",
                    {{"didudozed", "20001"},
                     {"token", token},
                     {"username", "Mika"},
                     {"gender", "f"},
                     {"icon", mika["icon"]},
                     {"device", "iPhone"},
                     {"device_token", ""},
                     {"offline", "0"}},
                    true);
  ASSERT_EQ(login["status"], true);
  EXPECT_EQ(login["data"]["didudozed"], "20001");
  EXPECT_EQ(api("account_status", asMika)["status"], true) << "the login made it a session";
  EXPECT_EQ(api("user_data", {{"didudozed", "20001"}, {"token", token}}, true)["status"], true)
      << "signing in again with one's session";

  // Tokens of pages nobody used wait, the oldest going first past the limit.
  const std::string first = answersOf(get("/auth/phone")->body)[0]["access_token"];
  std::string last;
  for (size_t i = 0; i < devserver::Store::kPhoneLoginTokensPerUser; ++i)
    last = answersOf(get("/auth/phone")->body)[0]["access_token"];
  EXPECT_EQ(api("user_data", {{"didudozed", "20001"}, {"token", first}}, true)["status"], false);
  EXPECT_EQ(api("user_data", {{"didudozed", "20001"}, {"token", last}}, true)["status"], true);

  // The page's "done" address says so; no token reaches the log.
  auto done = get("/auth/phone/done?response=x");
  ASSERT_TRUE(done);
  EXPECT_NE(done->body.find("登录成功"), std::string::npos);
  for (const std::string& line : stoppedLog()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(DevServerTest, AccountActionBindsAndUnbindsTheSignersSocialAccounts) {
  start();
  // 林小满 signed up with Weibo and has bound WeChat; QQ account 8E1F0C3A52D94B1E is 周末去哪儿's.
  const Value owner = signedInAs("10086");
  auto act = [&](const char* type, const char* accountType, Value extra = Value::object()) {
    Value parameters = owner;
    parameters["type"] = type;
    parameters["account_type"] = accountType;
    parameters.update(extra);
    return api("account_action", parameters, true);
  };
  auto qqBound = [&] { return api("account_status", owner)["data"]["accounts"][1]["has_binded"]; };
  struct Case {
    const char* what;
    std::function<Value()> action;
    Value code;  // null: a refusal without a code
    bool qqBoundAfter;
  };
  const Case cases[] = {
      {"another user's QQ",
       [&] {
         return act("1", "1", {{"bind_qq_id", "8E1F0C3A52D94B1E"}, {"bind_qq_token", "t"}});
       },
       "031", false},
      {"a free QQ",
       [&] {
         return act("1", "1", {{"bind_qq_id", "QQ-FREE-1"}, {"bind_qq_token", "t"}});
       },
       "030", true},
      {"the same QQ again",
       [&] {
         return act("1", "1", {{"bind_qq_id", "QQ-FREE-1"}});
       },
       "030", true},
      {"a second QQ",
       [&] {
         return act("1", "1", {{"bind_qq_id", "QQ-FREE-2"}});
       },
       "031", true},
      {"no account id", [&] { return act("1", "1"); }, nullptr, true},
      {"unbind QQ", [&] { return act("0", "1"); }, "032", false},
      {"unbind QQ again", [&] { return act("0", "1"); }, "032", false},
      {"unbind the main account", [&] { return act("0", "0"); }, "033", false},
      {"an unknown account type", [&] { return act("0", "7"); }, nullptr, false},
      {"an unknown action", [&] { return act("2", "1"); }, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Value answer = c.action();
    EXPECT_EQ(answer.value("code", Value()), c.code);
    EXPECT_EQ(answer["status"], c.code == "030" || c.code == "032");
    EXPECT_EQ(qqBound(), c.qqBoundAfter);
  }
  EXPECT_EQ(api("account_status", owner)["data"]["accounts"][0]["has_binded"], true) << "the main account stays";

  // Binding needs a signer.
  Value anonymous = {{"type", "1"}, {"account_type", "1"}, {"bind_qq_id", "QQ-FREE-3"}};
  EXPECT_EQ(api("account_action", anonymous, true)["message"], "请先登录");
}

}  // namespace
