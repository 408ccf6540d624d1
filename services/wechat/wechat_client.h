#pragma once
// The WeChat app's client library as the app sees it: whether WeChat is installed on the phone
// (the login card offers it only then), the app's registration with WeChat, send-message
// requests that share a web page or an image to a chat or to moments, and the URLs through
// which WeChat answers them.
//
// The app reaches it only through this interface; `WechatClient::shared()` is the one in use
// (`StandInWechatClient`, unless the program or a test installs another). Main thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/foundation/value.h"
#include "platform/graphics/image.h"

namespace svc {

// Where a message goes.
enum WechatScene : int { WechatSceneSession = 0, WechatSceneTimeline = 1 };

// The answer codes callers test.
inline constexpr int kWechatSuccess = 0;
inline constexpr int kWechatUserCancel = -2;

// A link to a web page.
struct WechatWebpageObject {
  std::string webpageUrl;
};

// An image, as its encoded bytes, and the address it can also be found at.
struct WechatImageObject {
  fnd::Data imageData;
  std::string imageUrl;
};

// What a message shows: a title, a description, a small thumbnail and its content.
struct WechatMediaMessage {
  std::string title;
  std::string description;
  gfx::ImagePtr thumbImage;  // may be null
  std::variant<std::monostate, WechatWebpageObject, WechatImageObject> mediaObject;
};

// A message for WeChat to send: a media message (never text only here) to `scene`.
struct WechatSendMessageRequest {
  WechatMediaMessage message;
  int scene = WechatSceneSession;
};

// A request WeChat makes of the app (none are made here; the app ignores them).
struct WechatRequest {
  std::string type;
};

// What WeChat answers: for a send-message request its error code (0 sent, -2 the user
// cancelled); other kinds of answers exist and carry a code too.
struct WechatResponse {
  enum class Kind { SendMessage, Other };
  Kind kind = Kind::SendMessage;
  int errCode = kWechatSuccess;
  std::string errStr;
};

// The receiver of WeChat's callbacks, handed to `handleOpenURL`.
class WechatApiDelegate {
 public:
  virtual ~WechatApiDelegate() = default;
  virtual void onReq(const WechatRequest& request) {}
  virtual void onResp(const WechatResponse& response) {}
};

class WechatClient {
 public:
  virtual ~WechatClient() = default;

  // The client in use in the current environment: the one installed with `setShared`, else a
  // `StandInWechatClient` made on first use. A fresh environment starts without one.
  static std::shared_ptr<WechatClient> shared();
  // Installs `client` (null: back to the stand-in on next use).
  static void setShared(std::shared_ptr<WechatClient> client);

  // Whether the WeChat app is on the phone; callers ask afresh each time they need it.
  virtual bool isWXAppInstalled() = 0;
  // Registers the app with WeChat under its application id ("wx" and 16 hex digits, as WeChat
  // gives them; the login and sharing service registers it when it is given WeChat's keys).
  // WeChat answers the app through URLs whose scheme is that id. False for an id that does not
  // begin with "wx".
  virtual bool registerApp(const std::string& appId) = 0;
  // Hands `request` to WeChat, which shows it to the user and answers later through a URL.
  // False when it cannot go: WeChat is not installed, the app is not registered, the message
  // has neither a web page nor image bytes, or another request is still open.
  virtual bool sendReq(const WechatSendMessageRequest& request) = 0;
  // Offers a URL that another app handed back to this one. When it is WeChat's answer to a
  // request it still has pending, `delegate` hears it (synchronously) and true is returned;
  // any other URL, and an answer delivered before, is left alone and false returned.
  virtual bool handleOpenURL(std::string_view url, WechatApiDelegate& delegate) = 0;
};

}  // namespace svc
