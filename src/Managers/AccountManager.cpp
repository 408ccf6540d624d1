#include "Managers/AccountManager.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <vector>

#include "Managers/APNSPushManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "base/AccountSession.h"
#include "base/ScreenRouter.h"
#include "base/TextHelpers.h"
#include "network/KVHTTPRequest.h"
#include "network/KVNetworkConfigManager.h"
#include "network/KVResponse.h"
#include "network/NetworkCacheManager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/singleton.h"
#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/http_client.h"
#include "platform/net/level_db.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/web/web_engine.h"
#include "services/social/social_service.h"

namespace kv {
namespace {

constexpr char kDefaultWechatAPIBase[] = "https://api.weixin.qq.com";

// The sign-in platforms of the service whose tokens a logout checks.
constexpr const char* kSocialLoginPlatforms[] = {svc::kPlatformSina, svc::kPlatformQQ, svc::kPlatformWechatSession};

fnd::Error loginError(long code, std::string message) {
  return fnd::Error{kLoginErrorDomain, code, std::move(message)};
}

// The error of a service response that failed: its own, or one made from its code and message.
fnd::Error serviceError(const svc::SocialResponse& response) {
  if (response.error) return *response.error;
  return loginError(response.code, response.message.value_or("(null)"));
}

// The overlay of a bind that failed before its request (page, profile or union id): the user
// is told, unless the user cancelled the page.
const char* earlyBindFailureOverlay(const fnd::Error& error) {
  return error.code == svc::kSocialCancelled ? nullptr : AccountManager::kBindFailed;
}

// The text form of `object[key]`; "" when missing.
std::string textOf(const fnd::Value& object, const char* key) {
  if (!object.is_object()) return "";
  auto it = object.find(key);
  return it == object.end() ? "" : fnd::queryValueText(*it);
}

// The text form of an "account_action" answer's "code"; "" when there is none.
std::string answerCode(const AnswerObject& object) {
  const fnd::Value* json = object.json();
  return json ? textOf(*json, "code") : "";
}

// A user-record text as a sign-in parameter: none when absent, empty or the text "(null)".
void addSessionText(fnd::Value& parameters, const char* key, const Text& text) {
  if (!text || text->empty() || *text == "(null)") return;
  parameters[key] = *text;
}

// Reads WeChat's user-info answer, which comes as JSON served as "text/plain"; any other content
// type is a failure.
class PlainTextJSONSerializer : public net::ResponseSerializer {
 public:
  net::SerializedResponse serialize(const net::HTTPResponse& response, const fnd::Data& body) const override {
    net::SerializedResponse out;
    if (!net::JSONResponseSerializer::acceptsStatusCode(response.statusCode) ||
        response.mimeType().value_or("") != "text/plain") {
      out.error = fnd::Error{"WechatAPI", -1, "unexpected answer"};
      return out;
    }
    fnd::Value json = fnd::Value::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
      out.error = fnd::Error{"WechatAPI", -1, "answer is not JSON"};
      return out;
    }
    out.object = net::ResponseObject(std::move(json));
    return out;
  }
};

}  // namespace

// --- Parameters ------------------------------------------------------------------------------

const char* AccountPlatformOfType(std::int64_t accountType) {
  switch (accountType) {
    case 0: return svc::kPlatformSina;
    case 1: return svc::kPlatformQQ;
    case 2: return svc::kPlatformWechatSession;
    default: return nullptr;
  }
}

fnd::Value AccountSessionParameters(const UserModel& user) {
  fnd::Value parameters = fnd::Value::object();
  addSessionText(parameters, "didudozed", user.didudozed);
  addSessionText(parameters, "sina_id", user.sina_id);
  addSessionText(parameters, "qq_id", user.qq_id);
  addSessionText(parameters, "wechat_unionid", user.wechat_unionid);
  addSessionText(parameters, "token", user.token);
  return parameters;
}

