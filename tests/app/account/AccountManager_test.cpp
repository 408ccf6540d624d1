/*
 * Tests the account manager's sign-in, logout and relaunch behaviour. The parameter builders are
 * checked first, table by table. AccountTest then drives the manager against a loopback
 * RecordingServer through the test event loop: it authorises a platform or signs in, runs the loop
 * until idle, and compares what reached the server with the session held in memory, in the
 * defaults and in the leveldb store. The parameterised suites call launch() and then autoLogin()
 * to replay restarts: auto-login branches, damaged stores and stores that cannot be written. Each
 * Calls object records one (success, error) pair every time its handler runs.
 */
#include "Managers/AccountManager.h"

#include <gtest/gtest.h>

#include "Managers/APNSPushManager.h"
#include "account/LoginPopView.h"
#include "network/KVHTTPRequest.h"
#include "platform/foundation/sandbox.h"
#include "platform/net/level_db.h"
#include "platform/net/url_error.h"
#include "platform/ui/controls/alert_view.h"
#include "tests/app/account/account_test_env.h"
#include "tests/support/file_owner.h"

namespace {

using fnd::Value;
using kv::AccountManager;
using kvtest::RecordingServer;
namespace AccountKeys = kv::AccountKeys;
namespace fs = std::filesystem;

// ---- Sign-in parameters ----------------------------------------------------------------------

TEST(AccountSessionParameters, KeepsOnlyTheFiveIdentityTextsThatAreNeitherEmptyNorNull) {
  // Each case pairs an edit, applied to a user whose identity fields are all filled, with the
  // exact object the builder must return.
  struct Case {
    const char* name;
    std::function<void(kv::UserModel&)> edit;
    Value expected;
  };
  // These are the five keys kept when every identity is set. The username and point fields set
  // below never appear among them.
  const Value all = {
      {"didudozed", "10086"}, {"sina_id", "281"}, {"qq_id", "QQ1"}, {"wechat_unionid", "U1"}, {"token", "T"}};
  // The rows trace the filter. A reset optional drops its key, the text "(null)" is dropped like
  // an empty one, and a default UserModel yields an empty object rather than an object of empty
  // texts.
  const std::vector<Case> cases = {
      {"every identity", [](kv::UserModel&) {}, all},
      {"no didudozed (never sent as \"(null)\")",
       [](kv::UserModel& u) { u.didudozed.reset(); },
       {{"sina_id", "281"}, {"qq_id", "QQ1"}, {"wechat_unionid", "U1"}, {"token", "T"}}},
      {"texts that are \"(null)\"",
       [](kv::UserModel& u) { u.didudozed = u.sina_id = u.token = "(null)"; },
       {{"qq_id", "QQ1"}, {"wechat_unionid", "U1"}}},
      {"empty texts",
       [](kv::UserModel& u) { u.qq_id = u.wechat_unionid = u.token = ""; },
       {{"didudozed", "10086"}, {"sina_id", "281"}}},
      {"nothing at all", [](kv::UserModel& u) { u = kv::UserModel(); }, Value::object()},
  };
  // The user is rebuilt on every pass, so an edit made in one row cannot leak into the next.
  for (const Case& c : cases) {
    kv::UserModel user;
    user.didudozed = "10086";
    user.sina_id = "281";
    user.qq_id = "QQ1";
    user.wechat_unionid = "U1";
    user.token = "T";
    user.username = "林小满";  // never a sign-in parameter
    user.point = 5;
    // The edit runs after the fill, so it can clear or blank single fields or replace the whole
    // model.
    c.edit(user);
    EXPECT_EQ(kv::AccountSessionParameters(user), c.expected) << c.name;
  }
}

// The table checks how one platform profile becomes the login parameters. Every platform shares
// the base keys, and each adds keys of its own.
TEST(AccountLoginParameters, BuildsEachPlatformsKeysFromItsProfile) {
  const Value base = {{"screen_name", "阿青"}, {"access_token", "tok"}, {"profile_image_url", "http://i/1.png"}};
  // Merges a case's extra fields into a copy of the base profile, so each row states only what
  // sets it apart.
  auto with = [&](Value extra) {
    Value p = base;
    p.update(extra);
    return p;
  };
  struct Case {
    const char* name;
    Value profile;
    std::string platform;
    Value expected;  // the keys checked besides the base ones
  };
  // Traced rules. For sina, a gender of "1" or the number 1 gives "m", and anything else, or no
  // gender, gives "f". The numeric uid 281 is sent as the text "281", and location fills both
  // location and city. For qq, only "男" gives "m". For wxsession, sex 1 or "1" gives "m", and 2 or
  // 0 gives "f". A missing source always yields an empty text, for example city "".
  const std::vector<Case> cases = {
      {"sina gender 1",
       with({{"gender", "1"}, {"uid", 281}, {"location", "上海"}, {"description", "d"}}),
       "sina",
       {{"gender", "m"}, {"sina_id", "281"}, {"location", "上海"}, {"city", "上海"}, {"desc", "d"}}},
      {"sina gender as a number", with({{"gender", 1}}), "sina", {{"gender", "m"}, {"city", ""}, {"sina_id", ""}}},
      {"sina gender 0", with({{"gender", "0"}}), "sina", {{"gender", "f"}}},
      {"sina gender not a number", with({{"gender", "m"}}), "sina", {{"gender", "f"}}},
      {"sina without gender", base, "sina", {{"gender", "f"}, {"location", ""}}},
      {"qq 男", with({{"gender", "男"}, {"uid", "Q1"}}), "qq", {{"gender", "m"}, {"qq_id", "Q1"}}},
      {"qq 女", with({{"gender", "女"}}), "qq", {{"gender", "f"}}},
      {"qq without gender", base, "qq", {{"gender", "f"}, {"qq_id", ""}}},
      {"wechat sex 1",
       with({{"sex", 1}, {"openid", "O1"}, {"location", "杭州"}}),
       "wxsession",
       {{"gender", "m"}, {"wechat_openid", "O1"}, {"location", "杭州"}}},
      {"wechat sex \"1\"", with({{"sex", "1"}}), "wxsession", {{"gender", "m"}}},
      {"wechat sex 2", with({{"sex", 2}}), "wxsession", {{"gender", "f"}}},
      {"wechat sex 0", with({{"sex", 0}}), "wxsession", {{"gender", "f"}}},
  };
  for (const Case& c : cases) {
    // The third argument is the device token. It is empty here, so device_token is expected to be
    // "".
    auto made = kv::AccountLoginParameters(c.profile, c.platform, "");
    ASSERT_TRUE(made.ok()) << c.name;
    const Value& p = *made;
    EXPECT_EQ(p["username"], "阿青") << c.name;
    EXPECT_EQ(p["token"], "tok") << c.name;
    EXPECT_EQ(p["icon"], "http://i/1.png") << c.name;
    // device and offline are fixed texts whatever the profile holds.
    EXPECT_EQ(p["device"], "iPhone") << c.name;
    EXPECT_EQ(p["device_token"], "") << c.name;
    EXPECT_EQ(p["offline"], "0") << c.name;
    // Only the keys a row lists are compared. Any other platform keys in p go unchecked here.
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(p[key], value) << c.name << ": " << key;
  }

  // Missing sources give empty texts; an unknown platform keeps the base keys only.
  auto bare = kv::AccountLoginParameters(Value::object(), "douban", "DEV");
  // An empty profile on an unknown platform still builds. The device token argument passes
  // straight into device_token.
  ASSERT_TRUE(bare.ok());
  // Exact equality proves that no platform key is added for an unknown platform.
  EXPECT_EQ(*bare, (Value{{"username", ""},
                          {"token", ""},
                          {"icon", ""},
                          {"device", "iPhone"},
                          {"device_token", "DEV"},
                          {"offline", "0"}}));
}

// A "Phone" profile is the server's own answer. Its values keep their types and override the base
// ones, and screen_name is not read.
TEST(AccountLoginParameters, PhoneAnswersKeepTheirValuesAndMustHaveAllFourKeys) {
  Value answer = {{"gender", "f"},
                  {"didudozed", 10086},
                  {"icon", "http://i/2.png"},
                  {"username", "阿青"},
                  {"screen_name", "ignored"}};
  auto made = kv::AccountLoginParameters(answer, "Phone", "");
  ASSERT_TRUE(made.ok());
  // The number 10086 stays a number. It is not turned into text the way a sina uid is.
  EXPECT_EQ((*made)["didudozed"], 10086) << "as the answer gives it";
  EXPECT_EQ((*made)["username"], "阿青") << "replaces the base value";
  EXPECT_EQ((*made)["icon"], "http://i/2.png");
  // With no access_token in the answer, the token falls back to the base's empty text.
  EXPECT_EQ((*made)["token"], "") << "no access_token: no sign-in token later";

  // Without didudozed the phone answer is incomplete, so building fails instead of yielding
  // partial parameters.
  answer.erase("didudozed");
  EXPECT_FALSE(kv::AccountLoginParameters(answer, "Phone", "").ok());
  // An answer that is not an object fails as well.
  EXPECT_FALSE(kv::AccountLoginParameters(Value::array(), "Phone", "").ok());
}

// Bind parameters always copy username and gender. Each social platform adds account_type ("0" for
// sina, "1" for qq, "2" for wxsession), its ids under a bind_ prefix and the login token. Other
// keys such as device are left out.
TEST(AccountBindParameters, CopyTheProfileAndTheirPlatformsIdsAndToken) {
  const Value login = {{"username", "阿青"},     {"token", "tok"},        {"sina_id", "281"}, {"qq_id", "Q1"},
                       {"wechat_unionid", "U1"}, {"wechat_openid", "O1"}, {"gender", "m"},    {"device", "iPhone"}};
  EXPECT_EQ(AccountManager::setupBindParamsWithPlatform("sina", login), (Value{{"username", "阿青"},
                                                                               {"gender", "m"},
                                                                               {"account_type", "0"},
                                                                               {"bind_sina_id", "281"},
                                                                               {"bind_sina_token", "tok"}}));
  EXPECT_EQ(AccountManager::setupBindParamsWithPlatform("qq", login), (Value{{"username", "阿青"},
                                                                             {"gender", "m"},
                                                                             {"account_type", "1"},
                                                                             {"bind_qq_id", "Q1"},
                                                                             {"bind_qq_token", "tok"}}));
  EXPECT_EQ(AccountManager::setupBindParamsWithPlatform("wxsession", login), (Value{{"username", "阿青"},
                                                                                    {"gender", "m"},
                                                                                    {"account_type", "2"},
                                                                                    {"bind_wechat_unionid", "U1"},
                                                                                    {"bind_wechat_openid", "O1"},
                                                                                    {"bind_wechat_token", "tok"}}));
  // Phone gets no account_type, ids or token, only the two profile keys.
  EXPECT_EQ(AccountManager::setupBindParamsWithPlatform("Phone", login),
            (Value{{"username", "阿青"}, {"gender", "m"}}));
}

// ---- Against a loopback server ---------------------------------------------------------------

class AccountTest : public kvtest::AccountTestEnvironment {
 protected:
  // The manager's leveldb store holds the archived user under OAuthUserModel and each platform's
  // bind parameters under the platform's name.
  std::shared_ptr<net::LevelDB> store() { return manager()->levelDB(); }
  // Yields null when the key is absent, when the archive does not unarchive, or when it holds
  // something other than a UserModel. That lets the damage tests tell "gone" from "present".
  std::shared_ptr<kv::UserModel> storedUser() {
    auto archive = store()->get(AccountKeys::OAuthUserModel);
    if (!archive) return nullptr;
    auto model = kv::unarchiveValue(*archive);
    return model ? std::dynamic_pointer_cast<kv::UserModel>(*model) : nullptr;
  }
  // Asks the social service for the platform's profile and returns its access_token. The loop runs
  // for one step so the callback can land. If no answer arrives in that step, the result stays
  // empty.
  std::string profileToken(const std::string& platform) {
    std::string token;
    service()->requestProfile(platform,
                              [&](const svc::SocialResponse& r) { token = r.data.value("access_token", ""); });
    loop.runFor(1);
    return token;
  }
  // What the session looks like, for comparing before and after.
  Value snapshot() {
    // Gathers every place a session lives: the flag, the user, userData, all defaults and the
    // stored user. A refused login can then be shown to have touched none of them.
    auto user = manager()->userModel();
    auto stored = storedUser();
    return {{"logged", manager()->isAlreadyLogged()},
            {"user", user ? user->toJSON() : Value()},
            {"userData", manager()->userData().value_or(Value())},
            {"defaults", defaults()->dictionaryRepresentation()},
            {"stored", stored ? stored->toJSON() : Value()}};
  }
};

TEST_F(AccountTest, ALoginCommitsTheSessionToMemoryDefaultsAndStoreAndRunsItsHandlerOnce) {
  defaults()->setObject(AccountKeys::LoginOAuthPlatform, "qq");
  // Granting sina in advance means no platform page opens, and profileToken yields the token the
  // login must send.
  authorize("sina");
  const std::string token = profileToken("sina");
  ASSERT_FALSE(token.empty());

  Calls first;
  manager()->loginOAuthWithPlatform("sina", root, first.handler());
  loop.runUntilIdle();

  // What reached the server: the signed login parameters of the Weibo profile.
  auto posts = server.requests("/api/user_data");
  // Exactly one POST to user_data carries the login.
  ASSERT_EQ(posts.size(), 1u);
  const auto& sent = posts[0].params;
  EXPECT_EQ(posts[0].method, "POST");
  EXPECT_EQ(sent.at("token"), token);
  EXPECT_EQ(sent.at("sina_id"), "2810375501");
  EXPECT_EQ(sent.at("username"), "微博测试用户");
  EXPECT_EQ(sent.at("gender"), "m");
  EXPECT_EQ(sent.at("city"), sent.at("location"));
  EXPECT_EQ(sent.at("device"), "iPhone");
  EXPECT_EQ(sent.at("device_token"), "");
  EXPECT_EQ(sent.at("offline"), "0");
  // The signing step adds appid and sign. Only their presence is checked, not their values.
  EXPECT_TRUE(sent.count("appid") && sent.count("sign"));

  // The session.
  ASSERT_EQ(first.calls.size(), 1u);
  // The handler heard success with no error.
  EXPECT_TRUE(first.calls[0].first);
  EXPECT_FALSE(first.calls[0].second);
  EXPECT_EQ(logins, 1);
  EXPECT_TRUE(manager()->isAlreadyLogged());
  // isAutoLogin stays false because this is a login started by the user, not the quiet re-login at
  // launch.
  EXPECT_FALSE(manager()->isAutoLogin());
  auto user = manager()->userModel();
  ASSERT_NE(user, nullptr);
  // The sent username is a different text, so the user model's fields come from the server's
  // answer.
  EXPECT_EQ(user->username, "林小满");
  EXPECT_EQ(user->token, token) << "the token sent, not the answer's";
  // userData holds only the non-empty identity texts of the user, the same filter the first test
  // checks.
  EXPECT_EQ(manager()->userData(), (Value{{"didudozed", "10086"}, {"sina_id", "2810375501"}, {"token", token}}));
  EXPECT_EQ(defaults()->stringForKey(AccountKeys::OAuthPlatform), "sina");
  EXPECT_TRUE(defaults()->boolForKey(AccountKeys::currentLoginStatus));
  EXPECT_FALSE(defaults()->stringForKey(AccountKeys::LoginOAuthPlatform));

  // The store: the user and the Weibo bind parameters.
  auto stored = storedUser();
  ASSERT_NE(stored, nullptr);
  // The archived user equals the in-memory one field for field.
  EXPECT_TRUE(*stored == *user);
  // The bind parameters are stored under the platform key "sina".
  auto bind = store()->get("sina");
  ASSERT_TRUE(bind);
  EXPECT_EQ((*bind)["account_type"], "0");
  EXPECT_EQ((*bind)["bind_sina_id"], "2810375501");
  EXPECT_EQ((*bind)["bind_sina_token"], token);

  // The bound accounts were refreshed with the sign-in parameters; an unknown type is skipped.
  auto status = server.requests("/api/account_status");
  ASSERT_EQ(status.size(), 1u);
  // The account-status request names the account by the didudozed the server assigned.
  EXPECT_EQ(status[0].params.at("didudozed"), "10086");
  ASSERT_EQ(manager()->bindAccounts().size(), 1u);
  EXPECT_TRUE(manager()->bindAccounts().at("sina")->is_main);

  // The handler ran once and was cleared: a later handler-less login does not run it again.
  manager()->loginOAuthWithPlatform("sina", root, nullptr);
  loop.runUntilIdle();
  EXPECT_EQ(first.calls.size(), 1u);
  // logins still counts this second login, so the count does not depend on a handler being given.
  EXPECT_EQ(logins, 2);
}

// Once the phone has handed the app a push token, logins carry it, so the server can reach the
// device.
TEST_F(AccountTest, ALoginCarriesThePushInstallationsDeviceToken) {
  // Registers six raw bytes as the push token. The test expects them as lowercase hex text, two
  // digits per byte with leading zeros kept (0x0a gives "0a", 0x00 gives "00").
  kv::APNSPushManager::sharedManager()->registerForRemoteNotificationsWithDeviceToken(
      fnd::Data(std::vector<std::uint8_t>{0x0a, 0xb1, 0xfe, 0x42, 0x00, 0x7c}));
  authorize("qq");
  manager()->loginOAuthWithPlatform("qq", root, nullptr);
  loop.runUntilIdle();
  auto posts = server.requests("/api/user_data");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].params.at("device_token"), "0ab1fe42007c");
  EXPECT_TRUE(manager()->isAlreadyLogged());
}

