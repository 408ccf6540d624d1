#pragma once
// The signed-in account: whether somebody is signed in, who, and which sign-in parameters go
// with every request to the product's server; the account store ("userInfo") and the session
// keys in the user defaults; the quiet re-login at launch; the social login through the login
// and sharing service and the "user_data" commit of a login or logout; the login gate in front
// of member actions.
//
// Main thread only: every entry point is called there and every answer arrives there.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "models/CoreModels.h"
#include "models/RecordModels.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace net {
class HTTPClient;
class LevelDB;
}  // namespace net
namespace ui {
class ViewController;
}

namespace kv {

class KVHTTPRequest;

// The domain of login, bind and logout errors handed to the handlers.
inline constexpr char kLoginErrorDomain[] = "LoginErrorDomain";

// The description of the LoginErrorDomain / -1 error of a WeChat login or bind whose union id
// was not obtained.
inline constexpr char kWechatUnionIdFailure[] = "获取微信unionid失败";

// The platform name of the phone-number account (the social ones are the service's names).
inline constexpr char kPlatformPhone[] = "Phone";

// Where the session lives: keys of the standard user defaults, and the account store.
namespace AccountKeys {
// Text: the platform of the current session.
inline constexpr char OAuthPlatform[] = "OAuthPlatform";
// BOOL: YES after a login, NO after a logout.
inline constexpr char currentLoginStatus[] = "currentLoginStatus";
// Text: the platform the quiet re-login prefers while the intro is not finished (written by the
// intro's login page, removed by every login).
inline constexpr char LoginOAuthPlatform[] = "LoginOAuthPlatform";
// The leveldb database of the account in the library folder, and its user-record key. The
// other keys of the store are platform names, holding that platform's bind parameters. All of
// it belongs to the session: a logout empties it.
inline constexpr char storeName[] = "userInfo";
inline constexpr char OAuthUserModel[] = "OAuthUserModel";
}  // namespace AccountKeys

// The platform name of an account type of "account_status" (0 "sina", 1 "qq", 2 "wxsession");
// null for any other type.
const char* AccountPlatformOfType(std::int64_t accountType);

// The sign-in parameters of `user`: "didudozed", "sina_id", "qq_id", "wechat_unionid" and
// "token", each present only when the user has it as a text that is neither empty nor "(null)"
// (an absent value is never sent as the text "(null)"). An object of texts, no other key.
fnd::Value AccountSessionParameters(const UserModel& user);

// The "user_data" login parameters made from a platform profile (or the phone page's answer):
// "username", "token", "icon" from "screen_name", "access_token", "profile_image_url"; "device"
// "iPhone", "device_token" `deviceToken`, "offline" "0"; then per platform "sina": "gender"
// ("m" when "gender" reads as a non-zero integer, else "f"), "sina_id", "location", "city",
// "desc"; "qq": "gender" ("m" for "男"), "qq_id"; "wxsession": "gender" ("m" when "sex" is 1),
// "wechat_openid", "location"; "Phone": "gender", "didudozed", "icon", "username" as the answer
// gives them. Texts are the sources' text forms, "" for a missing source. Fails for a phone
// answer that is not an object or lacks one of its four keys.
fnd::Result<fnd::Value> AccountLoginParameters(const fnd::Value& profile, const std::string& platform,
                                               const std::string& deviceToken);

class AccountManager : public std::enable_shared_from_this<AccountManager> {
 public:
  // A login or logout handler: success, and the error of a failure.
  using Completion = std::function<void(bool success, const std::optional<fnd::Error>& error)>;

  // The one manager of the current environment, made on first use.
  static std::shared_ptr<AccountManager> sharedManager();

  AccountManager();
  ~AccountManager();
  AccountManager(const AccountManager&) = delete;
  AccountManager& operator=(const AccountManager&) = delete;

  // --- The session ---

  // YES while a session is active.
  bool isAlreadyLogged() const { return isAlreadyLogged_; }
  void setIsAlreadyLogged(bool logged) { isAlreadyLogged_ = logged; }
  // The signed-in user; null when nobody is signed in.
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  void setUserModel(std::shared_ptr<UserModel> user) { userModel_ = std::move(user); }
  // The sign-in parameters of the signed-in user (AccountSessionParameters); none when nobody
  // is signed in. Callers copy the entries into their own request parameters.
  const std::optional<fnd::Value>& userData() const { return userData_; }
  // A copy of userData to merge into a request's parameters while a session is active; an empty
  // object otherwise (also once the logout has begun, so nothing goes out signed in after it).
  fnd::Value signInParameters() const;
  // YES when the login in progress, or the last one, was the quiet re-login at launch.
  bool isAutoLogin() const { return isAutoLogin_; }
  // YES while a bind attempt is in progress; every login, quiet re-login and logout ends it.
  bool isAccountBinding() const { return isAccountBinding_; }
  // The bound social accounts of the signed-in account by platform name, from the last
  // "account_status" answer; entries are replaced, and all go when the session ends.
  const std::map<std::string, std::shared_ptr<AccountModel>>& bindAccounts() const { return bindAccounts_; }

