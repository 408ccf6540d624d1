#pragma once
// The multi-platform login and sharing service: per social platform an authorisation (held, and
// held with an unexpired token), the platform's login page shown over a screen, the profile the
// platform knows, revoking the authorisation, following an account, posting a text and an image
// to several platforms, the QZone link and title, and URLs handed back by the platforms.
//
// The app reaches it only through this interface; `SocialService::shared()` is the one in use
// (the sandbox stand-in, `StandInSocialService`, unless the program or a test installs another).
// Every method runs on the main thread; every completion runs later on the main thread, never
// inside the call that started it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/graphics/image.h"

namespace ui {
class ViewController;
}

namespace svc {

// Platform names.
inline constexpr const char kPlatformSina[] = "sina";
inline constexpr const char kPlatformQQ[] = "qq";
inline constexpr const char kPlatformQzone[] = "qzone";
inline constexpr const char kPlatformWechatSession[] = "wxsession";
inline constexpr const char kPlatformWechatTimeline[] = "wxtimeline";

// Whether `platform` is one of the five names above.
bool isKnownPlatform(std::string_view platform);

// Response codes: 200 and 5052 are the ones callers test; the others say what went wrong.
enum SocialResponseCode : long {
  kSocialSuccess = 200,
  kSocialCancelled = 5052,        // the user cancelled the platform's page
  kSocialFailed = 5000,           // the request could not be carried out (see the message)
  kSocialUnknownPlatform = 5001,  // not one of the five platform names
  kSocialNotAuthorized = 5002,    // the platform holds no authorisation
  kSocialTokenExpired = 5003,     // the authorisation's token has expired (it is dropped)
  kSocialEmptyContent = 5004,     // a post with neither text nor image
};

// The domain of the errors responses carry.
inline constexpr const char kSocialErrorDomain[] = "SocialServiceErrorDomain";

// What a request of the service answers.
struct SocialResponse {
  long code = kSocialFailed;
  // The platform's data (a profile, the authorised account); an object, empty when none.
  fnd::Value data = fnd::Value::object();
  // The service's own error, when it has one for the failure.
  std::optional<fnd::Error> error;
  std::optional<std::string> message;

  bool succeeded() const { return code == kSocialSuccess; }
};

using SocialCompletion = std::function<void(const SocialResponse& response)>;

class SocialService {
 public:
  virtual ~SocialService() = default;

  // The service in use in the current environment: the one installed with `setShared`, else a
  // `StandInSocialService` made on first use. A fresh environment starts without one.
  static std::shared_ptr<SocialService> shared();
  // Installs `service` (null: back to the stand-in on next use).
  static void setShared(std::shared_ptr<SocialService> service);

  // Whether the service holds an authorisation for `platform` (expired or not). False for an
  // unknown platform.
  virtual bool isAuthorized(std::string_view platform) const = 0;
  // Whether it holds one whose token has not expired. False for an unknown platform.
  virtual bool isAuthorizedWithValidToken(std::string_view platform) const = 0;

  // Shows the platform's authorisation page over `presenter` and answers 200 (authorised; data
  // holds the account's "uid" and "screen_name") or 5052 (cancelled). Fails (5001, 5000) for an
  // unknown platform, without a presenter whose view is in a window, or while another page is
  // open.
  virtual void login(std::string_view platform, const std::shared_ptr<ui::ViewController>& presenter,
                     SocialCompletion completion) = 0;
  // The platform's profile of the authorised account in data. Fails with 5002 without an
  // authorisation and 5003 when its token has expired.
  virtual void requestProfile(std::string_view platform, SocialCompletion completion) = 0;
  // Drops the authorisation of `platform`; 200 also when none was held. 5001 for an unknown
  // platform. `completion` may be empty.
  virtual void revokeAuthorization(std::string_view platform, SocialCompletion completion) = 0;
  // Makes the authorised account of `platform` follow the accounts `userIds` there. Fails as
  // requestProfile does. `completion` may be empty.
  virtual void follow(std::string_view platform, const std::vector<std::string>& userIds,
                      SocialCompletion completion) = 0;
  // Posts `content` and `image` (either may be empty, not both) to every platform of
  // `platforms`; a "qzone" post links to the QZone link and title set below. A platform without
  // a valid authorisation first shows its page over `presenter` when one is given (a cancel
  // answers 5052), else fails with 5002. Answers once for the whole call: 200 when every
  // platform took the post, else the first failure. `completion` may be empty.
  virtual void post(const std::vector<std::string>& platforms, const std::string& content, const gfx::ImagePtr& image,
                    const std::shared_ptr<ui::ViewController>& presenter, SocialCompletion completion) = 0;

  // The address and title the next QZone posts link to (empty: none).
  virtual void setQzoneLink(std::string url) = 0;
  virtual void setQzoneTitle(std::string title) = 0;

  // --- Configuration at launch. Keys and secrets are kept, never logged. ---

  // The app's key with the service.
  virtual void setAppKey(const std::string& key) = 0;
  // The address Weibo single sign-on returns to.
  virtual void setWeiboRedirectURL(const std::string& url) = 0;
  // WeChat's application id and secret, and the address of the app's site for shared links;
  // registers the app with the WeChat client under that id, so WeChat can answer the app.
  virtual void setWechat(const std::string& appId, const std::string& appSecret, const std::string& url) = 0;
  // QQ's application id and key, and the address of the app's site for shared links.
  virtual void setQQ(const std::string& appId, const std::string& appKey, const std::string& url) = 0;
  // Whether QQ login may go through a web page when the QQ app is not there.
  virtual void setQQSupportWebView(bool supported) = 0;
  // The app became active (for instance back from a platform's app).
  virtual void applicationDidBecomeActive() = 0;

  // Offers a URL that another app handed back to this one. True when it was the service's (an
  // answer to one of its pages), false otherwise; synchronous.
  virtual bool handleOpenURL(std::string_view url) = 0;
};

}  // namespace svc