// With no grant held, the login opens the platform's page. It runs the start handler and commits
// only after the page authorises.
TEST_F(AccountTest, ALoginThroughThePlatformPageRunsTheStartHandlerThenCommits) {
  int started = 0;
  Calls done;
  // The third argument is the start handler, and the fourth is the completion handler.
  manager()->loginOAuthWithPlatform(
      "qq", root, [&] { ++started; }, done.handler());
  // After one loop step the qq page is open and nothing has reached user_data, because the server
  // is contacted only after authorisation.
  loop.runFor(1);
  ASSERT_EQ(service()->openPagePlatform(), "qq");
  EXPECT_TRUE(server.requests("/api/user_data").empty());
  // Completes the open page's authorisation, as the user would.
  ASSERT_TRUE(service()->authorizeOpenPage(0));
  loop.runFor(1);
  loop.runUntilIdle();

  EXPECT_EQ(started, 1);
  ASSERT_EQ(done.calls.size(), 1u);
  EXPECT_TRUE(done.calls[0].first);
  auto sent = server.requests("/api/user_data").at(0).params;
  // qq_id comes from the qq profile's uid, and gender "f" because that profile's gender is not
  // "男".
  EXPECT_EQ(sent.at("qq_id"), "8E1F0C3A52D94B1E");
  EXPECT_EQ(sent.at("gender"), "f");
  EXPECT_EQ(defaults()->stringForKey(AccountKeys::OAuthPlatform), "qq");
  EXPECT_TRUE(store()->get("qq"));

  // Already authorised: no page and no start handler.
  manager()->loginOAuthWithPlatform(
      "qq", root, [&] { ++started; }, nullptr);
  // The qq grant now exists, so this call opens no page and never calls the start handler.
  loop.runUntilIdle();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

// Cancelling the page reports login-domain code 5052 to the handler and leaves the session, the
// server and the login count untouched.
TEST_F(AccountTest, ACancelledPlatformPageReports5052AndSendsNothing) {
  Calls done;
  manager()->loginOAuthWithPlatform("sina", root, done.handler());
  loop.runFor(1);
  ASSERT_TRUE(service()->cancelOpenPage());
  loop.runFor(1);
  loop.runUntilIdle();
  ASSERT_EQ(done.calls.size(), 1u);
  EXPECT_FALSE(done.calls[0].first);
  ASSERT_TRUE(done.calls[0].second);
  EXPECT_EQ(done.calls[0].second->domain, kv::kLoginErrorDomain);
  EXPECT_EQ(done.calls[0].second->code, 5052);
  EXPECT_FALSE(manager()->isAlreadyLogged());
  EXPECT_TRUE(server.requests("/api/user_data").empty());
  EXPECT_EQ(logins, 0);
}

// A refused login leaves the session that was there (here a Weibo one) exactly as it was.
TEST_F(AccountTest, ARefusedLoginChangesNothing) {
  // The sina session is the state that must survive. Granting qq means each attempt skips the page
  // and goes straight to user_data.
  signIn("sina");
  authorize("qq");
  struct Case {
    const char* name;
    RecordingServer::Reply reply;
    std::string domain;
    long code;
    std::string message;
  };
  // The rows trace the error rules. The answer's message is used when present, "status = false"
  // when it is absent, and a status true answer without a user still fails with its message. An
  // HTTP 500 comes back in the URL error domain as -1011, and its message is not compared.
  const std::vector<Case> cases = {
      {"status false", RecordingServer::json({{"status", false}, {"message", "账号已被封禁"}}), "LoginErrorDomain", -1,
       "账号已被封禁"},
      {"status false, no message", RecordingServer::json({{"status", false}}), "LoginErrorDomain", -1,
       "status = false"},
      {"status true without a user", RecordingServer::json({{"status", true}, {"message", "ok"}}), "LoginErrorDomain",
       -1, "ok"},
      {"server error", RecordingServer::json({{"status", false}}, 500), "NSURLErrorDomain", -1011, ""},
  };
  // The snapshot is taken once, before the loop. Every row is compared to it, so no refusal may
  // leave a trace for the next.
  const Value before = snapshot();
  for (const Case& c : cases) {
    // From here on, this reply answers every user_data request in the row.
    server.on("/api/user_data", c.reply);
    Calls done;
    manager()->loginOAuthWithPlatform("qq", root, done.handler());
    loop.runUntilIdle();
    ASSERT_EQ(done.calls.size(), 1u) << c.name;
    EXPECT_FALSE(done.calls[0].first) << c.name;
    ASSERT_TRUE(done.calls[0].second) << c.name;
    EXPECT_EQ(done.calls[0].second->code, c.code) << c.name;
    // Only login-domain errors have their domain and message checked. The HTTP failure is checked
    // by code alone.
    if (c.domain == "LoginErrorDomain") {
      EXPECT_EQ(done.calls[0].second->domain, c.domain) << c.name;
      EXPECT_EQ(done.calls[0].second->message, c.message) << c.name;
    }
    EXPECT_EQ(snapshot(), before) << c.name;
    // A refused login stores no qq bind parameters.
    EXPECT_FALSE(store()->get("qq")) << c.name;
    EXPECT_EQ(logins, 0) << c.name;
  }
}

// A wxsession login first makes an unsigned GET to /sns/userinfo with the openid and access token.
// The unionid in that answer then reaches user_data, the user model, userData and the stored bind
// parameters.
TEST_F(AccountTest, AWechatLoginSendsTheUnionIdItFetched) {
  authorize("wxsession");
  manager()->loginOAuthWithPlatform("wxsession", root, nullptr);
  loop.runUntilIdle();

  auto lookups = server.requests("/sns/userinfo");
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].method, "GET");
  EXPECT_EQ(lookups[0].params.at("openid"), "oKv3x0wTestOpenId0001");
  // profileToken runs the loop one more step and returns the same access token the lookup carried.
  EXPECT_EQ(lookups[0].params.at("access_token"), profileToken("wxsession"));
  EXPECT_FALSE(lookups[0].params.count("sign")) << "WeChat's API is not the product's signed one";

  auto sent = server.requests("/api/user_data").at(0).params;
  EXPECT_EQ(sent.at("wechat_unionid"), "UNION-1");
  EXPECT_EQ(sent.at("wechat_openid"), "oKv3x0wTestOpenId0001");
  EXPECT_EQ(sent.at("gender"), "m");
  ASSERT_TRUE(manager()->isAlreadyLogged());
  EXPECT_EQ(manager()->userModel()->wechat_unionid, "UNION-1");
  EXPECT_EQ(manager()->userData()->value("wechat_unionid", ""), "UNION-1");
  EXPECT_EQ((*store()->get("wxsession"))["bind_wechat_unionid"], "UNION-1");
}

