// Accounts, profiles and who follows whom.
#include <algorithm>

#include "tools/devserver/endpoints.h"

namespace devserver::users {
namespace {

using fnd::Value;

// Sessions kept per user; the oldest goes when a new login would pass this.
constexpr size_t kSessionsPerUser = 20;

// The social platform a login names, with the account id it gives.
std::optional<std::pair<std::string, std::string>> socialAccount(const Call& call) {
  for (const auto& [platform, key] : {std::pair{"sina", "sina_id"}, {"qq", "qq_id"}, {"wechat", "wechat_unionid"}})
    if (std::string id = call.text(key); !id.empty() && id != "(null)") return std::pair{std::string(platform), id};
  return std::nullopt;
}

Answer login(Store& store, const Call& call) {
  std::string token = call.text("token");
  if (token.empty()) return refusal("登录信息不完整，请重新登录");
  User* user = nullptr;
  if (auto account = socialAccount(call)) {
    // The platform vouched for the account when it gave the app this token; the server takes
    // the token as the account's session from now on.
    user = store.userWithAccount(account->first, account->second);
    if (!user) {
      User made;
      made.id = store.newId("user");
      made.name = call.text("username");
      if (made.name.empty()) made.name = "Kavelin" + made.id;
      made.gender.assign(1, call.text("gender") == "m" ? 'm' : 'f');
      made.city = call.text("location");
      made.bio = call.text("desc");
      made.avatar = call.text("icon");
      made.accounts[account->first] = account->second;
      made.mainAccount = account->first;
      made.joined = call.now;
      made.messagesReadAt = call.now;
      user = &store.addUser(std::move(made));
    }
  } else {
    // A phone account: the phone page issued the token, so it must already be the user's.
    const User* known = store.signer(call.text("didudozed"), token);
    if (!known) return refusal("登录已失效，请重新登录");
    user = store.user(known->id);
  }
  if (std::find(user->tokens.begin(), user->tokens.end(), token) == user->tokens.end()) {
    user->tokens.push_back(token);
    if (user->tokens.size() > kSessionsPerUser) user->tokens.erase(user->tokens.begin());
  }
  if (std::string device = call.text("device"); !device.empty()) user->device = device;
  store.touch();
  return answer(userProfile({store, user, call.origin}, *user), "登录成功");
}

}  // namespace

// POST: a login, or with "accountAction" "logout" the end of a session. GET: a profile, the
// signed-in user's own or the one "get_didudozed" names.
Answer userData(Store& store, const Call& call) {
  if (call.isPost) {
    if (call.text("accountAction") == "logout") {
      // Ending a session the server no longer knows is no failure: the user is signed out
      // either way.
      if (call.signer) {
        User& me = *store.user(call.signer->id);
        std::erase(me.tokens, call.text("token"));
        store.touch();
      }
      return answer(nullptr, "已退出登录");
    }
    return login(store, call);
  }
  const User* shown = call.has("get_didudozed") ? store.user(call.text("get_didudozed")) : call.signer;
  if (!shown) return refusal(call.has("get_didudozed") ? "用户不存在" : "请先登录");
  return answer(userProfile(call.view(store), *shown));
}

// "type" "1" follows "to_user", "0" stops following.
Answer relationship(Store& store, const Call& call) {
  User& me = *store.user(call.signer->id);
  const User* other = store.user(call.text("to_user"));
  if (!other) return refusal("用户不存在");
  if (other->id == me.id) return refusal("不能关注自己");
  std::string type = call.text("type");
  bool following = store.follows(me.id, other->id);
  if (type == "1") {
    if (!following) {
      me.follows.push_back({other->id, call.now});
      store.addEvent({.kind = "follow", .actor = me.id, .target = other->id, .at = call.now});
    }
    return answer(nullptr, "关注成功");
  }
  if (type == "0") {
    std::erase_if(me.follows, [&](const Mark& m) { return m.user == other->id; });
    store.touch();
    return answer(nullptr, "已取消关注");
  }
  return refusal("不支持的操作");
}

// The signed-in user's social accounts: Weibo, QQ and WeChat, in that order.
Answer accountStatus(Store& store, const Call& call) {
  Value accounts = Value::array();
  std::int64_t type = 0;
  for (const char* platform : {"sina", "qq", "wechat"}) {
    auto it = call.signer->accounts.find(platform);
    bool bound = it != call.signer->accounts.end();
    accounts.push_back({{"account_id", bound ? it->second : ""},
                        {"account_type", type++},
                        {"is_main", call.signer->mainAccount == platform},
                        {"has_binded", bound}});
  }
  return answer({{"accounts", std::move(accounts)}});
}

}  // namespace devserver::users
