#pragma once
// The WeChat client as it runs here: WeChat is installed as the simulated device says
// (services/installed_apps, app name "wechat").
#include <string>
#include <vector>

#include "services/call_log/service_call_log.h"
#include "services/wechat/wechat_client.h"

namespace svc {

class StandInWechatClient : public WechatClient {
 public:
  // Recorded as "isWXAppInstalled".
  bool isWXAppInstalled() override;

  // The calls made, oldest first.
  std::vector<std::string> calls() const { return record_.calls(); }

 private:
  StandInCallRecord record_{"wechat"};
};

}  // namespace svc