// Each reply is one way the unionid lookup can fail: an errcode answer, a JSON content type, a
// body that is not JSON, and a 404. Every one ends with the same login error before user_data is
// posted.
TEST_F(AccountTest, AWechatLoginWithoutAUnionIdFailsBeforeUserData) {
  authorize("wxsession");
  const std::vector<RecordingServer::Reply> replies = {
      {200, R"({"errcode": 40003, "errmsg": "invalid openid"})", "text/plain"},
      {200, R"({"openid": "o", "unionid": "U"})", "application/json"},  // only plain text is read
      {200, "not json", "text/plain"},
      {404, "", "text/plain"},
  };
  for (const auto& reply : replies) {
    server.on("/sns/userinfo", reply);
    Calls done;
    manager()->loginOAuthWithPlatform("wxsession", root, done.handler());
    loop.runUntilIdle();
    // The reply body labels a failing row.
    ASSERT_EQ(done.calls.size(), 1u) << reply.body;
    EXPECT_FALSE(done.calls[0].first);
    EXPECT_EQ(done.calls[0].second->domain, kv::kLoginErrorDomain);
    EXPECT_EQ(done.calls[0].second->code, -1);
    EXPECT_EQ(done.calls[0].second->message, "获取微信unionid失败");
  }
  // Across all four replies, user_data was never posted.
  EXPECT_TRUE(server.requests("/api/user_data").empty());
  EXPECT_FALSE(manager()->isAlreadyLogged());
}

