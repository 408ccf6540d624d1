/*
 * Implements the social service with local state only: grants, follows and posts sit in two maps
 * and a vector, are read from the state file once at construction, and are written back whole by
 * `save` after every change. Requests that need a grant pass through `checkAuthorized`, which also
 * drops grants whose token has run out. `login` and `post` ask for a grant through `openPage`,
 * which allows at most one page at a time. A touch, a `kvsocial` URL or
 * `authorizeOpenPage`/`cancelOpenPage` ends the page through `closePage`, which stores the grant
 * first and answers the waiting request only after the page is dismissed. Every answer, even an
 * immediate refusal, reaches its completion through `answerLater` on the main run loop, never
 * inside the call.
 */
#include "services/social/stand_in_social_service.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "platform/ui/controllers/view_controller.h"
#include "services/social/social_authorization_view_controller.h"
#include "services/state_file/stand_in_state_file.h"
#include "services/wechat/wechat_client.h"

namespace svc {
namespace {

constexpr int kStateVersion = 1;

StandInStateFile stateFileOf(const std::filesystem::path& file) {
  return {file, kStateVersion, "social service state", kSocialErrorDomain, kSocialFailed};
}

// QZone posts with QQ's authorisation and WeChat moments with WeChat's.
std::string authPlatformOf(std::string_view platform) {
  if (platform == kPlatformQzone) return kPlatformQQ;
  if (platform == kPlatformWechatTimeline) return kPlatformWechatSession;
  return std::string(platform);
}

struct PlatformLook {
  const char* name;
  gfx::Color color;
};

PlatformLook lookOf(std::string_view authPlatform) {
  if (authPlatform == kPlatformSina) return {"新浪微博", gfx::Color::rgb(230, 22, 45)};
  if (authPlatform == kPlatformQQ) return {"QQ", gfx::Color::rgb(18, 150, 219)};
  return {"微信", gfx::Color::rgb(26, 173, 25)};
}

// The message goes both into the error and into the response's own message, so callers that read
// either see the same text.
SocialResponse failure(long code, std::string message) {
  SocialResponse r;
  r.code = code;
  r.error = fnd::Error{kSocialErrorDomain, code, message};
  r.message = std::move(message);
  return r;
}

// Defaults to an empty JSON object, so `data` is an object even for answers that carry nothing.
SocialResponse success(fnd::Value data = fnd::Value::object()) {
  SocialResponse r;
  r.code = kSocialSuccess;
  r.data = std::move(data);
  r.message = "OK";
  return r;
}

SocialResponse unknownPlatform(std::string_view platform) {
  return failure(kSocialUnknownPlatform, "unknown platform \"" + std::string(platform) + "\"");
}

// 32 random bytes as hex: a token nobody can guess, never written anywhere but the state file.
std::string newToken() {
  // Each draw gives eight hex digits, lowest nibble first, so the eight draws make a 64-character
  // token.
  static thread_local std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 8; ++i) {
    unsigned word = device();
    for (int j = 0; j < 8; ++j) token.push_back(digits[(word >> (4 * j)) & 0xf]);
  }
  return token;
}

// Integer values come back as decimal text, so a settings entry `{"uid": 12345}` yields "12345".
// Floats, booleans, null and absent keys all yield "".
std::string textAt(const fnd::Value& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return "";
}

// Fallback account lists, one account per authorisation platform. Any platform other than "sina"
// or "qq" gets the WeChat account.
std::vector<StandInSocialService::Account> builtInAccounts(std::string_view authPlatform) {
  if (authPlatform == kPlatformSina)
    return {{"2810375501", "微博测试用户", "", "m", "上海 徐汇区", "喜欢拍生活里的小物件"}};
  if (authPlatform == kPlatformQQ) return {{"8E1F0C3A52D94B1E", "QQ测试用户", "", "f", "", ""}};
  return {{"oKv3x0wTestOpenId0001", "微信测试用户", "", "m", "杭州", ""}};
}

}  // namespace

bool isKnownPlatform(std::string_view platform) {
  return platform == kPlatformSina || platform == kPlatformQQ || platform == kPlatformQzone ||
         platform == kPlatformWechatSession || platform == kPlatformWechatTimeline;
}

