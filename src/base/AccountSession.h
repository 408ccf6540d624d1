#pragma once
// The signed-in account's session, as the screens that show the account's data see it. When a
// signed-in account's session ends (a logout, whatever the server answered; another account
// signed in over it; a stored session that could not be read) the account manager calls `end`:
// the session's number moves on and notificationAccountSessionEnded is posted before anyone is
// told of the logout, so every list drops what it holds of that account at once, whether or not
// the reload that follows succeeds. A load sent in an ended session is no answer for the next
// one: a list that holds an account's data notes the number when it sends and drops an answer
// that comes after it has moved on. Main thread only.
#include <cstdint>

namespace kv {

// Posted by AccountSession::end, before the account manager's own notifications; no object.
inline constexpr char notificationAccountSessionEnded[] = "notificationAccountSessionEnded";

class AccountSession {
 public:
  // The session now; a new number after each end.
  static std::uint64_t current();
  // Moves the number on, then posts notificationAccountSessionEnded.
  static void end();
};

}  // namespace kv