// ---- Logout ----------------------------------------------------------------------------------

TEST_F(AccountTest, ALogoutRevokesTheGrantTellsTheServerAndEndsTheSession) {
  signIn("sina");
  const Value userData = *manager()->userData();
  // While signed in, the parameters attached to other requests equal userData.
  EXPECT_EQ(manager()->signInParameters(), userData);
  manager()->setIsAlreadyLogged(false);  // as the settings screen does first
  // Other requests go out signed out from here on; the logout itself still names the account.
  EXPECT_EQ(manager()->signInParameters(), Value::object());
  Calls done;
  // The flag is already off, yet the logout still sends the account's parameters, taken from the
  // session and not from signInParameters().
  manager()->logoutWithCompletion(done.handler());
  loop.runUntilIdle();

  // The sina grant is revoked on the social service.
  EXPECT_FALSE(service()->isAuthorized("sina"));
  auto posts = server.requests("/api/user_data");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].params.at("accountAction"), "logout");
  // Every userData key reaches the server beside accountAction, so the server knows which account
  // ended.
  for (const auto& [key, value] : userData.items()) EXPECT_EQ(posts[0].params.at(key), value) << key;

  ASSERT_EQ(done.calls.size(), 1u);
  EXPECT_TRUE(done.calls[0].first);
  EXPECT_EQ(logouts, 1);
  // From here the checks confirm that memory, the defaults and the store hold nothing of the
  // session.
  EXPECT_FALSE(manager()->isAlreadyLogged());
  EXPECT_EQ(manager()->userModel(), nullptr);
  EXPECT_FALSE(manager()->userData());
  EXPECT_FALSE(defaults()->stringForKey(AccountKeys::OAuthPlatform));
  EXPECT_FALSE(defaults()->boolForKey(AccountKeys::currentLoginStatus));
  EXPECT_EQ(storedUser(), nullptr);
  EXPECT_FALSE(store()->has("sina")) << "the bind parameters go with the session";
}

