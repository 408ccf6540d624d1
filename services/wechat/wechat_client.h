#pragma once
// The WeChat app's client library as the app sees it: for now, whether WeChat is installed on
// the phone (the login card offers it only then).
//
// The app reaches it only through this interface; `WechatClient::shared()` is the one in use
// (`StandInWechatClient`, unless the program or a test installs another). Main thread.
#include <memory>

namespace svc {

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
};

}  // namespace svc
