#pragma once
// The QQ client as it runs here: QQ is installed as the simulated device says
// (services/installed_apps, app name "qq").
#include <string>
#include <vector>

#include "services/call_log/service_call_log.h"
#include "services/qq/qq_client.h"

namespace svc {

class StandInQQClient : public QQClient {
 public:
  // Recorded as "isQQInstalled".
  bool isQQInstalled() override;

  // The calls made, oldest first.
  std::vector<std::string> calls() const { return record_.calls(); }

 private:
  StandInCallRecord record_{"qq"};
};

}  // namespace svc