// Every grant the service holds goes with the session, expired ones too (a grant left behind
// would let the next person's login there through as this account once renewed), and only
// platforms the service knows are asked: a phone account has no grant of its own there.
TEST_F(AccountTest, ALogoutRevokesEveryGrantHeldExpiredOrNotAndSucceeds) {
  // asked lists the platforms whose revocation the service saw, in order, and the comparison is
  // exact.
  struct Case {
    const char* name;
    std::function<void()> signInAndGrant;
    std::vector<std::string> asked;  // the revocations the service gets, in order
  };
  // Signs in through the phone answer, asserts success and the "Phone" platform, then clears the
  // server's record so later checks see only logout traffic.
  auto phoneSignIn = [&] {
    Calls done;
    manager()->loginWithPhoneAnswer(
        {{"gender", "f"}, {"didudozed", 10086}, {"icon", ""}, {"username", "林小满"}, {"access_token", "T1"}},
        done.handler());
    loop.runUntilIdle();
    ASSERT_EQ(done.calls.size(), 1u);
    ASSERT_TRUE(done.calls[0].first);
    ASSERT_EQ(defaults()->stringForKey(AccountKeys::OAuthPlatform), "Phone");
    server.clear();
  };
  // Sets the grant's expiry to Date(0), a time already past, so the grant counts as expired. The
  // assertion returns only from this lambda.
  auto expire = [&](const char* platform) { ASSERT_TRUE(service()->setTokenExpiration(platform, fnd::Date(0))); };
  // The second row expects sina before qq even though only qq was granted. The fourth row
  // overrides account_status with an empty accounts list, so nothing is bound and no revocation is
  // asked.
  const std::vector<Case> cases = {
      {"a phone account whose user holds a Weibo grant",
       [&] {
         authorize("sina");
         phoneSignIn();
       },
       {"sina"}},
      {"a phone account whose user holds an expired QQ grant",
       [&] {
         authorize("qq");
         expire("qq");
         phoneSignIn();
       },
       {"sina", "qq"}},  // Weibo is bound to the account (the server's account status says so)
      {"a Weibo session whose grant expired, and an expired QQ grant",
       [&] {
         signIn("sina");
         authorize("qq");
         expire("sina");
         expire("qq");
       },
       {"sina", "qq"}},
      {"a phone account without grants or bound platforms: the service is not asked",
       [&] {
         server.on("/api/account_status",
                   RecordingServer::json({{"status", true}, {"data", {{"accounts", Value::array()}}}}));
         phoneSignIn();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recording service per row keeps one row's grants from carrying into the next.
    auto recording = std::make_shared<kvtest::RevocationRefusingService>();
    svc::SocialService::setShared(recording);
    c.signInAndGrant();
    // Revocations asked during sign-in are dropped, so only the logout's own are compared.
    recording->asked.clear();
    // Reset so the count below reflects only this row's logout.
    logouts = 0;

    Calls done;
    manager()->logoutWithCompletion(done.handler());
    loop.runUntilIdle();
    // The vector comparison also checks the order in which the service was asked.
    EXPECT_EQ(recording->asked, c.asked);
    // No grant survives on any of the three platforms, expired or not.
    for (const char* platform : {"sina", "qq", "wxsession"})
      EXPECT_FALSE(service()->isAuthorized(platform)) << platform;
    auto posts = server.requests("/api/user_data");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].params.at("accountAction"), "logout");
    EXPECT_EQ(posts[0].params.at("didudozed"), "10086");
    ASSERT_EQ(done.calls.size(), 1u);
    // On failure the handler's error message is printed to explain it.
    EXPECT_TRUE(done.calls[0].first) << (done.calls[0].second ? done.calls[0].second->message : "");
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(manager()->isAlreadyLogged());
  }
}

// Whatever fails on the way, the session ends here, once and wholly: nothing half-ended is
// left for the next launch to restore.
TEST_F(AccountTest, AFailedLogoutStillEndsTheSessionAndReportsTheFailure) {
  // Each row is a failed logout: status false gives login-domain -1, and an HTTP 503 gives
  // URL-domain -1011.
  struct Case {
    const char* name;
    RecordingServer::Reply reply;
    std::string domain;
    long code;
  };
  const std::vector<Case> cases = {
      {"status false", RecordingServer::json({{"status", false}, {"message", "稍后再试"}}), "LoginErrorDomain", -1},
      {"server error", RecordingServer::json({{"status", false}}, 503), "NSURLErrorDomain", -1011},
  };
  for (const Case& c : cases) {
    serveUserData();
    signIn("sina");
    server.on("/api/user_data", c.reply);
    // A comment of the session whose outcome could not be read back: never the next account's.
    fnd::Value comment = manager()->signInParameters();
    comment["content"] = "好看";
    // writeKey gives the identity under which this write's outcome is tracked.
    const std::string write = kv::KVHTTPRequest::writeKey("add_user_event", comment);
    // Reports the write's answer as lost through a dropped connection. The read-back settles as
    // Unread, so the outcome stays unknown.
    kv::KVHTTPRequest::settleLostAnswer(
        fnd::Error{net::kURLErrorDomain, net::urlerror::kNetworkConnectionLost, "lost"},
        {.readBack = [](kv::KVHTTPRequest::Settle settle) { settle(kv::KVHTTPRequest::WriteOutcome::Unread); },
         .carriedOut = nullptr},
        nullptr, write);
    // Runs past kUnreadWriteDelay so the read-back has run and left the write unsettled.
    loop.runFor(kv::KVHTTPRequest::kUnreadWriteDelay + 1);
    ASSERT_TRUE(kv::KVHTTPRequest::isUnsettled(write));
    Calls done;
    manager()->logoutWithCompletion(done.handler());
    loop.runUntilIdle();

    // The logout settled the write, so it cannot be resent later under another account.
    EXPECT_FALSE(kv::KVHTTPRequest::isUnsettled(write)) << c.name;
    ASSERT_EQ(done.calls.size(), 1u) << c.name;
    EXPECT_FALSE(done.calls[0].first) << c.name;
    ASSERT_TRUE(done.calls[0].second) << c.name;
    EXPECT_EQ(done.calls[0].second->code, c.code) << c.name;
    // Even a failed logout counts exactly one logout.
    EXPECT_EQ(logouts, 1) << c.name;
    EXPECT_FALSE(manager()->isAlreadyLogged()) << c.name;
    EXPECT_FALSE(manager()->userData()) << c.name;
    EXPECT_FALSE(defaults()->boolForKey(AccountKeys::currentLoginStatus)) << c.name;
    EXPECT_EQ(storedUser(), nullptr) << c.name;

    // The next launch, intro finished, does not bring the session back.
    defaults()->setBool(kv::UDKeyNameShowAppIntroGame, true);
    launch();
    manager()->autoLogin();
    EXPECT_FALSE(manager()->isAlreadyLogged()) << c.name;
    // Removing the flag lets the next round start from the fixture's defaults.
    defaults()->removeObjectForKey(kv::UDKeyNameShowAppIntroGame);
  }
}

// The service refuses a revocation: the other grants go all the same, the logout still goes
// through to the server, and the handler hears the service's error.
TEST_F(AccountTest, ALogoutWhoseRevocationIsRefusedStillTellsTheServerAndReportsTheServicesError) {
  // The refusing service is installed before signIn, so the sina grant lives on it.
  auto refusing = std::make_shared<kvtest::RevocationRefusingService>();
  svc::SocialService::setShared(refusing);
  signIn("sina");
  // Refusal is switched on only after sign-in, so only the logout's revocation is refused.
  refusing->refuse = true;
  Calls done;
  manager()->logoutWithCompletion(done.handler());
  loop.runUntilIdle();
  EXPECT_EQ(refusing->asked, (std::vector<std::string>{"sina"}));
  EXPECT_EQ(server.requests("/api/user_data").size(), 1u);
  ASSERT_EQ(done.calls.size(), 1u);
  EXPECT_FALSE(done.calls[0].first);
  ASSERT_TRUE(done.calls[0].second);
  // The handler hears the service's kSocialFailed code rather than a server error, since the
  // server's logout succeeded.
  EXPECT_EQ(done.calls[0].second->code, svc::kSocialFailed);
  EXPECT_FALSE(manager()->isAlreadyLogged());
  EXPECT_EQ(logouts, 1);
}

TEST_F(AccountTest, ACallWithoutAHandlerClearsTheStoredOne) {
  Calls earlier;
  manager()->loginOAuthWithPlatform("sina", root, earlier.handler());
  loop.runFor(1);
  ASSERT_EQ(service()->openPagePlatform(), "sina");
  // A second login without a handler (it fails: a page is open) clears the first one's.
  manager()->loginOAuthWithPlatform("qq", root, nullptr);
  loop.runFor(1);
  // Authorising that sina page signs the user in, yet the handler stored by the first call never
  // runs.
  ASSERT_TRUE(service()->authorizeOpenPage(0));
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_TRUE(manager()->isAlreadyLogged());
  EXPECT_TRUE(earlier.calls.empty());

  Calls logout;
  manager()->logoutWithCompletion(logout.handler());
  // The handler-less second logout clears the first one's handler, so no call is recorded even
  // though the session ends.
  manager()->logoutWithCompletion(nullptr);
  loop.runUntilIdle();
  EXPECT_TRUE(logout.calls.empty());
  EXPECT_FALSE(manager()->isAlreadyLogged());
}

