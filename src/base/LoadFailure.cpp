/*
 * Picks the failure text: a server-domain error with a real message gives that message; anything
 * else gives the fallback.
 */
#include "base/LoadFailure.h"

#include "network/KVHTTPSessionManager.h"

namespace kv {

std::string loadFailureText(const fnd::Error& error, std::string_view fallback) {
  const bool refused = error.domain == kServerErrorDomain && !error.message.empty() &&
                       error.message != kRefusedWithoutMessage;
  return refused ? error.message : std::string(fallback);
}

}  // namespace kv