  // --- The login gate ---

  // YES when somebody is signed in; otherwise shows a new login card and answers NO (the caller
  // drops its action).
  static bool checkForLoginWithSheet();
  // Shows a new login card unless somebody is signed in.
  void showLoginPopView();

  // --- Session life ---

  // The quiet re-login, once at launch: restores the stored session (intro finished) or
  // re-logs in with a platform whose authorisation is still valid, then refreshes the user
  // through the platform profile. A restored session is signed in at once with the stored
  // user's sign-in parameters; without a stored user that has them (and always before the
  // intro is finished) nobody is signed in until the refresh commits, and a failed refresh
  // leaves the run signed out. Reports to nobody and posts only `notificationAccountSignedIn`,
  // when the refresh signs in somebody the launch did not restore.
  // A store the disk will not write (no space left, no write access) is not damaged: its
  // session is restored from it read-only, and when it cannot be opened at all nothing is
  // changed or said (the platform's valid grant may sign the user in for this run).
  // A stored session whose identity cannot be read (the account store damaged and made anew,
  // or the user record unreadable or gone, unless the platform's valid grant signs the user in
  // again through the refresh; or the preferences damaged while the store still holds a user)
  // is ended instead: nobody signed in, "OAuthPlatform" removed,
  // "currentLoginStatus" NO, the store and the answer cache emptied, and the alert
  // kSessionLostMessage shown on the next turn of the run loop.
  void autoLogin();

  // Ends the session: at once the poll's banner and the messages tab's badge go; every grant is
  // revoked (the session's platform when the service knows it, every platform the service holds
  // a grant for, expired or not, or the account has bound), then it sends the logout request
  // (the sign-in parameters plus "accountAction" "logout"); with nothing to revoke it is sent at
  // once. Whatever the service and the server answer, the session ends here: the user, the
  // parameters, the bound accounts, "OAuthPlatform", the account store (user record and bind
  // parameters) and the answer cache are gone, none of their bytes left in the files, the
  // account's session ends (AccountSession::end: what the screens hold of it goes before anyone
  // hears of the logout), "currentLoginStatus" is NO and `notificationLogoutSuccess` is posted
  // after the completion, so a failed call never leaves a half-ended session that the next
  // launch would restore, nor its token and ids on disk. `completion` (when given; none clears
  // an earlier one) runs once at the end: YES when both the service and the server confirmed,
  // else NO with the first error (the service's, or a LoginErrorDomain one for the server's
  // refusal, or the transport error).
  void logoutWithCompletion(Completion completion);

  // --- Logging in ---

