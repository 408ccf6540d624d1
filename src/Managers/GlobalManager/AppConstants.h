#pragma once
// The app's shared constants: user-defaults keys and notification names. Each name's text is
// the name itself.

namespace kv {

// --- User-defaults keys ---

// BOOL: the first-launch intro was finished or skipped.
inline constexpr char UDKeyNameShowAppIntroGame[] = "UDKeyNameShowAppIntroGame";

// --- Notification names (default centre) ---

// After a login's user record was committed (not after the quiet re-login at launch); no object.
inline constexpr char notificationLoginSuccess[] = "notificationLoginSuccess";
// After a logout; no object.
inline constexpr char notificationLogoutSuccess[] = "notificationLogoutSuccess";

}  // namespace kv