fnd::Result<fnd::Value> AccountLoginParameters(const fnd::Value& profile, const std::string& platform,
                                               const std::string& deviceToken) {
  fnd::Value p = {{"username", textOf(profile, "screen_name")},
                  {"token", textOf(profile, "access_token")},
                  {"icon", textOf(profile, "profile_image_url")},
                  {"device", "iPhone"},
                  {"device_token", deviceToken},
                  {"offline", "0"}};
  if (platform == svc::kPlatformSina) {
    p["gender"] = integerValue(textOf(profile, "gender")) != 0 ? "m" : "f";
    p["sina_id"] = textOf(profile, "uid");
    p["location"] = textOf(profile, "location");
    p["city"] = textOf(profile, "location");
    p["desc"] = textOf(profile, "description");
  } else if (platform == svc::kPlatformQQ) {
    p["gender"] = textOf(profile, "gender") == "男" ? "m" : "f";
    p["qq_id"] = textOf(profile, "uid");
  } else if (platform == svc::kPlatformWechatSession) {
    p["gender"] = textOf(profile, "sex") == "1" ? "m" : "f";
    p["wechat_openid"] = textOf(profile, "openid");
    p["location"] = textOf(profile, "location");
  } else if (platform == kPlatformPhone) {
    if (!profile.is_object()) return loginError(-1, "登录失败");
    for (const char* key : {"gender", "didudozed", "icon", "username"}) {
      auto it = profile.find(key);
      if (it == profile.end() || it->is_null()) return loginError(-1, "登录失败");
      p[key] = *it;
    }
  }
  return p;
}

fnd::Value AccountManager::setupBindParamsWithPlatform(const std::string& platform, const fnd::Value& parameters) {
  fnd::Value bind = fnd::Value::object();
  if (!parameters.is_object()) return bind;
  for (const char* key : {"username", "icon", "desc", "gender", "location"})
    if (auto it = parameters.find(key); it != parameters.end()) bind[key] = *it;
  auto copy = [&](const char* to, const char* from) {
    if (auto it = parameters.find(from); it != parameters.end()) bind[to] = *it;
  };
  if (platform == svc::kPlatformSina) {
    bind["account_type"] = "0";
    copy("bind_sina_id", "sina_id");
    copy("bind_sina_token", "token");
  } else if (platform == svc::kPlatformQQ) {
    bind["account_type"] = "1";
    copy("bind_qq_id", "qq_id");
    copy("bind_qq_token", "token");
  } else if (platform == svc::kPlatformWechatSession) {
    bind["account_type"] = "2";
    copy("bind_wechat_unionid", "wechat_unionid");
    copy("bind_wechat_openid", "wechat_openid");
    copy("bind_wechat_token", "token");
  }
  return bind;
}

// --- The manager ---------------------------------------------------------------------------------

std::shared_ptr<AccountManager> AccountManager::sharedManager() { return fnd::Singleton<AccountManager>::get(); }

AccountManager::AccountManager() = default;
AccountManager::~AccountManager() = default;

std::shared_ptr<net::LevelDB> AccountManager::levelDB() {
  if (!levelDB_) {
    net::LevelDB::Options options;
    options.ownerOnly = true;          // it holds the user record and the platforms' tokens
    options.setAsideIfCorrupt = true;  // else every launch fails on it again
    // A full or read-only disk has not damaged the account: it is read as it is stored.
    options.readOnlyIfUnwritable = true;
    auto opened = net::LevelDB::open(AccountKeys::storeName, options);
    if (opened) {
      levelDB_ = *opened;
      if (levelDB_->setAside()) storeSetAside_ = true;
    } else {
      std::fprintf(stderr, "AccountManager: %s\n", opened.error().message.c_str());
    }
  }
  return levelDB_;
}

std::shared_ptr<KVHTTPRequest> AccountManager::request() {
  if (!request_) request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{"user_data", &UserModel::classInfo()}});
  return request_;
}

std::shared_ptr<UserModel> AccountManager::storedUser() {
  auto store = levelDB();
  if (!store) return nullptr;
  auto archive = store->get(AccountKeys::OAuthUserModel);
  if (!archive) return nullptr;
  auto model = unarchiveValue(*archive);
  return model ? std::dynamic_pointer_cast<UserModel>(*model) : nullptr;
}

void AccountManager::finishLogin(bool success, const std::optional<fnd::Error>& error) {
  Completion handler = std::move(loginCompletionBlock_);
  loginCompletionBlock_ = nullptr;
  if (handler) handler(success, error);
}