StandInSocialService::Options StandInSocialService::optionsFromSettings() {
  const fnd::Settings& settings = fnd::Settings::shared();
  Options options;
  // The lifetime is taken only when it is a positive number; zero, negatives and strings keep the
  // default from `Options`.
  if (auto lifetime = settings.value("social.tokenLifetimeSeconds");
      lifetime && lifetime->is_number() && lifetime->get<double>() > 0)
    options.tokenLifetime = lifetime->get<double>();

  auto configured = settings.value("social.testAccounts");
  // Only the three authorisation platforms get lists, because QZone and WeChat moments look up
  // QQ's and WeChat's lists through `authPlatformOf`.
  for (const char* platform : {kPlatformSina, kPlatformQQ, kPlatformWechatSession}) {
    std::vector<Account> accounts;
    if (configured && configured->is_object()) {
      auto list = configured->find(platform);
      if (list != configured->end() && list->is_array()) {
        for (const auto& entry : *list) {
          if (!entry.is_object()) continue;
          Account account{textAt(entry, "uid"),    textAt(entry, "screen_name"), textAt(entry, "profile_image_url"),
                          textAt(entry, "gender"), textAt(entry, "location"),    textAt(entry, "description")};
          if (account.uid.empty()) continue;  // an account needs an id to be told apart
          // An entry like `{"uid": "42"}` becomes an account whose page button reads "42".
          if (account.screenName.empty()) account.screenName = account.uid;
          accounts.push_back(std::move(account));
        }
      }
    }
    if (accounts.empty()) accounts = builtInAccounts(platform);
    options.accounts[platform] = std::move(accounts);
  }
  return options;
}

StandInSocialService::StandInSocialService() : StandInSocialService(optionsFromSettings()) {}

StandInSocialService::StandInSocialService(Options options) : options_(std::move(options)) {
  stateFile_ = options_.stateFile.empty() ? fnd::Sandbox::library() / "SocialService" / "state.json"
                                          : options_.stateFile;
  // Options passed in directly do not go through `optionsFromSettings`, so empty lists are filled
  // again here. Every page therefore offers at least one account.
  for (const char* platform : {kPlatformSina, kPlatformQQ, kPlatformWechatSession})
    if (options_.accounts[platform].empty()) options_.accounts[platform] = builtInAccounts(platform);
  load();
}

StandInSocialService::~StandInSocialService() = default;

// --- Authorisations --------------------------------------------------------------------

const StandInSocialService::Authorization* StandInSocialService::authorization(std::string_view platform) const {
  // Unknown names are refused before mapping, because `authPlatformOf` passes them through
  // unchanged and they could otherwise match a stored key.
  if (!isKnownPlatform(platform)) return nullptr;
  auto it = authorizations_.find(authPlatformOf(platform));
  return it == authorizations_.end() ? nullptr : &it->second;
}

bool StandInSocialService::isAuthorized(std::string_view platform) const { return authorization(platform) != nullptr; }

bool StandInSocialService::isAuthorizedWithValidToken(std::string_view platform) const {
  const Authorization* auth = authorization(platform);
  // The comparison is strict, so a token whose expiry equals the current second already counts as
  // expired.
  return auth && auth->expiresAt > fnd::Date::now().timeIntervalSince1970();
}

const StandInSocialService::Account* StandInSocialService::account(std::string_view authPlatform,
                                                                   const std::string& uid) const {
  // A linear search that returns the first account with a matching uid; with duplicate uids the
  // later ones are never found.
  auto it = options_.accounts.find(authPlatform);
  if (it == options_.accounts.end()) return nullptr;
  for (const Account& a : it->second)
    if (a.uid == uid) return &a;
  return nullptr;
}

std::vector<StandInSocialService::Account> StandInSocialService::accountsFor(std::string_view platform) const {
  if (!isKnownPlatform(platform)) return {};
  auto it = options_.accounts.find(authPlatformOf(platform));
  // Returns a copy, so the list stays valid even if the options change later.
  return it == options_.accounts.end() ? std::vector<Account>{} : it->second;
}

