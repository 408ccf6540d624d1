#pragma once
// The WeChat client as it runs here: WeChat is installed as the simulated device says
// (services/installed_apps, app name "wechat"). There is no WeChat app to switch to, so a
// send-message request shows WeChat's screen of its own over the app's front screen (what
// would be sent, with "发送" and "取消"), keeps every request and its outcome in a small
// owner-only JSON file in the sandbox, and answers as WeChat does: by opening the URL
// "<app id>://sendmessage?id=<request>&errCode=<0 sent, -2 cancelled>" in the app (WeChat's app
// ids begin with "wx"), which hands it back through `handleOpenURL`. Request ids are random, so no other app can answer for WeChat.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/call_log/service_call_log.h"
#include "services/wechat/wechat_client.h"

namespace ui {
class ViewController;
}

namespace svc {

class StandInWechatClient : public WechatClient, public std::enable_shared_from_this<StandInWechatClient> {
 public:
  // The app WeChat says it is when it opens the answer URL.
  static constexpr const char kSourceApplication[] = "com.tencent.xin";

  // The state file: `stateFile`, or <Library>/WechatClient/state.json. Read at once; a file that
  // does not read as this client's state is moved aside to "<file>.corrupt" and the client
  // starts with no requests.
  StandInWechatClient();
  explicit StandInWechatClient(std::filesystem::path stateFile);
  ~StandInWechatClient() override;

  // --- WechatClient. Each is recorded in calls() by its name. ---
  bool isWXAppInstalled() override;
  bool registerApp(const std::string& appId) override;
  // Shows WeChat's screen over the key window's front screen; false as the interface says, and
  // also when there is no screen to show it over.
  bool sendReq(const WechatSendMessageRequest& request) override;
  bool handleOpenURL(std::string_view url, WechatApiDelegate& delegate) override;

  // --- Driving WeChat's screen without touches (tests, automation scripts). Main thread. ---

  // Whether a request waits for the user on WeChat's screen.
  bool hasOpenRequest() const { return open_.has_value(); }
  // What the screen's buttons do: WeChat sends the message (or not), closes its screen and,
  // once it is gone, opens the answer URL in the app. False when no request is open.
  bool sendOpenRequest();
  bool cancelOpenRequest();

  // A request as the client kept it.
  struct Message {
    std::string id;
    int scene = WechatSceneSession;
    std::string title;
    std::string description;
    std::string thumbnailFile;  // the thumbnail as PNG beside the state file; "" without one
    std::string webpageUrl;     // "" for an image message
    std::string imageFile;      // the image bytes as given, beside the state file; "" for a web page
    std::string imageUrl;
    std::string outcome;  // "pending", "sent" or "cancelled"
    double time = 0;      // seconds since 1970
  };
  // Every request taken so far, oldest first.
  std::vector<Message> messages() const { return messages_; }
  // The registered application id, none before registerApp.
  const std::optional<std::string>& appId() const { return appId_; }

  std::vector<std::string> calls() const { return record_.calls(); }
  const std::filesystem::path& stateFile() const { return stateFile_; }
  const std::optional<fnd::Error>& loadError() const { return loadError_; }
  const std::optional<fnd::Error>& saveError() const { return saveError_; }

 private:
  struct Open {
    size_t index;  // into messages_
    std::shared_ptr<ui::ViewController> controller;
  };

  bool close(bool sent);
  std::string answerURL(const std::string& id, int errCode) const;
  void load();
  void save();

  std::filesystem::path stateFile_;
  std::optional<std::string> appId_;
  std::vector<Message> messages_;
  std::optional<Open> open_;
  // Answers given on WeChat's screen and not yet handed to the app, by request id.
  std::map<std::string, int, std::less<>> undelivered_;
  std::optional<fnd::Error> loadError_;
  std::optional<fnd::Error> saveError_;
  StandInCallRecord record_{"wechat"};
};

}  // namespace svc