void AccountManager::finishLogout(bool success, const std::optional<fnd::Error>& error) {
  Completion handler = std::move(logoutCompletionBlock_);
  logoutCompletionBlock_ = nullptr;
  if (handler) handler(success, error);
}

// --- The login gate ------------------------------------------------------------------------------

bool AccountManager::checkForLoginWithSheet() {
  auto manager = sharedManager();
  if (manager->isAlreadyLogged()) return true;
  manager->presentLoginCard();
  return false;
}

void AccountManager::showLoginPopView() {
  if (!isAlreadyLogged_) presentLoginCard();
}

void AccountManager::presentLoginCard() {
  if (auto router = ScreenRouter::shared()) router->showLoginCard();
}

// --- Quiet re-login ------------------------------------------------------------------------------

void AccountManager::autoLogin() {
  isAccountBinding_ = false;
  auto defaults = fnd::UserDefaults::standard();
  auto service = svc::SocialService::shared();
  std::optional<std::string> platform;
  bool restoreUser = false;

  // Preferences that could not be read forgot the session's platform: a user still in the store
  // is a session nobody can continue.
  const auto prefsError = defaults->lastError();
  if (prefsError && prefsError->code == fnd::UserDefaults::corruptFile) {
    auto store = levelDB();
    if (storeSetAside_ || (store && store->has(AccountKeys::OAuthUserModel))) return endUnreadableSession();
  }

  if (defaults->boolForKey(UDKeyNameShowAppIntroGame)) {
    platform = defaults->stringForKey(AccountKeys::OAuthPlatform);
    if (!platform) return;  // nobody was signed in
    if (!defaults->boolForKey(AccountKeys::currentLoginStatus) && !service->isAuthorizedWithValidToken(*platform))
      return;
    restoreUser = true;
  } else {
    platform = defaults->stringForKey(AccountKeys::LoginOAuthPlatform);
    if (!platform) platform = defaults->stringForKey(AccountKeys::OAuthPlatform);
    if (!platform || !service->isAuthorizedWithValidToken(*platform)) return;
  }

  isAutoLogin_ = true;
  loginCompletionBlock_ = nullptr;  // a login started without a handler runs none
  // Signed in only with an identity to send: every request of a signed-in run carries the
  // sign-in parameters from the first one on. A stored session without a readable user that
  // has them is ended rather than left half signed in. Before the intro is finished no user is
  // restored: the session begins only when the refresh commits.
  if (restoreUser) {
    auto user = storedUser();
    fnd::Value parameters = user ? AccountSessionParameters(*user) : fnd::Value::object();
    if (parameters.empty() && !levelDB_) {
      // The store did not open, and nothing says it is damaged (a damaged one is set aside and
      // made anew): the session stays for a launch that can read it. Meanwhile only the
      // platform's valid grant signs the user in, and its failure changes nothing.
      if (!service->isAuthorizedWithValidToken(*platform)) {
        isAutoLogin_ = false;
        return;
      }
      requestSnsInfoWithPlatformName(*platform);
      return;
    }
    if (parameters.empty()) {
      // The platform's grant can still tell who it is: the refresh signs the user in again, and
      // only its failure ends the session.
      if (!service->isAuthorizedWithValidToken(*platform)) {
        isAutoLogin_ = false;
        return endUnreadableSession();
      }
      std::weak_ptr<AccountManager> weak = weak_from_this();
      loginCompletionBlock_ = [weak](bool success, const std::optional<fnd::Error>&) {
        if (auto self = weak.lock(); self && !success) self->endUnreadableSession();
      };
      requestSnsInfoWithPlatformName(*platform);
      return;
    }
    userModel_ = user;
    userData_ = std::move(parameters);
    isAlreadyLogged_ = true;
  }
  // The profile refreshes the user; when it fails a restored session simply stays.
  requestSnsInfoWithPlatformName(*platform);
}

