#pragma once
// The QQ app's client library as the app sees it: for now, whether QQ is installed on the
// phone.
//
// The app reaches it only through this interface; `QQClient::shared()` is the one in use
// (`StandInQQClient`, unless the program or a test installs another). Main thread.
#include <memory>

namespace svc {

class QQClient {
 public:
  virtual ~QQClient() = default;

  // The client in use in the current environment: the one installed with `setShared`, else a
  // `StandInQQClient` made on first use. A fresh environment starts without one.
  static std::shared_ptr<QQClient> shared();
  // Installs `client` (null: back to the stand-in on next use).
  static void setShared(std::shared_ptr<QQClient> client);

  // Whether the QQ app is on the phone; callers ask afresh each time they need it.
  virtual bool isQQInstalled() = 0;
};

}  // namespace svc