  // A social login over `viewController`: the platform's page unless the service already holds
  // an authorisation, then its profile, then the "user_data" commit. `completion` replaces the
  // stored login handler (none clears it); it runs once at the end. `startRequestSnsInfoBlock`
  // runs when the platform's page succeeded and the profile request starts.
  void loginOAuthWithPlatform(const std::string& platform, const std::shared_ptr<ui::ViewController>& viewController,
                              Completion completion);
  void loginOAuthWithPlatform(const std::string& platform, const std::shared_ptr<ui::ViewController>& viewController,
                              std::function<void()> startRequestSnsInfoBlock, Completion completion);
  // The profile request of `platform`; its data goes on to `sendUserInfoWithDictionary` as a
  // login. A failure goes to the bind handler while a bind is in progress, else to the login
  // handler.
  void requestSnsInfoWithPlatformName(const std::string& platform);
  // With `isLoginRequest` YES: builds the login parameters from `dictionary` (a profile, or the
  // phone page's answer for "Phone"), with the push manager's device token ("" while the phone
  // has given none), and sends them; a WeChat login first fetches the union id. While a bind is
  // in progress they go to the bind request instead of "user_data", and failures to the bind
  // handler.
  // With NO: sends the logout request for `platform` (the dictionary is not read).
  void sendUserInfoWithDictionary(const fnd::Value& dictionary, const std::string& platform, bool isLoginRequest);
  // The phone-login page's way in: `answer` is the page's login answer ("gender", "didudozed",
  // "icon", "username" and the session's "access_token"). Ends any bind in progress and any
  // quiet re-login, makes `completion` the login handler (none clears it) and logs in on the
  // platform "Phone", so the handler hears YES only once the session is committed, and NO for
  // an answer without those keys, a refusal or a transport failure.
  void loginWithPhoneAnswer(const fnd::Value& answer, Completion completion);
  // POSTs "user_data" with `parameters` and commits the answer as a login or a logout (see
  // logoutWithCompletion for the latter). A login answer with status true and a user record
  // signs the user in (ending the session of another account signed in before it, see
  // AccountSession): the user (with the sent "token", and for WeChat the sent
  // "wechat_unionid"), its sign-in parameters, "OAuthPlatform" = `platform`, the stored user
  // and bind parameters, "LoginOAuthPlatform" removed, "currentLoginStatus" YES; then the login
  // handler gets YES, `notificationLoginSuccess` is posted (not for the quiet re-login),
  // `notificationAccountSignedIn` too unless the same account was signed in already, and the
  // bound accounts are refreshed. Status false (or no user record) and transport failures
  // change nothing and reach the login handler with NO and a LoginErrorDomain / -1 error (the
  // answer's message, or "status = false") or the transport error.
  void requestUserDataWithParameters(const fnd::Value& parameters, const std::string& platform, bool isLoginRequest);

  // --- Bound accounts ---

  // The texts of the window overlays (2.0 s) that tell how a bind or unbind ended.
  static constexpr const char kBindSucceeded[] = "账号绑定成功";
  static constexpr const char kBindTakenElsewhere[] = "绑定失败，已经绑定了其他Kavelin账号";
  static constexpr const char kBindFailed[] = "绑定失败，请稍后再试";
  static constexpr const char kUnbindSucceeded[] = "账号解除绑定成功";
  static constexpr const char kUnbindRevocationFailed[] = "解绑失败，取消授权失败";
  static constexpr const char kUnbindMainAccount[] = "解绑失败，不能解绑主账号";
  static constexpr const char kUnbindFailed[] = "解绑失败，请稍后再试";
  static constexpr double kOverlayDuration = 2.0;
  // The alert "提示" of a launch that found the stored session unreadable (the account store or
  // the preferences damaged): the session is ended and the user asked to sign in again.
  static constexpr const char kSessionLostMessage[] = "登录信息已损坏，请重新登录";

  // Whether the account of `platform` is bound, by the last "account_status" answer; NO for an
  // empty name, before any answer, and for a platform the answer did not list.
  bool hasBindedWithPlatform(const std::string& platform) const;
  // Binds `platform`'s account to the signed-in one: its page over `viewController` unless the
  // service already holds an authorisation, then its profile (WeChat: and the union id), then
  // the bind request. Failures of the page, the profile or the union id show the overlay
  // kBindFailed (not when the user cancelled the page) and reach the bind handler.
  // From here until the next login, quiet re-login or logout `isAccountBinding` is YES.
  void accountBindWithPlatform(const std::string& platform, const std::shared_ptr<ui::ViewController>& viewController);
  // The handlers of the bind and unbind results; each is kept until replaced.
  const Completion& accountBindCompletionBlock() const { return accountBindCompletionBlock_; }
  void setAccountBindCompletionBlock(Completion completion) { accountBindCompletionBlock_ = std::move(completion); }
  const Completion& accountUnbindCompletionBlock() const { return accountUnbindCompletionBlock_; }
  void setAccountUnbindCompletionBlock(Completion completion) { accountUnbindCompletionBlock_ = std::move(completion); }
  // POSTs "account_action" "type" "1" with the sign-in parameters and the bind parameters of
  // `parameters` (a login's). "030": overlay kBindSucceeded, the bind parameters stored under
  // the platform, the bind handler YES, the bound accounts refreshed. Another code: overlay
  // kBindTakenElsewhere, the handler NO without error, the service's authorisation of the
  // platform revoked. Transport failure: overlay kBindFailed, the handler NO with the error.
  void sendAccountBindRequestWithPlatform(const std::string& platform, const fnd::Value& parameters);
  // Unbinds `platform`'s account: revokes the service's authorisation (refused: overlay
  // kUnbindRevocationFailed, the unbind handler NO), then sendUnbindAccountRequestWithPlatform.
  // Without bind parameters stored for the platform (bound on another device, or before the
  // last logout) nothing can name the account: overlay kUnbindFailed and the handler NO (on the
  // next turn of the run loop), and the authorisation is left as it is.
  void unbindAccountWithPlatform(const std::string& platform);
  // POSTs "account_action" "type" "0" with the sign-in parameters and the stored bind
  // parameters. "032": overlay kUnbindSucceeded, the handler YES, the bound accounts refreshed
  // (the stored parameters stay). "033": overlay kUnbindMainAccount, NO. Another code: overlay
  // kUnbindFailed, NO; a transport failure too, with the error. No stored parameters: as above.
  void sendUnbindAccountRequestWithPlatform(const std::string& platform);
  // Makes `platform` the platform of the next quiet re-login ("OAuthPlatform").
  void setupNextLoginPlatform(const std::string& platform);