std::optional<SocialResponse> StandInSocialService::checkAuthorized(std::string_view platform) {
  if (!isKnownPlatform(platform)) return unknownPlatform(platform);
  const Authorization* auth = authorization(platform);
  if (!auth) return failure(kSocialNotAuthorized, std::string(platform) + " is not authorised");
  // By this point a grant exists, so failing here means only that its expiry has passed, for
  // example after `setTokenExpiration` was given a past date.
  if (!isAuthorizedWithValidToken(platform)) {
    // An expired grant is of no use: drop it, so the next login shows the page again.
    authorizations_.erase(authPlatformOf(platform));
    save();
    return failure(kSocialTokenExpired, "the " + std::string(platform) + " authorisation has expired");
  }
  return std::nullopt;
}

void StandInSocialService::authorize(const std::string& authPlatform, const Account& account) {
  // Replaces any earlier grant for the platform with a fresh token. For example, with the default
  // lifetime the new expiry is now plus 2,592,000 seconds.
  authorizations_[authPlatform] = Authorization{account.uid, newToken(),
                                                fnd::Date::now().timeIntervalSince1970() + options_.tokenLifetime};
  save();
}

bool StandInSocialService::setTokenExpiration(std::string_view platform, fnd::Date date) {
  if (!isKnownPlatform(platform)) return false;
  auto it = authorizations_.find(authPlatformOf(platform));
  if (it == authorizations_.end()) return false;
  // Any date is accepted, including a past one. The grant stays stored until the next
  // `checkAuthorized` drops it.
  it->second.expiresAt = date.timeIntervalSince1970();
  save();
  return true;
}

fnd::Value StandInSocialService::profile(const std::string& authPlatform, const Authorization& auth) const {
  const Account* known = account(authPlatform, auth.uid);
  // If the granted uid is no longer among the configured accounts, for example after the settings
  // changed, the uid stands in as both id and screen name.
  Account a = known ? *known : Account{auth.uid, auth.uid, "", "", "", ""};
  // Anything but "m", including an empty gender, is reported as female in each platform's own
  // coding.
  const bool male = a.gender == "m";
  fnd::Value data = {{"screen_name", a.screenName}, {"access_token", auth.token}, {"profile_image_url", a.iconURL}};
  if (authPlatform == kPlatformSina) {
    data["uid"] = a.uid;
    data["gender"] = male ? 1 : 0;
    data["location"] = a.location;
    data["description"] = a.description;
  } else if (authPlatform == kPlatformQQ) {
    data["uid"] = a.uid;
    data["gender"] = male ? "男" : "女";
  } else {
    data["openid"] = a.uid;
    data["sex"] = male ? 1 : 2;
    data["location"] = a.location;
  }
  return data;
}

// --- Requests ----------------------------------------------------------------------------

void StandInSocialService::answerLater(SocialCompletion completion, SocialResponse response) const {
  // A null completion is skipped here, so callers may pass one without checking it.
  if (!completion) return;
  fnd::RunLoop::main().post(
      [completion = std::move(completion), response = std::move(response)] { completion(response); });
}

void StandInSocialService::login(std::string_view platform, const std::shared_ptr<ui::ViewController>& presenter,
                                 SocialCompletion completion) {
  if (!isKnownPlatform(platform)) return answerLater(std::move(completion), unknownPlatform(platform));
  const std::string authPlatform = authPlatformOf(platform);
  std::weak_ptr<StandInSocialService> weak = weak_from_this();
  // `completion` is copied into the page callback as well, because the move below happens only
  // when the page could not open, in which case the callback never runs.
  auto opened = openPage(authPlatform, presenter, [weak, authPlatform, completion](std::optional<size_t> chosen) {
    auto self = weak.lock();
    if (!completion) return;
    if (!self || !chosen) {
      SocialResponse cancelled = failure(kSocialCancelled, "cancelled");
      cancelled.error.reset();  // a cancel is the user's choice, not a fault
      completion(cancelled);
      return;
    }
    // `closePage` has already stored the grant before `finish` runs, so this index is valid in the
    // same list the page was built from. The answer carries only the uid and screen name, never
    // the token.
    const Account& a = self->options_.accounts[authPlatform][*chosen];
    completion(success({{"uid", a.uid}, {"screen_name", a.screenName}}));
  });
  if (opened) answerLater(std::move(completion), *opened);
}

