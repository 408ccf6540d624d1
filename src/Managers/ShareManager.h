#pragma once
// The opened-URL dispatcher of the share layer: an in-app "kavelin" link goes to the link
// handler, and every URL is then offered to the login and sharing service, whose answer is
// returned. (Sharing itself and the WeChat client's URLs come with the share layer.)
#include "platform/foundation/url.h"

namespace kv {

class ShareManager {
 public:
  static bool handleOpenURL(const fnd::URL& url);
};

}  // namespace kv