void AccountManager::endUnreadableSession() {
  std::fprintf(stderr, "AccountManager: the stored session cannot be read; it is ended\n");
  const bool signedIn = isAlreadyLogged_;
  isAlreadyLogged_ = false;
  userModel_ = nullptr;
  userData_.reset();
  KVHTTPRequest::forgetUnsettledWrites();
  if (signedIn) AccountSession::end();
  auto defaults = fnd::UserDefaults::standard();
  defaults->removeObjectForKey(AccountKeys::OAuthPlatform);
  defaults->setBool(AccountKeys::currentLoginStatus, false);
  defaults->synchronize();
  if (auto store = levelDB()) {
    if (fnd::Status removed = store->removeAll(); !removed)
      std::fprintf(stderr, "AccountManager: the stored account was not removed: %s\n", removed.error().message.c_str());
  }
  if (fnd::Status dropped = NetworkCacheManager::sharedManager()->removeAllAnswers(); !dropped)
    std::fprintf(stderr, "AccountManager: the cached answers were not removed: %s\n", dropped.error().message.c_str());
  // After launch has put the window on screen.
  fnd::RunLoop::main().post(
      [] { std::make_shared<ui::AlertView>("提示", AccountManager::kSessionLostMessage, "确定")->show(); });
}

// --- Social login --------------------------------------------------------------------------------

void AccountManager::loginOAuthWithPlatform(const std::string& platform,
                                            const std::shared_ptr<ui::ViewController>& viewController,
                                            Completion completion) {
  loginOAuthWithPlatform(platform, viewController, nullptr, std::move(completion));
}

void AccountManager::loginOAuthWithPlatform(const std::string& platform,
                                            const std::shared_ptr<ui::ViewController>& viewController,
                                            std::function<void()> startRequestSnsInfoBlock, Completion completion) {
  loginCompletionBlock_ = std::move(completion);
  isAutoLogin_ = false;
  isAccountBinding_ = false;
  auto service = svc::SocialService::shared();
  if (service->isAuthorized(platform)) {
    requestSnsInfoWithPlatformName(platform);
    return;
  }
  std::weak_ptr<AccountManager> weak = weak_from_this();
  service->login(platform, viewController,
                 [weak, platform, start = std::move(startRequestSnsInfoBlock)](const svc::SocialResponse& response) {
                   auto self = weak.lock();
                   if (!self) return;
                   if (!response.succeeded()) {
                     self->finishLogin(false, serviceError(response));
                     return;
                   }
                   if (start) start();
                   self->requestSnsInfoWithPlatformName(platform);
                 });
}

void AccountManager::requestSnsInfoWithPlatformName(const std::string& platform) {
  std::weak_ptr<AccountManager> weak = weak_from_this();
  svc::SocialService::shared()->requestProfile(platform, [weak, platform](const svc::SocialResponse& response) {
    auto self = weak.lock();
    if (!self) return;
    if (response.succeeded()) {
      self->sendUserInfoWithDictionary(response.data, platform, true);
    } else {
      self->failLoginOrBind(serviceError(response));
    }
  });
}

void AccountManager::sendUserInfoWithDictionary(const fnd::Value& dictionary, const std::string& platform,
                                                bool isLoginRequest) {
  if (!isLoginRequest) {
    fnd::Value parameters = userData_.value_or(fnd::Value::object());
    parameters["accountAction"] = "logout";
    requestUserDataWithParameters(parameters, platform, false);
    return;
  }
  const std::string deviceToken = APNSPushManager::sharedManager()->deviceToken();
  auto parameters = AccountLoginParameters(dictionary, platform, deviceToken);
  if (!parameters) {
    failLoginOrBind(parameters.error());
    return;
  }
  if (platform == svc::kPlatformWechatSession) {
    requestWechatUnionId(dictionary, std::move(*parameters));
    return;
  }
  routeLoginParameters(*parameters, platform);
}

void AccountManager::routeLoginParameters(const fnd::Value& parameters, const std::string& platform) {
  if (isAccountBinding_) sendAccountBindRequestWithPlatform(platform, parameters);
  else requestUserDataWithParameters(parameters, platform, true);
}

void AccountManager::failLoginOrBind(const fnd::Error& error) {
  if (isAccountBinding_) finishBind(earlyBindFailureOverlay(error), false, error);
  else finishLogin(false, error);
}

void AccountManager::loginWithPhoneAnswer(const fnd::Value& answer, Completion completion) {
  loginCompletionBlock_ = std::move(completion);
  isAutoLogin_ = false;
  isAccountBinding_ = false;
  sendUserInfoWithDictionary(answer, kPlatformPhone, true);
}

