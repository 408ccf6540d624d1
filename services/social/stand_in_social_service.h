#pragma once
// The login and sharing service as it runs here: there are no social platforms to talk to, so
// it keeps its authorisations, follows and posts itself, in a small owner-only JSON file in the
// sandbox, and its "platform pages" are a screen of its own that authorises as one of the test
// accounts of the settings, or cancels.
//
// QZone shares QQ's authorisation and WeChat moments WeChat's, as on the real platforms.
// Tokens are random and never logged or shown.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/date.h"
#include "platform/foundation/value.h"
#include "services/call_log/service_call_log.h"
#include "services/social/social_service.h"

namespace svc {

class SocialAuthorizationViewController;

class StandInSocialService : public SocialService, public std::enable_shared_from_this<StandInSocialService> {
 public:
  // A test account a page can authorise as.
  struct Account {
    std::string uid;  // the platform's user id (WeChat: the open id)
    std::string screenName;
    std::string iconURL;
    std::string gender;  // "m" or "f"
    std::string location;
    std::string description;
  };

  struct Options {
    // The state file; empty: <Library>/SocialService/state.json.
    std::filesystem::path stateFile;
    // How long a new authorisation's token lasts, in seconds.
    double tokenLifetime = 30 * 24 * 3600.0;
    // The accounts each page offers, by "sina", "qq" and "wxsession".
    std::map<std::string, std::vector<Account>, std::less<>> accounts;
  };

  // The options of the current environment's settings: "social.tokenLifetimeSeconds" and
  // "social.testAccounts" ({"sina": [{"uid", "screen_name", "profile_image_url", "gender",
  // "location", "description"}, ...], "qq": [...], "wxsession": [...]}); a platform that the
  // settings leave out (or give no usable account) gets the built-in test account. Main thread.
  static Options optionsFromSettings();

  // A service with `optionsFromSettings()`, or with `options`. Reads the state file at once; a
  // file that cannot be read as the service's state is moved aside to "<file>.corrupt" (see
  // `loadError`) and the service starts with no authorisations.
  StandInSocialService();
  explicit StandInSocialService(Options options);
  ~StandInSocialService() override;

  // --- SocialService ---
  bool isAuthorized(std::string_view platform) const override;
  bool isAuthorizedWithValidToken(std::string_view platform) const override;
  void login(std::string_view platform, const std::shared_ptr<ui::ViewController>& presenter,
             SocialCompletion completion) override;
  void requestProfile(std::string_view platform, SocialCompletion completion) override;
  void revokeAuthorization(std::string_view platform, SocialCompletion completion) override;
  void follow(std::string_view platform, const std::vector<std::string>& userIds, SocialCompletion completion) override;
  void post(const std::vector<std::string>& platforms, const std::string& content, const gfx::ImagePtr& image,
            const std::shared_ptr<ui::ViewController>& presenter, SocialCompletion completion) override;
  void setQzoneLink(std::string url) override { qzoneLink_ = std::move(url); }
  void setQzoneTitle(std::string title) override { qzoneTitle_ = std::move(title); }
  // Configuration: kept in `configuration()` and recorded in `calls()` ("setAppKey",
  // "setWeiboRedirectURL <url>", "setWechat appId=<id> url=<url>", "setQQ appId=<id> url=<url>",
  // "setQQSupportWebView true", "applicationDidBecomeActive"); keys and secrets are left out.
  void setAppKey(const std::string& key) override;
  void setWeiboRedirectURL(const std::string& url) override;
  void setWechat(const std::string& appId, const std::string& appSecret, const std::string& url) override;
  void setQQ(const std::string& appId, const std::string& appKey, const std::string& url) override;
  void setQQSupportWebView(bool supported) override;
  void applicationDidBecomeActive() override;
  // Takes "kvsocial://authorize?account=<index>" (authorise the open page as that account,
  // 0 when absent) and "kvsocial://cancel" (cancel it): true when a page was open and the URL
  // was one of these.
  bool handleOpenURL(std::string_view url) override;

  // --- Driving the page without touches (tests, automation scripts). Main thread. ---

