#include "base/AccountSession.h"

#include "platform/foundation/notification_center.h"

namespace kv {

namespace {

// Only ever grows, across environments too: a number once ended is never current again.
std::uint64_t sessionNumber = 0;

}  // namespace

std::uint64_t AccountSession::current() { return sessionNumber; }

void AccountSession::end() {
  ++sessionNumber;
  fnd::NotificationCenter::defaultCenter()->post(notificationAccountSessionEnded);
}

}  // namespace kv
