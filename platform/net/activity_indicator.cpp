/*
 * Returns the indicator held by fnd::Singleton, so callers never make their own.
 */
#include "platform/net/activity_indicator.h"

#include "platform/foundation/singleton.h"

namespace net {

std::shared_ptr<NetworkActivityIndicator> NetworkActivityIndicator::shared() {
  return fnd::Singleton<NetworkActivityIndicator>::get();
}

}  // namespace net