void StandInSocialService::requestProfile(std::string_view platform, SocialCompletion completion) {
  if (auto refused = checkAuthorized(platform)) return answerLater(std::move(completion), *refused);
  const std::string authPlatform = authPlatformOf(platform);
  // `checkAuthorized` returned nothing, so a valid grant exists under `authPlatform` and `at`
  // cannot throw.
  answerLater(std::move(completion), success(profile(authPlatform, authorizations_.at(authPlatform))));
}

void StandInSocialService::revokeAuthorization(std::string_view platform, SocialCompletion completion) {
  if (!isKnownPlatform(platform)) return answerLater(std::move(completion), unknownPlatform(platform));
  // Revoking a platform that has no grant still succeeds; the file is rewritten only when a grant
  // was actually removed.
  if (authorizations_.erase(authPlatformOf(platform)) > 0) save();
  answerLater(std::move(completion), success());
}

void StandInSocialService::follow(std::string_view platform, const std::vector<std::string>& userIds,
                                  SocialCompletion completion) {
  if (auto refused = checkAuthorized(platform)) return answerLater(std::move(completion), *refused);
  auto& list = follows_[authPlatformOf(platform)];
  for (const std::string& id : userIds)
    if (!id.empty() && std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  save();
  answerLater(std::move(completion), success());
}

void StandInSocialService::post(const std::vector<std::string>& platforms, const std::string& content,
                                const gfx::ImagePtr& image, const std::shared_ptr<ui::ViewController>& presenter,
                                SocialCompletion completion) {
  if (platforms.empty()) return answerLater(std::move(completion), failure(kSocialFailed, "no platform to post to"));
  for (const std::string& p : platforms)
    if (!isKnownPlatform(p)) return answerLater(std::move(completion), unknownPlatform(p));
  if (content.empty() && !image)
    return answerLater(std::move(completion), failure(kSocialEmptyContent, "nothing to post"));

  // The first platform still without a valid grant asks for one, then the post goes on.
  for (const std::string& p : platforms) {
    if (isAuthorizedWithValidToken(p)) continue;
    // Without a screen no page can be shown, so the missing grant is reported at once.
    if (!presenter) return answerLater(std::move(completion), failure(kSocialNotAuthorized, p + " is not authorised"));
    std::weak_ptr<StandInSocialService> weak = weak_from_this();
    const std::string authPlatform = authPlatformOf(p);
    auto opened = openPage(authPlatform, presenter,
                           [weak, platforms, content, image, presenter, completion](std::optional<size_t> chosen) {
                             auto self = weak.lock();
                             if (!self) return;
                             if (!chosen) {
                               if (completion) {
                                 SocialResponse cancelled = failure(kSocialCancelled, "cancelled");
                                 cancelled.error.reset();
                                 completion(cancelled);
                               }
                               return;
                             }
                             // The retry runs the whole check again, so the next platform still
                             // without a grant opens its own page. For ["sina","qzone"] with no
                             // grants, the Sina page opens, then the QQ page, then the post is
                             // made. For ["qq","qzone"] only one page opens, because both share
                             // QQ's grant.
                             self->post(platforms, content, image, presenter, completion);
                           });
    // Only a failure to open answers now. Otherwise the answer waits for the page callback.
    if (opened) answerLater(std::move(completion), *opened);
    return;
  }
  postNow(platforms, content, image, std::move(completion));
}

void StandInSocialService::postNow(const std::vector<std::string>& platforms, const std::string& content,
                                   const gfx::ImagePtr& image, SocialCompletion completion) {
  Post post{platforms, content, "", "", "", fnd::Date::now().timeIntervalSince1970()};
  // The QZone link and title are the values set at the moment of posting, and are stored only when
  // the list names "qzone" itself.
  if (std::find(platforms.begin(), platforms.end(), kPlatformQzone) != platforms.end()) {
    post.link = qzoneLink_;
    post.title = qzoneTitle_;
  }
  if (image) {
    auto png = image->pngData();
    // A failed PNG conversion or file write leaves `posts_` and the state file unchanged.
    if (!png) return answerLater(std::move(completion), failure(kSocialFailed, png.error().message));
    const auto folder = stateFile_.parent_path() / "posts";
    // Images are numbered after the post count; with two earlier posts this one is saved as
    // "post-3.png".
    const std::string name = "post-" + std::to_string(posts_.size() + 1) + ".png";
    fnd::Status written = fnd::files::createPrivateDirectory(folder);
    if (written)
      written = fnd::files::writePrivately(folder / name,
                                           std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    if (!written) return answerLater(std::move(completion), failure(kSocialFailed, written.error().message));
    post.imageFile = (folder / name).string();
  }
  posts_.push_back(std::move(post));
  save();
  answerLater(std::move(completion), success());
}

std::vector<StandInSocialService::Post> StandInSocialService::posts() const { return posts_; }

std::vector<std::string> StandInSocialService::followed(std::string_view platform) const {
  // Takes any name without checking it; an unknown platform simply finds no list and returns an
  // empty one.
  auto it = follows_.find(authPlatformOf(platform));
  return it == follows_.end() ? std::vector<std::string>{} : it->second;
}

// --- The page ------------------------------------------------------------------------------

std::optional<SocialResponse> StandInSocialService::openPage(const std::string& authPlatform,
                                                             const std::shared_ptr<ui::ViewController>& presenter,
                                                             std::function<void(std::optional<size_t>)> finish) {
  // Only one page can be open at a time, because `page_` holds the single callback that a URL or a
  // button will answer.
  if (page_) return failure(kSocialFailed, "another authorisation page is open");
  if (!presenter) return failure(kSocialFailed, "no screen to show the authorisation page over");
  std::vector<std::string> names;
  // Button order follows the account list, so the index the page reports can be used directly in
  // `options_.accounts`.
  for (const Account& a : options_.accounts[authPlatform]) names.push_back(a.screenName);

  std::weak_ptr<StandInSocialService> weak = weak_from_this();
  PlatformLook look = lookOf(authPlatform);
  auto controller = std::make_shared<SocialAuthorizationViewController>(look.name, std::move(names), look.color,
                                                                        [weak](std::optional<size_t> chosen) {
                                                                          if (auto self = weak.lock())
                                                                            self->closePage(chosen);
                                                                        });
  // `page_` is set only once the page is actually shown, so a refusal leaves no page waiting for
  // an answer.
  if (!presenter->presentViewController(controller, true))
    return failure(kSocialFailed, "the authorisation page cannot be shown over this screen");
  page_ = Page{authPlatform, controller, std::move(finish)};
  return std::nullopt;
}

std::optional<std::string> StandInSocialService::openPagePlatform() const {
  return page_ ? std::optional<std::string>(page_->platform) : std::nullopt;
}

bool StandInSocialService::authorizeOpenPage(size_t index) {
  // The range check also covers the URL path, where `handleOpenURL` may pass any index up to 9999.
  if (!page_ || index >= options_.accounts[page_->platform].size()) return false;
  return closePage(index);
}

bool StandInSocialService::cancelOpenPage() { return page_ && closePage(std::nullopt); }

bool StandInSocialService::closePage(std::optional<size_t> chosen) {
  if (!page_) return false;
  // `page_` is emptied before `finish` can run, because `post`'s callback may reopen a page for
  // the next platform and `openPage` would refuse while one is still recorded.
  Page page = std::move(*page_);
  page_.reset();
  if (chosen) authorize(page.platform, options_.accounts[page.platform][*chosen]);

  // The answer comes once the page is gone.
  ui::ViewController::dismissWhenPossible(page.controller,
                                          [finish = std::move(page.finish), chosen] { finish(chosen); });
  return true;
}

// --- Configuration ---------------------------------------------------------------------------

void StandInSocialService::setAppKey(const std::string& key) {
  record_.record("setAppKey");
  configuration_.appKey = key;
}

void StandInSocialService::setWeiboRedirectURL(const std::string& url) {
  record_.record("setWeiboRedirectURL", url);
  configuration_.weiboRedirectURL = url;
}

void StandInSocialService::setWechat(const std::string& appId, const std::string& appSecret, const std::string& url) {
  record_.record("setWechat", "appId=" + appId + " url=" + url);
  configuration_.wechatAppId = appId;
  configuration_.wechatAppSecret = appSecret;
  configuration_.wechatURL = url;
  // The WeChat client is given only the app id; the secret stays in `configuration_`.
  WechatClient::shared()->registerApp(appId);
}

void StandInSocialService::setQQ(const std::string& appId, const std::string& appKey, const std::string& url) {
  record_.record("setQQ", "appId=" + appId + " url=" + url);
  configuration_.qqAppId = appId;
  configuration_.qqAppKey = appKey;
  configuration_.qqURL = url;
}

void StandInSocialService::setQQSupportWebView(bool supported) {
  record_.record("setQQSupportWebView", supported ? "true" : "false");
  configuration_.qqSupportWebView = supported;
}

// The platform pages are screens of this app, so coming back to it leaves nothing to settle.
void StandInSocialService::applicationDidBecomeActive() { record_.record("applicationDidBecomeActive"); }

bool StandInSocialService::handleOpenURL(std::string_view text) {
  auto url = fnd::URL::parse(text);
  // Without an open page every URL is declined, including well-formed `kvsocial` ones.
  if (!url || url->scheme() != "kvsocial" || !page_) return false;
  if (url->host() == "cancel") return cancelOpenPage();
  if (url->host() != "authorize") return false;
  size_t index = 0;
  if (url->query()) {
    auto items = fnd::queryItems(*url->query());
    if (!items) return false;
    for (const auto& [name, value] : *items) {
      if (name != "account") continue;
      // At most four digits are allowed, so `stoul` cannot overflow. When "account" appears more
      // than once, the last value wins; "account=1" authorises as the second account.
      if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos) return false;
      index = std::stoul(value);
    }
  }
  return authorizeOpenPage(index);
}

// --- State file ----------------------------------------------------------------------------

void StandInSocialService::load() {
  // An unreadable file is kept for a person to look at; the service starts without grants.
  loadError_ = stateFileOf(stateFile_)
                   .load(
                       [this](const fnd::Value& state) {
                         // `at` and `get` require every key and type shown here, so a state file
                         // missing a field does not load.
                         for (const auto& [platform, a] : state.at("authorizations").items())
                           authorizations_[platform] = Authorization{a.at("uid").get<std::string>(),
                                                                     a.at("token").get<std::string>(),
                                                                     a.at("expiresAt").get<double>()};
                         for (const auto& [platform, list] : state.at("follows").items())
                           follows_[platform] = list.get<std::vector<std::string>>();
                         for (const auto& p : state.at("posts"))
                           posts_.push_back(Post{p.at("platforms").get<std::vector<std::string>>(),
                                                 p.at("content").get<std::string>(),
                                                 p.at("imageFile").get<std::string>(), p.at("link").get<std::string>(),
                                                 p.at("title").get<std::string>(), p.at("time").get<double>()});
                       },
                       [this] {
                         // Empties everything the reader may already have filled, so the service
                         // never starts with only part of a state.
                         authorizations_.clear();
                         follows_.clear();
                         posts_.clear();
                       });
}

void StandInSocialService::save() {
  fnd::Value authorizations = fnd::Value::object();
  for (const auto& [platform, a] : authorizations_)
    authorizations[platform] = {{"uid", a.uid}, {"token", a.token}, {"expiresAt", a.expiresAt}};
  fnd::Value follows = fnd::Value::object();
  for (const auto& [platform, list] : follows_) follows[platform] = list;
  fnd::Value posts = fnd::Value::array();
  for (const Post& p : posts_)
    posts.push_back({{"platforms", p.platforms},
                     {"content", p.content},
                     {"imageFile", p.imageFile},
                     {"link", p.link},
                     {"title", p.title},
                     {"time", p.time}});
  // The state holds tokens: owner-only folder and file.
  fnd::Status written = stateFileOf(stateFile_)
                            .save({{"authorizations", std::move(authorizations)},
                                   {"follows", std::move(follows)},
                                   {"posts", std::move(posts)}});
  // A good write clears the last error, so `saveError` describes only the most recent save.
  if (written) {
    saveError_.reset();
  } else {
    saveError_ = written.error();
  }
}

}  // namespace svc