// ---- The quiet re-login across launches --------------------------------------------------------

struct AutoLoginCase {
  // The name prints the case and also becomes the test's name suffix.
  const char* name;
  bool introFinished;
  std::optional<std::string> oauthPlatform;  // "OAuthPlatform" at launch
  bool loginStatus;                          // "currentLoginStatus" at launch
  std::optional<std::string> preferred;      // "LoginOAuthPlatform" at launch
  std::vector<std::string> validTokens;      // platforms whose grants are still valid
  bool goesAhead;                            // the quiet re-login starts
  bool restoresStoredUser;                   // signed in before any answer, as the stored user
  std::optional<std::string> refreshedOn;    // the platform whose profile refreshes the session
  bool storeEmptied = false;                 // the stored user record is gone at launch
};

// gtest calls PrintTo to show a parameter, so a failing case prints its name and not its raw
// bytes.
void PrintTo(const AutoLoginCase& c, std::ostream* os) { *os << c.name; }

class AutoLoginTest : public AccountTest, public ::testing::WithParamInterface<AutoLoginCase> {};

// Launch 1 signs in on sina and grants qq. The test then rewrites the defaults and grant expiries
// that launch 2 reads, restarts, and runs the quiet re-login.
TEST_P(AutoLoginTest, FollowsTheStoredSessionAcrossARestart) {
  const AutoLoginCase& c = GetParam();
  // Launch 1: a Weibo session, plus a QQ grant.
  signIn("sina");
  authorize("qq");
  // The JSON of the launch-1 user, for comparing with a restored one.
  const Value storedJSON = manager()->userModel()->toJSON();

  // Launch 2, on the same home.
  defaults()->setBool(kv::UDKeyNameShowAppIntroGame, c.introFinished);
  // An absent optional writes an empty Value into the defaults key.
  defaults()->setObject(AccountKeys::OAuthPlatform, c.oauthPlatform ? Value(*c.oauthPlatform) : Value());
  defaults()->setBool(AccountKeys::currentLoginStatus, c.loginStatus);
  defaults()->setObject(AccountKeys::LoginOAuthPlatform, c.preferred ? Value(*c.preferred) : Value());
  // Only sina and qq hold grants. Any of them not listed as valid is expired.
  for (const char* p : {"sina", "qq"}) {
    bool valid = std::find(c.validTokens.begin(), c.validTokens.end(), p) != c.validTokens.end();
    if (!valid) service()->setTokenExpiration(p, fnd::Date(0));
  }
  if (c.storeEmptied) {
    // Removing the record tests a restore with the defaults intact but nothing left to read.
    ASSERT_TRUE(manager()->levelDB()->remove(AccountKeys::OAuthUserModel).ok());
  }
  launch();
  int signedIn = 0;
  // Counts signed-in notifications. The returned token is held for the rest of the test.
  auto signedInToken = fnd::NotificationCenter::defaultCenter()->addObserver(
      kv::notificationAccountSignedIn, [&](const fnd::Notification&) { ++signedIn; });
  // Clears launch 1's requests so that only autoLogin's traffic is counted.
  server.clear();
  manager()->autoLogin();

  // Signed in at once only with an identity to send.
  EXPECT_EQ(manager()->isAlreadyLogged(), c.restoresStoredUser);
  // isAutoLogin reports whether the quiet re-login started. This differs from restoring:
  // IntroNotFinishedPreferredValid starts without restoring.
  EXPECT_EQ(manager()->isAutoLogin(), c.goesAhead);
  if (c.restoresStoredUser) {
    ASSERT_NE(manager()->userModel(), nullptr);
    EXPECT_EQ(manager()->userModel()->toJSON(), storedJSON);
    EXPECT_EQ(manager()->userData()->value("didudozed", ""), "10086");
  } else {
    EXPECT_EQ(manager()->userModel(), nullptr) << "no user before the answer";
  }

  loop.runUntilIdle();
  auto posts = server.requests("/api/user_data");
  // A refresh posts user_data once, records its platform, sets the login status and clears the
  // preferred platform.
  if (c.refreshedOn) {
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(defaults()->stringForKey(AccountKeys::OAuthPlatform), *c.refreshedOn);
    ASSERT_NE(manager()->userModel(), nullptr);
    EXPECT_TRUE(defaults()->boolForKey(AccountKeys::currentLoginStatus));
    EXPECT_FALSE(defaults()->stringForKey(AccountKeys::LoginOAuthPlatform));
  } else {
    EXPECT_TRUE(posts.empty());
  }
  EXPECT_EQ(manager()->isAlreadyLogged(), c.restoresStoredUser || c.refreshedOn.has_value())
      << "a failed refresh keeps a restored session, and signs in nobody else";
  EXPECT_EQ(logins, 0) << "the quiet re-login posts nothing";
  // Traced: IntroFinishedStatusNoTokenValid restores and refreshes, so 0.
  // IntroNotFinishedPreferredValid refreshes on qq without restoring, so 1.
  EXPECT_EQ(signedIn, c.refreshedOn && !c.restoresStoredUser ? 1 : 0)
      << "only an account the launch did not restore is news";

  // A login the user starts afterwards does post.
  manager()->loginOAuthWithPlatform("wxsession", root, nullptr);
  loop.runFor(1);
  ASSERT_TRUE(service()->authorizeOpenPage(0));
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_EQ(logins, 1);
}

// Field order: intro, platform, status, preferred, valid grants, goes ahead, restores, refreshed
// on, store emptied. For example, IntroFinishedStatusYesTokenExpired restores the stored user but
// has no grant to refresh with. IntroFinishedPhoneSessionStays restores without a grant.
// IntroFinishedStoredUserGone does not go ahead at all.
INSTANTIATE_TEST_SUITE_P(
    Branches, AutoLoginTest,
    ::testing::Values(
        AutoLoginCase{
            "IntroFinishedStatusYesTokenExpired", true, "sina", true, std::nullopt, {}, true, true, std::nullopt},
        AutoLoginCase{
            "IntroFinishedStatusYesTokenValid", true, "sina", true, std::nullopt, {"sina"}, true, true, "sina"},
        AutoLoginCase{
            "IntroFinishedStatusNoTokenValid", true, "sina", false, std::nullopt, {"sina"}, true, true, "sina"},
        AutoLoginCase{
            "IntroFinishedStatusNoTokenExpired", true, "sina", false, std::nullopt, {}, false, false, std::nullopt},
        AutoLoginCase{"IntroFinishedNobodySignedIn",
                      true,
                      std::nullopt,
                      true,
                      std::nullopt,
                      {"sina"},
                      false,
                      false,
                      std::nullopt},
        AutoLoginCase{
            "IntroFinishedPhoneSessionStays", true, "Phone", true, std::nullopt, {}, true, true, std::nullopt},
        AutoLoginCase{
            "IntroFinishedStoredUserGone", true, "sina", true, std::nullopt, {}, false, false, std::nullopt, true},
        AutoLoginCase{"IntroNotFinishedPreferredValid", false, "sina", true, "qq", {"sina", "qq"}, true, false, "qq"},
        AutoLoginCase{
            "IntroNotFinishedPreferredExpired", false, "sina", true, "qq", {"sina"}, false, false, std::nullopt},
        AutoLoginCase{
            "IntroNotFinishedStoredPlatformValid", false, "sina", false, std::nullopt, {"sina"}, true, false, "sina"},
        AutoLoginCase{"IntroNotFinishedStoredPlatformExpired",
                      false,
                      "sina",
                      true,
                      std::nullopt,
                      {},
                      false,
                      false,
                      std::nullopt}),
    [](const ::testing::TestParamInfo<AutoLoginCase>& info) { return std::string(info.param.name); });

