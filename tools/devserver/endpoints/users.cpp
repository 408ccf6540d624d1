// Accounts, profiles and who follows whom.
#include <algorithm>
#include <tuple>

#include "platform/foundation/url.h"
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
    // A phone account: the token must be a session of the user already, or one the phone-login
    // page issued to them, which becomes a session now.
    const std::string id = call.text("didudozed");
    if (!store.signer(id, token) && !store.takePhoneLoginToken(id, token)) return refusal("登录已失效，请重新登录");
    user = store.user(id);
    if (!user) return refusal("登录已失效，请重新登录");
  }
  if (std::find(user->tokens.begin(), user->tokens.end(), token) == user->tokens.end()) {
    user->tokens.push_back(token);
    if (user->tokens.size() > kSessionsPerUser) user->tokens.erase(user->tokens.begin());
  }
  if (std::string device = call.text("device"); !device.empty()) user->device = device;
  store.touch();
  return answer(userProfile({store, user, call.origin}, *user), "登录成功");
}

// The user a profile read is about: the one "get_didudozed" names, or else the signer. Null
// with `refused` set when there is no such user, or nobody to show.
const User* shownUser(const Store& store, const Call& call, Answer& refused) {
  const User* shown = call.has("get_didudozed") ? store.user(call.text("get_didudozed")) : call.signer;
  if (!shown) refused = refusal(call.has("get_didudozed") ? "用户不存在" : "请先登录");
  return shown;
}

// One collected goods item of a profile's list, with when it was collected.
struct Collected {
  const Picture* picture;
  const User* user;    // who pinned or guessed it
  const User* toUser;  // whose picture it is on
  const Goods* goods;
  Pin pin;
  Time at;
};

// An answer of "account_action": its code says what came of it.
Answer coded(bool status, const char* code, const std::string& message) {
  return {200, {{"status", status}, {"code", code}, {"message", message}}};
}

// The stored name of a picture address the app sends back after putting the file into
// `bucket` of this server's object store ("http://<bucket>.localhost:<port>/<key>"), or none
// for any other address: a profile shows only files of the server's own store.
std::optional<std::string> storedPicture(const Call& call, const std::string& address, const std::string& bucket) {
  const std::string prefix = bucketOrigin(call.origin, bucket) + "/";
  if (!address.starts_with(prefix)) return std::nullopt;
  const std::string key = address.substr(prefix.size());
  if (!isPlainFileName(key)) return std::nullopt;
  return storedFileName(bucket, key);
}

// The codes of "user_update".
constexpr int kProfileUpdated = 3;
constexpr int kNameTaken = 5;
constexpr int kNameEmpty = 6;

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
  Answer refused;
  const User* shown = shownUser(store, call, refused);
  if (!shown) return refused;
  return answer(userProfile(call.view(store), *shown));
}

// A user's own pictures, newest first, twenty a page.
Answer pictures(Store& store, const Call& call) {
  Answer refused;
  const User* shown = shownUser(store, call, refused);
  if (!shown) return refused;
  std::vector<const Picture*> own;
  for (const Picture& p : store.pictures())
    if (!p.hidden && p.owner == shown->id) own.push_back(&p);
  std::stable_sort(own.begin(), own.end(), [](const Picture* a, const Picture* b) { return a->posted > b->posted; });
  const PageRange range = plainPage(call, own.size());
  const View view = call.view(store);
  Value list = Value::array();
  for (size_t i = range.begin; i < range.end; ++i) list.push_back(picture(view, *own[i]));
  return answer({{"pictures", std::move(list)}, {"has_more", range.hasMore}});
}