void AccountManager::requestWechatUnionId(const fnd::Value& profile, fnd::Value parameters) {
  const std::string accessToken = textOf(profile, "access_token");
  const std::string openId = textOf(profile, "openid");
  if (!profile.contains("access_token") || !profile.contains("openid")) {
    failLoginOrBind(loginError(-1, kWechatUnionIdFailure));
    return;
  }
  if (!wechatClient_) {
    auto base = fnd::URL::parse(fnd::Settings::shared().text("wechat.apiBase", kDefaultWechatAPIBase));
    wechatClient_ = std::make_shared<net::HTTPClient>(base ? std::optional<fnd::URL>(*base) : std::nullopt);
    wechatClient_->setResponseSerializer(std::make_shared<PlainTextJSONSerializer>());
  }
  std::weak_ptr<AccountManager> weak = weak_from_this();
  wechatClient_->GET("/sns/userinfo", {{"access_token", accessToken}, {"openid", openId}},
                     [weak, parameters = std::move(parameters)](const net::DataTaskResult& result) mutable {
                       auto self = weak.lock();
                       if (!self) return;
                       const fnd::Value* json = result.error ? nullptr : result.object.json();
                       if (!json || !json->is_object() || !json->contains("unionid") || json->at("unionid").is_null()) {
                         self->failLoginOrBind(loginError(-1, kWechatUnionIdFailure));
                         return;
                       }
                       parameters["wechat_unionid"] = fnd::queryValueText(json->at("unionid"));
                       self->routeLoginParameters(parameters, svc::kPlatformWechatSession);
                     });
}

// --- The "user_data" commit ----------------------------------------------------------------------

void AccountManager::requestUserDataWithParameters(const fnd::Value& parameters, const std::string& platform,
                                                   bool isLoginRequest) {
  std::weak_ptr<AccountManager> weak = weak_from_this();
  request()->postRequest(
      "user_data", parameters,
      [weak, parameters, platform, isLoginRequest](const AnswerObject& object) {
        auto self = weak.lock();
        if (!self) return;
        auto envelope = object.as<KVResponse>();
        const bool status = envelope && envelope->status;
        auto user = envelope ? envelope->data.as<UserModel>() : nullptr;
        if (isLoginRequest && status && user) {
          self->commitLogin(parameters, platform, std::move(user));
          return;
        }
        if (!isLoginRequest && status) {
          self->commitLogout(std::nullopt);
          return;
        }
        // A refusal; for a login, also a "success" without the user it signs in, which would
        // leave a session nobody owns.
        std::string message = envelope && envelope->message ? *envelope->message : "status = false";
        if (isLoginRequest) self->finishLogin(false, loginError(-1, message));
        else self->commitLogout(loginError(-1, message));
      },
      [weak, isLoginRequest](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self) return;
        if (isLoginRequest) self->finishLogin(false, error);
        else self->commitLogout(error);
      });
}

void AccountManager::commitLogin(const fnd::Value& parameters, const std::string& platform,
                                 std::shared_ptr<UserModel> user) {
  auto sent = [&](const char* key) -> Text {
    auto it = parameters.find(key);
    if (it == parameters.end() || it->is_null()) return std::nullopt;
    return fnd::queryValueText(*it);
  };
  // The quiet re-login's refresh of a session restored at launch is no news.
  const bool sameAccount = isAlreadyLogged_ && userModel_ && userModel_->didudozed && user->didudozed &&
                           *userModel_->didudozed == *user->didudozed;
  // Another account over a signed-in one: nothing of the first may stay for the second.
  if (isAlreadyLogged_ && !sameAccount) {
    isAlreadyLogged_ = false;
    AccountSession::end();
  }
  isAlreadyLogged_ = true;
  user->token = sent("token");
  if (platform == svc::kPlatformWechatSession) user->wechat_unionid = sent("wechat_unionid");
  userModel_ = user;
  userData_ = AccountSessionParameters(*user);

  auto defaults = fnd::UserDefaults::standard();
  defaults->setObject(AccountKeys::OAuthPlatform, platform);

  if (auto store = levelDB()) {
    net::LevelDB::WriteBatch batch;
    batch.put(AccountKeys::OAuthUserModel, archiveValue(*user));
    batch.put(platform, setupBindParamsWithPlatform(platform, parameters));
    if (fnd::Status written = store->write(batch); !written)
      std::fprintf(stderr, "AccountManager: the account was not stored: %s\n", written.error().message.c_str());
  }

  defaults->removeObjectForKey(AccountKeys::LoginOAuthPlatform);
  defaults->setBool(AccountKeys::currentLoginStatus, true);
  defaults->synchronize();

  finishLogin(true, std::nullopt);
  if (!isAutoLogin_) fnd::NotificationCenter::defaultCenter()->post(notificationLoginSuccess);
  if (!sameAccount) fnd::NotificationCenter::defaultCenter()->post(notificationAccountSignedIn);
  requestBindAccountsData();
}

