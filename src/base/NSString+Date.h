#pragma once
// Dates as the app shows them: today's date for watermarks and the short Chinese age of a
// server time on cards, comments and messages.
#include <string>
#include <string_view>

#include "platform/foundation/date.h"

namespace kv {

// Today's date as "yyyy-MM-dd" in the device's locale and time zone, from a new formatter.
std::string stringTodayDate();

// The calling thread's formatter for server times: "yyyy-MM-dd HH:mm:ss", device locale and
// time zone. Made on the thread's first call and reused; each thread has its own.
const fnd::DateFormatter& dateFormatter();

// The age of the server time in `text` ("yyyy-MM-dd HH:mm:ss"; a "T" or "Z" is read as a
// blank) as short Chinese text: "刚刚" under a minute, in the future or when the text is not a
// time; otherwise minutes, hours, days, months (30 days) or years (360 days) ago, e.g. "5分前".
std::string stringTimestamp(std::string_view text);

}  // namespace kv