  // The platform whose page is open (the authorisation platform: "sina", "qq" or "wxsession"),
  // or none.
  std::optional<std::string> openPagePlatform() const;
  // The accounts the page of `platform` offers (QZone: QQ's, WeChat moments: WeChat's).
  std::vector<Account> accountsFor(std::string_view platform) const;
  // What the page's buttons do: authorise as account `index`, or cancel. The page closes and
  // the waiting request is answered when the dismissal ends. False when no page is open or
  // (authorise) there is no such account.
  bool authorizeOpenPage(size_t index = 0);
  bool cancelOpenPage();

  // Moves the expiry of `platform`'s token (a test for expired tokens). False without an
  // authorisation.
  bool setTokenExpiration(std::string_view platform, fnd::Date date);

  // A post as the service kept it.
  struct Post {
    std::vector<std::string> platforms;
    std::string content;
    std::string imageFile;  // the posted image as PNG beside the state file; "" without one
    std::string link;       // the QZone link and title, for a post that includes "qzone"
    std::string title;
    double time = 0;  // seconds since 1970
  };
  // Every post taken so far, oldest first.
  std::vector<Post> posts() const;
  // The accounts the authorised account of `platform` follows.
  std::vector<std::string> followed(std::string_view platform) const;

  // What the configuration calls gave.
  struct Configuration {
    std::optional<std::string> appKey;
    std::optional<std::string> weiboRedirectURL;
    std::optional<std::string> wechatAppId, wechatAppSecret, wechatURL;
    std::optional<std::string> qqAppId, qqAppKey, qqURL;
    bool qqSupportWebView = false;
  };
  const Configuration& configuration() const { return configuration_; }
  // The configuration calls and applicationDidBecomeActive, oldest first.
  std::vector<std::string> calls() const { return record_.calls(); }

  // The state file, and what went wrong reading it (none when it read well or did not exist).
  const std::filesystem::path& stateFile() const { return stateFile_; }
  const std::optional<fnd::Error>& loadError() const { return loadError_; }
  // What went wrong writing it last (none after a good write).
  const std::optional<fnd::Error>& saveError() const { return saveError_; }

 private:
  struct Authorization {
    std::string uid;
    std::string token;
    double expiresAt = 0;
  };
  struct Page {
    std::string platform;  // authorisation platform
    std::shared_ptr<SocialAuthorizationViewController> controller;
    std::function<void(std::optional<size_t> account)> finish;
  };

  const Authorization* authorization(std::string_view platform) const;
  const Account* account(std::string_view authPlatform, const std::string& uid) const;
  // The profile data of the authorised account, as the platform words it.
  fnd::Value profile(const std::string& authPlatform, const Authorization& auth) const;
  // The answer for a request that needs a valid authorisation: none when it holds one.
  std::optional<SocialResponse> checkAuthorized(std::string_view platform);
  // Opens the page of `authPlatform` over `presenter`; `finish` gets the chosen account index,
  // or none for a cancel. An error response when it cannot open.
  std::optional<SocialResponse> openPage(const std::string& authPlatform,
                                         const std::shared_ptr<ui::ViewController>& presenter,
                                         std::function<void(std::optional<size_t>)> finish);
  bool closePage(std::optional<size_t> account);
  void authorize(const std::string& authPlatform, const Account& account);
  void postNow(const std::vector<std::string>& platforms, const std::string& content, const gfx::ImagePtr& image,
               SocialCompletion completion);
  // Answers `completion` on the next turn of the main run loop.
  void answerLater(SocialCompletion completion, SocialResponse response) const;

  void load();
  void save();

  Options options_;
  std::filesystem::path stateFile_;
  std::map<std::string, Authorization, std::less<>> authorizations_;
  std::map<std::string, std::vector<std::string>, std::less<>> follows_;
  std::vector<Post> posts_;
  std::string qzoneLink_;
  std::string qzoneTitle_;
  std::optional<Page> page_;
  std::optional<fnd::Error> loadError_;
  std::optional<fnd::Error> saveError_;
  Configuration configuration_;
  StandInCallRecord record_{"social"};
};

}  // namespace svc