// The goods a user collected, newest first, twenty a page: those pinned on their own pictures
// (the user alone), and those of a right guess, whether they guessed on another's picture or
// another guessed on theirs (both users).
Answer pins(Store& store, const Call& call) {
  Answer refused;
  const User* shown = shownUser(store, call, refused);
  if (!shown) return refused;
  std::vector<Collected> collected;
  for (const Picture& p : store.pictures()) {
    const User* owner = store.user(p.owner);
    if (p.hidden || !owner) continue;
    if (p.owner == shown->id)
      for (const Pin& pin : p.pins)
        if (const Goods* g = store.goods(pin.goods)) collected.push_back({&p, owner, owner, g, pin, p.posted});
    for (const Guess& guess : p.guesses) {
      const User* guesser = store.user(guess.user);
      const Goods* g = store.goods(guess.goods);
      if (guess.verdict != "right" || !guesser || !g || (guess.user != shown->id && p.owner != shown->id)) continue;
      collected.push_back({&p, guesser, owner, g, {guess.goods, guess.x, guess.y}, guess.decided});
    }
  }
  std::stable_sort(collected.begin(), collected.end(),
                   [](const Collected& a, const Collected& b) { return a.at > b.at; });
  const PageRange range = plainPage(call, collected.size());
  const View view = call.view(store);
  Value list = Value::array();
  for (size_t i = range.begin; i < range.end; ++i) {
    const Collected& c = collected[i];
    list.push_back({{"user", userBrief(view, *c.user)},
                    {"to_user", userBrief(view, *c.toUser)},
                    {"picture", picture(view, *c.picture)},
                    {"goods", goods(view, *c.goods, c.picture, &c.pin)}});
  }
  return answer({{"pins", std::move(list)}, {"has_more", range.hasMore}});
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

// The follows ("type" 0) or the fans (1) of "to_user", or of the signer without one, latest
// follow first, twenty a page as the "data" array with "has_more" beside it.
Answer followList(Store& store, const Call& call) {
  const std::string id = call.text("to_user");
  const User* owner = !id.empty() ? store.user(id) : call.signer;
  if (!owner) return refusal(!id.empty() ? "用户不存在" : "请先登录");
  const auto type = call.number("type");
  if (!type || (*type != 0 && *type != 1)) return refusal("类型无效");
  std::vector<std::pair<const User*, Time>> listed;
  if (*type == 0) {
    for (const Mark& m : owner->follows)
      if (const User* u = store.user(m.user)) listed.push_back({u, m.at});
  } else {
    for (const User& u : store.users())
      for (const Mark& m : u.follows)
        if (m.user == owner->id) listed.push_back({&u, m.at});
  }
  std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  const PageRange range = plainPage(call, listed.size());
  const View view = call.view(store);
  Value data = Value::array();
  for (size_t i = range.begin; i < range.end; ++i) data.push_back(userRow(view, *listed[i].first));
  Answer out = answer(std::move(data));
  out.envelope["has_more"] = range.hasMore;
  return out;
}

// The points charts, most points first, twenty a page as the "data" array with "has_more"
// beside it: "type" 0 the day's chart (the kDailyChartSize users with the most points), 1 the
// signer and the people they follow (none for nobody).
Answer rankList(Store& store, const Call& call) {
  const auto type = call.number("type");
  if (!type || (*type != 0 && *type != 1)) return refusal("类型无效");
  std::vector<const User*> ranked;
  if (*type == 0) {
    for (const User& u : store.users()) ranked.push_back(&u);
  } else if (call.signer) {
    ranked.push_back(call.signer);
    for (const Mark& m : call.signer->follows)
      if (const User* u = store.user(m.user)) ranked.push_back(u);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const User* a, const User* b) { return a->points > b->points; });
  if (*type == 0 && ranked.size() > kDailyChartSize) ranked.resize(kDailyChartSize);
  const PageRange range = plainPage(call, ranked.size());
  const View view = call.view(store);
  Value data = Value::array();
  for (size_t i = range.begin; i < range.end; ++i) {
    Value row = userBrief(view, *ranked[i]);
    row["point"] = ranked[i]->points;
    data.push_back(std::move(row));
  }
  Answer out = answer(std::move(data));
  out.envelope["has_more"] = range.hasMore;
  return out;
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

// "type" "1" binds to the signer the social account that the bind parameters name
// ("account_type" "0" Weibo with "bind_sina_id", "1" QQ with "bind_qq_id", "2" WeChat with
// "bind_wechat_unionid"; the platform's token is taken on its word, as at login): "030", or
// "031" when that account is another user's or the signer has another account there. "type"
// "0" unbinds the signer's account of the platform: "032" (also when none was bound), or "033"
// for the account the user signed up with.
Answer accountAction(Store& store, const Call& call) {
  struct Platform {
    const char* accountType;
    const char* name;
    const char* idKey;
  };
  static constexpr Platform kPlatforms[] = {
      {"0", "sina", "bind_sina_id"}, {"1", "qq", "bind_qq_id"}, {"2", "wechat", "bind_wechat_unionid"}};
  const Platform* platform = nullptr;
  for (const Platform& p : kPlatforms)
    if (call.text("account_type") == p.accountType) platform = &p;
  if (!platform) return refusal("不支持的账号类型");

  User& me = *store.user(call.signer->id);
  const std::string type = call.text("type");
  if (type == "1") {
    const std::string id = call.text(platform->idKey);
    if (id.empty() || id == "(null)") return refusal("绑定信息不完整");
    const User* owner = store.userWithAccount(platform->name, id);
    auto mine = me.accounts.find(platform->name);
    if ((owner && owner->id != me.id) || (mine != me.accounts.end() && mine->second != id))
      return coded(false, "031", "该账号已经绑定了其他Kavelin账号");
    me.accounts[platform->name] = id;
    store.touch();
    return coded(true, "030", "绑定成功");
  }
  if (type == "0") {
    if (me.mainAccount == platform->name) return coded(false, "033", "不能解绑主账号");
    me.accounts.erase(platform->name);
    store.touch();
    return coded(true, "032", "解绑成功");
  }
  return refusal("不支持的操作");
}

std::string phoneLoginPage(Store& store, const std::string& origin) {
  std::string links;
  for (const User& user : store.users()) {
    if (user.mainAccount != "phone") continue;
    const fnd::Value answer = {{"gender", user.gender},
                               {"didudozed", user.id},
                               {"icon", imageAddress({store, nullptr, origin}, user.avatar)},
                               {"username", user.name},
                               {"access_token", store.issuePhoneLoginToken(user.id)}};
    links += "<p><a href=\"/auth/phone/done?response=" +
             htmlText(fnd::percentEncode(answer.dump(), fnd::URLCharacterSet::queryValueAllowed())) + "\">" +
             htmlText("以「" + user.name + "」的手机号登录") + "</a></p>\n";
  }
  // An answer that is not JSON, so the app's failure road can be tried by hand.
  links +=
      "<p><a class=\"broken\" href=\"/auth/phone/done?response=%E7%99%BB%E5%BD%95%3Abroken\">"
      "试一试：返回无法读取的登录结果</a></p>\n";
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>手机号登录</title>\n"
         "<style>\nbody { margin: 0; padding: 16px; font-family: sans-serif; color: #5b4d4a; }\n"
         "a { display: block; padding: 14px 16px; border-radius: 6px; background: #bb5e4e; "
         "color: #fff; font-size: 17px; text-decoration: none; }\n"
         "a.broken { background: #98908a; }\np { margin: 0 0 12px; }\n.note { font-size: 14px; color: #98908a; }\n"
         "</style>\n</head>\n<body>\n" +
         links + "<p class=\"note\">开发服务器的示例手机号账号，无需验证码。</p>\n</body>\n</html>\n";
}

}  // namespace devserver::users