// --- Logout --------------------------------------------------------------------------------------

fnd::Value AccountManager::signInParameters() const {
  if (isAlreadyLogged_ && userData_ && userData_->is_object()) return *userData_;
  return fnd::Value::object();
}

void AccountManager::logoutWithCompletion(Completion completion) {
  logoutCompletionBlock_ = std::move(completion);
  isAccountBinding_ = false;
  logoutServiceError_.reset();
  // The session ends now whatever the answers: its unread-message news goes with it.
  GlobalManager::sharedManager()->clearNewMessageNotices();
  const std::string platform = fnd::UserDefaults::standard()->stringForKey(AccountKeys::OAuthPlatform).value_or("");
  auto service = svc::SocialService::shared();

  bool socialTokenValid = false;
  for (const char* p : kSocialLoginPlatforms)
    socialTokenValid = socialTokenValid || service->isAuthorizedWithValidToken(p);
  // Every grant goes, not only the session's platform: a grant kept for a bound platform would
  // let the next person's login there through without its page, as this account. The grants
  // the service holds came from this session (its login, binds, shares), expired ones too (they
  // still name this account and hold its token), and a bound platform is the account's even
  // when the grant was not seen here. A session platform the service does not know (the phone
  // account's) has no grant there to revoke.
  std::vector<std::string> platforms;
  if (svc::isKnownPlatform(platform)) platforms.push_back(platform);
  for (const char* p : kSocialLoginPlatforms)
    if (p != platform && (service->isAuthorized(p) || hasBindedWithPlatform(p))) platforms.emplace_back(p);
  const std::string requestPlatform = socialTokenValid ? platform : std::string(kPlatformPhone);
  if (platforms.empty()) {
    sendUserInfoWithDictionary(fnd::Value(), requestPlatform, false);
    return;
  }
  // The server is told in any case, once all have answered: a platform that keeps its grant
  // must not keep the session.
  auto waiting = std::make_shared<size_t>(platforms.size());
  std::weak_ptr<AccountManager> weak = weak_from_this();
  for (const std::string& each : platforms) {
    service->revokeAuthorization(each, [weak, requestPlatform, waiting](const svc::SocialResponse& response) {
      auto self = weak.lock();
      if (!self) return;
      if (!response.succeeded() && !self->logoutServiceError_) self->logoutServiceError_ = serviceError(response);
      if (--*waiting == 0) self->sendUserInfoWithDictionary(fnd::Value(), requestPlatform, false);
    });
  }
}