// ---- Damaged stores -----------------------------------------------------------------------------

struct DamageCase {
  const char* name;
  std::function<void(const fs::path& store, const fs::path& prefs)> damage;  // both closed
  bool storeSetAside;                                                        // the store itself could not be opened
  bool grantValid = false;  // the platform's grant can still sign the user in
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStoreTest : public AccountTest, public ::testing::WithParamInterface<DamageCase> {};

// Truncates the file, or creates it, and writes the bytes in binary mode. StoreNotAFolder relies
// on the creation to put a plain file where the store's folder was.
void overwrite(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A sina session is damaged between launches. It must end with the session-lost alert and a
// rebuilt store, unless the grant can still sign the user in.
TEST_P(DamagedStoreTest, EndsTheSessionWithAMessageAndRebuildsTheStore) {
  const DamageCase& c = GetParam();
  signIn("sina");
  defaults()->setBool(kv::UDKeyNameShowAppIntroGame, true);
  // Writing the defaults to disk first means a case that garbles the preferences file replaces
  // real content.
  ASSERT_TRUE(defaults()->synchronize());
  const fs::path db = manager()->levelDB()->path();
  const fs::path prefs = defaults()->path();

  // With the grant expired, only the damaged record could have restored the session.
  if (!c.grantValid) service()->setTokenExpiration("sina", fnd::Date(0));
  launch();  // the store and the preferences closed
  // The damage is applied while both files are closed, so the next open reads it.
  c.damage(db, prefs);
  server.clear();
  manager()->autoLogin();
  loop.runUntilIdle();
  // A set-aside copy exists exactly when the store itself could not be opened.
  EXPECT_EQ(fs::exists(net::LevelDB::corruptPathOf(db)), c.storeSetAside);
  // With a valid grant, the platform refresh stores the user afresh and no alert is shown.
  if (c.grantValid) {
    // Found again through the platform: signed in quietly, stored anew, nothing to say.
    EXPECT_TRUE(manager()->isAlreadyLogged());
    ASSERT_NE(storedUser(), nullptr);
    EXPECT_EQ(storedUser()->didudozed, "10086");
    EXPECT_EQ(kvtest::findViewOfClass<ui::AlertView>(window), nullptr);
    return;
  }

  EXPECT_FALSE(manager()->isAlreadyLogged()) << "never half signed in";
  EXPECT_EQ(manager()->userModel(), nullptr);
  EXPECT_FALSE(defaults()->stringForKey(AccountKeys::OAuthPlatform));
  EXPECT_FALSE(defaults()->boolForKey(AccountKeys::currentLoginStatus));
  EXPECT_TRUE(server.requests("/api/user_data").empty());
  auto alert = kvtest::findViewOfClass<ui::AlertView>(window);
  ASSERT_NE(alert, nullptr) << "the user is told";
  EXPECT_EQ(alert->message(), AccountManager::kSessionLostMessage);
  // A fresh store was opened in place of the damaged one.
  ASSERT_NE(store(), nullptr) << "the store is usable again";
  EXPECT_FALSE(store()->has(AccountKeys::OAuthUserModel));

  // The next launch finds a sound, signed-out store and says nothing; a login is kept again.
  launch();
  // The rebuilt store is sound and signed out, so this launch shows no alert.
  manager()->autoLogin();
  loop.runUntilIdle();
  EXPECT_EQ(kvtest::findViewOfClass<ui::AlertView>(window), nullptr);
  // After signing in again, the user record survives a relaunch.
  signIn("sina");
  launch();
  ASSERT_NE(storedUser(), nullptr);
  EXPECT_EQ(storedUser()->didudozed, "10086");

  // A logout leaves nothing of the session behind, the damaged store set aside included.
  manager()->logoutWithCompletion(nullptr);
  loop.runUntilIdle();
  // The logout also removes the copy of the damaged store that was set aside.
  EXPECT_FALSE(fs::exists(net::LevelDB::corruptPathOf(db)));
}

// The first four rows keep the store from opening, so it is set aside. UserRecordUnreadable opens
// the store but puts a plain text under the user key, so the record will not unarchive.
// PreferencesGarbled damages only the preferences file.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStoreTest,
    ::testing::Values(
        DamageCase{"StoreIndexGarbled",
                   [](const fs::path& db, const fs::path&) { overwrite(db / "CURRENT", "MANIFEST-9"); }, true},
        DamageCase{"StoreIndexGarbledGrantStillValid",
                   [](const fs::path& db, const fs::path&) { overwrite(db / "CURRENT", "MANIFEST-9"); }, true, true},
        DamageCase{"StoreManifestGarbled",
                   [](const fs::path& db, const fs::path&) {
                     // Every file whose name starts with MANIFEST- is replaced by 64 bytes.
                     for (const auto& entry : fs::directory_iterator(db))
                       if (entry.path().filename().string().starts_with("MANIFEST-"))
                         overwrite(entry.path(), std::string(64, '\x5a'));
                   },
                   true},
        DamageCase{"StoreNotAFolder",
                   [](const fs::path& db, const fs::path&) {
                     // Removes the store's folder and puts a plain file at its path.
                     fs::remove_all(db);
                     overwrite(db, "not a database");
                   },
                   true},
        DamageCase{"UserRecordUnreadable",
                   [](const fs::path&, const fs::path&) {
                     // The test opens the store itself, owner-only, to write a value that will not
                     // unarchive.
                     auto opened = net::LevelDB::open(AccountKeys::storeName, {.ownerOnly = true});
                     ASSERT_TRUE(opened);
                     ASSERT_TRUE((*opened)->put(AccountKeys::OAuthUserModel, Value("garbled")).ok());
                   },
                   false},
        DamageCase{"PreferencesGarbled",
                   [](const fs::path&, const fs::path& prefs) { overwrite(prefs, "\xff\xfe not a dictionary"); },
                   false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// ---- A disk that will not write ----------------------------------------------------------------

// Why the account store does not open at launch: the disk has no space left for leveldb's
// writes, the store's folder is another user's (readable or not, never writable), or the store
// is damaged.
enum class StoreTrouble { DiskFull, AnotherUsers, AnotherUsersUnreadable, Corrupt };

struct UnwritableCase {
  const char* name;
  StoreTrouble trouble;
  bool grantValid;     // the platform's grant lets the launch refresh the session
  bool serverAnswers;  // the refresh's "user_data" is answered (else it fails, as offline)
  bool signedIn;       // signed in at the end of the launch
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableStoreTest : public AccountTest, public ::testing::WithParamInterface<UnwritableCase> {
 protected:
  // The full-disk switch is cleared even if the test fails or skips early, so later tests do not
  // start with a full disk.
  void TearDown() override {
    net::testing::simulateFullDisk(false);
    AccountTest::TearDown();
  }
};

// A store that cannot be written leaves the session as it was. Only a corrupt store sets the store
// aside, ends the session and alerts.
TEST_P(UnwritableStoreTest, OnlyADamagedStoreEndsTheSession) {
  const UnwritableCase& c = GetParam();
  // Only the Corrupt trouble counts as damage. The other three are conditions that pass.
  const bool damaged = c.trouble == StoreTrouble::Corrupt;
  signIn("sina");
  defaults()->setBool(kv::UDKeyNameShowAppIntroGame, true);
  ASSERT_TRUE(defaults()->synchronize());
  const fs::path db = manager()->levelDB()->path();
  const Value storedJSON = storedUser()->toJSON();
  if (!c.grantValid) service()->setTokenExpiration("sina", fnd::Date(0));
  // A 503 reply makes the launch's refresh fail, as when offline.
  if (!c.serverAnswers) server.on("/api/user_data", RecordingServer::Reply{503, "{}"});

  launch();  // the store closed
  // Engaged only after the store is handed to another user. It is held while autoLogin runs and
  // released before the checks.
  std::optional<kvtest::WithoutRootOverrides> notRoot;
  switch (c.trouble) {
    case StoreTrouble::DiskFull: net::testing::simulateFullDisk(true); break;
    case StoreTrouble::AnotherUsers:
    case StoreTrouble::AnotherUsersUnreadable:
      // The second argument chooses whether the store stays readable. The case is skipped when
      // handing the store over fails.
      if (!kvtest::giveToAnotherUser(db, c.trouble == StoreTrouble::AnotherUsers))
        GTEST_SKIP() << "only root can give the store to another user";
      notRoot.emplace();
      break;
    case StoreTrouble::Corrupt: overwrite(db / "CURRENT", "MANIFEST-9"); break;
  }
  server.clear();
  manager()->autoLogin();
  loop.runUntilIdle();
  const auto alert = kvtest::findViewOfClass<ui::AlertView>(window);
  const bool signedIn = manager()->isAlreadyLogged();
  const bool refreshed = !server.requests("/api/user_data").empty();
  notRoot.reset();
  net::testing::simulateFullDisk(false);
  if (c.trouble == StoreTrouble::AnotherUsers || c.trouble == StoreTrouble::AnotherUsersUnreadable)
    kvtest::takeBack(db);

  EXPECT_EQ(fs::exists(net::LevelDB::corruptPathOf(db)), damaged);
  // A refresh is tried exactly when the grant is valid, whether or not the server answers.
  EXPECT_EQ(refreshed, c.grantValid);
  EXPECT_EQ(signedIn, c.signedIn);
  if (signedIn) {
    ASSERT_NE(manager()->userModel(), nullptr);
    EXPECT_EQ(manager()->userModel()->didudozed, "10086");
  }
  if (damaged) {
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), AccountManager::kSessionLostMessage);
  } else {
    EXPECT_EQ(alert, nullptr) << "nothing false is said: " << (alert ? alert->message() : "");
  }

  // What this launch left stored: the session as it was, unless the store was damaged.
  launch();
  EXPECT_EQ(defaults()->stringForKey(AccountKeys::OAuthPlatform),
            damaged ? std::nullopt : std::optional<std::string>("sina"));
  EXPECT_EQ(defaults()->boolForKey(AccountKeys::currentLoginStatus), !damaged);
  auto stored = storedUser();
  if (damaged) {
    EXPECT_EQ(stored, nullptr);
  } else {
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->toJSON(), storedJSON);
  }

  // The next launch, with the disk writable again: as before the trouble.
  service()->setTokenExpiration("sina", fnd::Date(0));
  manager()->autoLogin();
  loop.runUntilIdle();
  // Every store that was not damaged signs the user back in, including the one that was unreadable
  // during the troubled launch.
  EXPECT_EQ(manager()->isAlreadyLogged(), !damaged);
  EXPECT_EQ(kvtest::findViewOfClass<ui::AlertView>(window), nullptr);
}

// Fields: name, trouble, grant valid, server answers, signed in. For example, DiskFullOffline
// stays signed in from the store with no alert. AnotherUsersUnreadableStoreGrantExpired is signed
// out only for that launch. CorruptStoreGrantExpired is the one row with an alert and a set-aside
// store.
INSTANTIATE_TEST_SUITE_P(
    Disk, UnwritableStoreTest,
    ::testing::Values(UnwritableCase{"DiskFullGrantExpired", StoreTrouble::DiskFull, false, true, true},
                      UnwritableCase{"DiskFullOffline", StoreTrouble::DiskFull, true, false, true},
                      UnwritableCase{"DiskFullOnline", StoreTrouble::DiskFull, true, true, true},
                      UnwritableCase{"AnotherUsersStoreGrantExpired", StoreTrouble::AnotherUsers, false, true, true},
                      // Nothing to restore from: signed out for this launch only.
                      UnwritableCase{"AnotherUsersUnreadableStoreGrantExpired", StoreTrouble::AnotherUsersUnreadable,
                                     false, true, false},
                      UnwritableCase{"AnotherUsersUnreadableStoreOffline", StoreTrouble::AnotherUsersUnreadable, true,
                                     false, false},
                      UnwritableCase{"CorruptStoreGrantExpired", StoreTrouble::Corrupt, false, true, false}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

// ---- Files -------------------------------------------------------------------------------------

TEST_F(AccountTest, TheAccountsFilesAreOwnerOnly) {
  signIn("sina");
  ASSERT_TRUE(defaults()->synchronize());
  // The account store lives in the sandbox library's userInfo folder.
  const fs::path db = fnd::Sandbox::library() / "userInfo";
  // The folder must be 0700 and each file in it 0600: read and write for the owner only.
  EXPECT_EQ(kvtest::fileMode(db), 0700u);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(db)) {
    EXPECT_EQ(kvtest::fileMode(entry.path()), 0600u) << entry.path().filename();
    ++files;
  }
  // More than two files were checked, so an empty or near-empty folder cannot pass.
  EXPECT_GT(files, 2);
  // The preferences file and its folder, and the social service's state file, follow the same
  // owner-only modes.
  EXPECT_EQ(kvtest::fileMode(defaults()->path()), 0600u);
  EXPECT_EQ(kvtest::fileMode(defaults()->path().parent_path()), 0700u);
  EXPECT_EQ(kvtest::fileMode(service()->stateFile()), 0600u);
}

// ---- The login gate -----------------------------------------------------------------------------

std::vector<std::shared_ptr<kv::LoginPopView>> cardsIn(ui::Window& window) {
  // Collects only the LoginPopView cards among the window's direct subviews.
  std::vector<std::shared_ptr<kv::LoginPopView>> cards;
  for (const auto& v : window.subviews())
    if (auto card = std::dynamic_pointer_cast<kv::LoginPopView>(v)) cards.push_back(card);
  return cards;
}

TEST_F(AccountTest, TheGateShowsANewCardPerCallWhileSignedOutAndPassesWhenSignedIn) {
  // While signed out, each check returns false and adds its own card, so two checks leave two
  // cards.
  EXPECT_FALSE(AccountManager::checkForLoginWithSheet());
  EXPECT_FALSE(AccountManager::checkForLoginWithSheet());
  EXPECT_EQ(cardsIn(*window).size(), 2u);
  // The cards are removed so the signed-in checks below start from none.
  for (auto& card : cardsIn(*window)) card->removeFromSuperview();

  signIn("sina");
  EXPECT_TRUE(AccountManager::checkForLoginWithSheet());
  // When signed in, the gate passes and showLoginPopView adds no card.
  manager()->showLoginPopView();
  EXPECT_TRUE(cardsIn(*window).empty());
}

}  // namespace