namespace devserver::users {

// The signer's profile fields that came: every one is checked before any is kept, so a refused
// update changes nothing.
Answer updateProfile(Store& store, const Call& call) {
  User& me = *store.user(call.signer->id);
  std::optional<std::string> name, bio, avatar, cover;
  std::optional<std::vector<std::string>> tags;
  if (call.has("username")) {
    name = trimmed(call.text("username"));
    if (name->empty()) return withCode(refusal("用户名不能为空"), kNameEmpty);
    for (const User& u : store.users())
      if (u.id != me.id && u.name == *name) return withCode(refusal("用户名已存在"), kNameTaken);
  }
  if (call.has("desc")) bio = call.text("desc");
  if (call.has("tags")) {
    tags.emplace();
    const std::string list = call.text("tags");
    for (size_t begin = 0, end = 0; begin <= list.size(); begin = end + 1) {
      end = std::min(list.find(',', begin), list.size());
      const std::string id = list.substr(begin, end - begin);
      const bool personal = std::any_of(
          store.userTagGroups().begin(), store.userTagGroups().end(), [&](const TagGroup& g) {
            return std::any_of(g.tags.begin(), g.tags.end(), [&](const Tag& t) { return t.id == id; });
          });
      if (!personal) return refusal("标签不存在");
      if (std::find(tags->begin(), tags->end(), id) == tags->end()) tags->push_back(id);
    }
  }
  for (auto [key, bucket, field] : {std::tuple{"icon", "kavelin-ic", &avatar}, {"background", "kavelin-bg", &cover}}) {
    if (!call.has(key)) continue;
    *field = storedPicture(call, call.text(key), bucket);
    if (!*field) return refusal("图片地址无效");
  }
  if (name) me.name = *name;
  if (bio) me.bio = *bio;
  if (tags) me.tags = *tags;
  if (avatar) me.avatar = *avatar;
  if (cover) me.cover = *cover;
  store.touch();
  return withCode(answer(userProfile(call.view(store), me), "修改成功"), kProfileUpdated);
}

}  // namespace devserver::users