void AccountManager::commitLogout(const std::optional<fnd::Error>& serverError) {
  isAlreadyLogged_ = false;
  userModel_ = nullptr;
  userData_.reset();
  bindAccounts_.clear();
  // A write of this session whose outcome is unknown is never checked for the next account.
  KVHTTPRequest::forgetUnsettledWrites();
  // What the screens hold of the account goes now, not when a reload answers: the server may be
  // out of reach.
  AccountSession::end();

  auto defaults = fnd::UserDefaults::standard();
  defaults->removeObjectForKey(AccountKeys::OAuthPlatform);
  // Nothing of the session stays on disk. The store holds only the session's records (the user,
  // and the bind parameters with the platforms' ids and tokens), and a plain removal would
  // leave their bytes in its files. The answer cache holds what the server answered the signer,
  // under digests of addresses that cannot be told from anybody else's.
  if (auto store = levelDB()) {
    if (fnd::Status removed = store->removeAll(); !removed)
      std::fprintf(stderr, "AccountManager: the stored account was not removed: %s\n", removed.error().message.c_str());
  }
  if (auto store = levelDB()) {
    // A damaged store set aside earlier holds the session's records too.
    std::error_code ignored;
    std::filesystem::remove_all(net::LevelDB::corruptPathOf(store->path()), ignored);
  }
  if (fnd::Status dropped = NetworkCacheManager::sharedManager()->removeAllAnswers(); !dropped)
    std::fprintf(stderr, "AccountManager: the cached answers were not removed: %s\n", dropped.error().message.c_str());
  defaults->setBool(AccountKeys::currentLoginStatus, false);
  defaults->synchronize();
  // The phone login's pages leave the session's token in the web views' cache (its last address
  // carries it) and may leave cookies: the site's own web data goes with the session.
  removeSiteWebData();

  std::optional<fnd::Error> error = logoutServiceError_ ? logoutServiceError_ : serverError;
  logoutServiceError_.reset();
  finishLogout(!error, error);
  fnd::NotificationCenter::defaultCenter()->post(notificationLogoutSuccess);
}

void AccountManager::removeSiteWebData() {
  auto config = KVNetworkConfigManager::sharedManager();
  std::set<std::string> hosts;
  for (const std::string& site : {config->productionURLString(), config->baseURLString()})
    if (auto url = fnd::URL::parse(site); url && !url->host().empty()) hosts.insert(url->host());
  for (const std::string& host : hosts)
    ui::removeWebsiteData(host, [](const fnd::Status& removed) {
      if (!removed)
        std::fprintf(stderr, "AccountManager: the site's web data was not removed: %s\n",
                     removed.error().message.c_str());
    });
}

// --- Bound accounts ------------------------------------------------------------------------------

void AccountManager::requestBindAccountsData() {
  if (!isAlreadyLogged_) return;
  if (!bindInfoRequest_)
    bindInfoRequest_ = std::make_shared<KVHTTPRequest>(
        ModelClassTable{{"account_status", &AccountBindModel::classInfo()}});
  std::weak_ptr<AccountManager> weak = weak_from_this();
  bindInfoRequest_->getRequest<AccountBindModel>(
      "account_status", userData_.value_or(fnd::Value::object()),
      [weak](const std::shared_ptr<AccountBindModel>& answer) {
        if (auto self = weak.lock()) self->updateBindAccounts(answer->accounts);
      },
      nullptr);
}

void AccountManager::updateBindAccounts(const ModelList<AccountModel>& accounts) {
  for (const auto& account : accounts) {
    if (!account) continue;
    if (const char* platform = AccountPlatformOfType(account->account_type)) bindAccounts_[platform] = account;
  }
}

bool AccountManager::hasBindedWithPlatform(const std::string& platform) const {
  auto it = bindAccounts_.find(platform);
  return it != bindAccounts_.end() && it->second && it->second->has_binded;
}

void AccountManager::finishBind(const char* overlay, bool success, const std::optional<fnd::Error>& error) {
  if (overlay) GlobalManager::sharedManager()->showHUDWithText(overlay, kOverlayDuration);
  // A copy: the handler may set another while it runs.
  if (Completion handler = accountBindCompletionBlock_) handler(success, error);
}

void AccountManager::finishUnbind(const char* overlay, bool success, const std::optional<fnd::Error>& error) {
  if (overlay) GlobalManager::sharedManager()->showHUDWithText(overlay, kOverlayDuration);
  if (Completion handler = accountUnbindCompletionBlock_) handler(success, error);
}

std::optional<fnd::Value> AccountManager::storedBindParameters(const std::string& platform) {
  auto store = levelDB();
  auto stored = store ? store->get(platform) : std::nullopt;
  if (!stored || !stored->is_object()) return std::nullopt;
  return stored;
}

std::shared_ptr<KVHTTPRequest> AccountManager::accountActionRequest() {
  // Without a table: the answer arrives as the dictionary the server sent.
  if (!accountActionRequest_) accountActionRequest_ = std::make_shared<KVHTTPRequest>();
  return accountActionRequest_;
}