  // The bind parameters of a login on `platform` made from its login parameters: "username",
  // "icon", "desc", "gender", "location" when present, plus per platform "account_type" and the
  // platform's id and token ("bind_sina_id", "bind_sina_token"; "bind_qq_id", "bind_qq_token";
  // "bind_wechat_unionid", "bind_wechat_openid", "bind_wechat_token").
  static fnd::Value setupBindParamsWithPlatform(const std::string& platform, const fnd::Value& parameters);
  // While signed in: GETs "account_status" with the sign-in parameters and puts each account
  // into `bindAccounts` under its platform name. Failures change nothing.
  void requestBindAccountsData();
  // Puts each of `accounts` (an "account_status" answer's) into `bindAccounts` under its
  // platform name; an account of a type without a platform is left out.
  void updateBindAccounts(const ModelList<AccountModel>& accounts);

  // --- Seams ---

  // The account store, opened (owner-only) on first use; null while it cannot be opened. A
  // damaged one is moved aside to "userInfo.corrupt" and made anew; one the disk will not write
  // is opened read-only from a copy in memory (its writes fail), and changed by nothing but a
  // removal.
  std::shared_ptr<net::LevelDB> levelDB();

 private:
  // Runs the stored login / logout handler once, clearing it first.
  void finishLogin(bool success, const std::optional<fnd::Error>& error);
  void finishLogout(bool success, const std::optional<fnd::Error>& error);
  void presentLoginCard();
  // Shows `overlay` (when given) on the window for kOverlayDuration, then runs the bind /
  // unbind handler, which stays set.
  void finishBind(const char* overlay, bool success, const std::optional<fnd::Error>& error);
  void finishUnbind(const char* overlay, bool success, const std::optional<fnd::Error>& error);
  // A failure on the way to the login parameters: to the bind handler while binding, else to
  // the login handler.
  void failLoginOrBind(const fnd::Error& error);
  std::optional<fnd::Value> storedBindParameters(const std::string& platform);
  std::shared_ptr<KVHTTPRequest> accountActionRequest();
  void requestWechatUnionId(const fnd::Value& profile, fnd::Value parameters);
  void routeLoginParameters(const fnd::Value& parameters, const std::string& platform);
  void commitLogin(const fnd::Value& parameters, const std::string& platform, std::shared_ptr<UserModel> user);
  void commitLogout(const std::optional<fnd::Error>& serverError);
  // Removes the web views' cookies and cache of the app's server (production and selected).
  void removeSiteWebData();
  void endUnreadableSession();
  std::shared_ptr<UserModel> storedUser();
  std::shared_ptr<KVHTTPRequest> request();

  bool isAlreadyLogged_ = false;
  std::shared_ptr<UserModel> userModel_;
  std::optional<fnd::Value> userData_;
  bool isAutoLogin_ = false;
  bool isAccountBinding_ = false;
  std::map<std::string, std::shared_ptr<AccountModel>> bindAccounts_;
  Completion loginCompletionBlock_;
  Completion logoutCompletionBlock_;
  Completion accountBindCompletionBlock_;
  Completion accountUnbindCompletionBlock_;
  // The service's refusal to revoke during the logout in progress, reported at its end.
  std::optional<fnd::Error> logoutServiceError_;

  std::shared_ptr<net::LevelDB> levelDB_;
  bool storeSetAside_ = false;  // this run's store was made anew over a damaged one
  std::shared_ptr<KVHTTPRequest> request_;
  std::shared_ptr<KVHTTPRequest> bindInfoRequest_;
  std::shared_ptr<KVHTTPRequest> accountActionRequest_;
  std::shared_ptr<net::HTTPClient> wechatClient_;
};

}  // namespace kv
