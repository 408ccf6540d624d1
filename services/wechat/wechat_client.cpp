#include "services/wechat/wechat_client.h"

#include "services/installed_apps/installed_apps.h"
#include "services/service_slot.h"
#include "services/wechat/stand_in_wechat_client.h"

namespace svc {

std::shared_ptr<WechatClient> WechatClient::shared() { return ServiceSlot<WechatClient>::get<StandInWechatClient>(); }

void WechatClient::setShared(std::shared_ptr<WechatClient> client) { ServiceSlot<WechatClient>::set(std::move(client)); }

bool StandInWechatClient::isWXAppInstalled() {
  record_.record("isWXAppInstalled");
  return isAppInstalledOnDevice("wechat");
}

}  // namespace svc