void AccountManager::accountBindWithPlatform(const std::string& platform,
                                             const std::shared_ptr<ui::ViewController>& viewController) {
  isAccountBinding_ = true;
  auto service = svc::SocialService::shared();
  if (service->isAuthorized(platform)) {
    requestSnsInfoWithPlatformName(platform);
    return;
  }
  std::weak_ptr<AccountManager> weak = weak_from_this();
  service->login(platform, viewController, [weak, platform](const svc::SocialResponse& response) {
    auto self = weak.lock();
    if (!self) return;
    if (response.succeeded()) self->requestSnsInfoWithPlatformName(platform);
    else self->finishBind(earlyBindFailureOverlay(serviceError(response)), false, serviceError(response));
  });
}

void AccountManager::sendAccountBindRequestWithPlatform(const std::string& platform, const fnd::Value& parameters) {
  const fnd::Value bind = setupBindParamsWithPlatform(platform, parameters);
  fnd::Value sent = userData_.value_or(fnd::Value::object());
  sent["type"] = "1";
  sent.update(bind);
  std::weak_ptr<AccountManager> weak = weak_from_this();
  accountActionRequest()->postRequest(
      "account_action", sent,
      [weak, platform, bind](const AnswerObject& object) {
        auto self = weak.lock();
        if (!self) return;
        if (answerCode(object) == "030") {
          if (auto store = self->levelDB()) {
            if (fnd::Status stored = store->put(platform, bind); !stored)
              std::fprintf(stderr, "AccountManager: the bind was not stored: %s\n", stored.error().message.c_str());
          }
          self->finishBind(kBindSucceeded, true, std::nullopt);
          self->requestBindAccountsData();
          return;
        }
        self->finishBind(kBindTakenElsewhere, false, std::nullopt);
        // The grant was for an account this one cannot have.
        svc::SocialService::shared()->revokeAuthorization(platform, nullptr);
      },
      [weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self) return;
        self->finishBind(kBindFailed, false, error);
      });
}

void AccountManager::unbindAccountWithPlatform(const std::string& platform) {
  // Only the stored bind parameters name the account to the server: without them the unbind
  // cannot be sent, so it fails before the platform's grant is given up.
  std::weak_ptr<AccountManager> weak = weak_from_this();
  if (!storedBindParameters(platform)) {
    // The failure comes later, as every other result: callers set their handler after this call.
    fnd::RunLoop::main().post([weak, platform] {
      if (auto self = weak.lock()) self->sendUnbindAccountRequestWithPlatform(platform);
    });
    return;
  }
  svc::SocialService::shared()->revokeAuthorization(platform, [weak, platform](const svc::SocialResponse& response) {
    auto self = weak.lock();
    if (!self) return;
    if (!response.succeeded()) {
      self->finishUnbind(kUnbindRevocationFailed, false, std::nullopt);
      return;
    }
    self->sendUnbindAccountRequestWithPlatform(platform);
  });
}

void AccountManager::sendUnbindAccountRequestWithPlatform(const std::string& platform) {
  auto bind = storedBindParameters(platform);
  if (!bind) {
    finishUnbind(kUnbindFailed, false, std::nullopt);
    return;
  }
  fnd::Value sent = userData_.value_or(fnd::Value::object());
  sent["type"] = "0";
  sent.update(*bind);
  std::weak_ptr<AccountManager> weak = weak_from_this();
  accountActionRequest()->postRequest(
      "account_action", sent,
      [weak](const AnswerObject& object) {
        auto self = weak.lock();
        if (!self) return;
        const std::string code = answerCode(object);
        if (code == "032") {
          self->finishUnbind(kUnbindSucceeded, true, std::nullopt);
          self->requestBindAccountsData();
          return;
        }
        self->finishUnbind(code == "033" ? kUnbindMainAccount : kUnbindFailed, false, std::nullopt);
      },
      [weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self) return;
        self->finishUnbind(kUnbindFailed, false, error);
      });
}

void AccountManager::setupNextLoginPlatform(const std::string& platform) {
  auto defaults = fnd::UserDefaults::standard();
  defaults->setObject(AccountKeys::OAuthPlatform, platform);
  defaults->synchronize();
}

}  // namespace kv
