/*
 * The QQ client in use lives in a ServiceSlot, defaulting to StandInQQClient, whose check logs
 * each call and then asks isAppInstalledOnDevice about "qq".
 */
#include "services/qq/qq_client.h"

#include "services/installed_apps/installed_apps.h"
#include "services/qq/stand_in_qq_client.h"
#include "services/service_slot.h"

namespace svc {

std::shared_ptr<QQClient> QQClient::shared() { return ServiceSlot<QQClient>::get<StandInQQClient>(); }

void QQClient::setShared(std::shared_ptr<QQClient> client) { ServiceSlot<QQClient>::set(std::move(client)); }

bool StandInQQClient::isQQInstalled() {
  record_.record("isQQInstalled");
  return isAppInstalledOnDevice("qq");
}

}  // namespace svc
