#pragma once
// Dates as the app shows them: today's date for watermarks, the short Chinese age of a server
// time on cards, comments and messages, and the issue date of a feature article.
#include <optional>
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

// The calling thread's formatter of issue dates: "yyyy.MM.dd", device locale and time zone.
// Made on the thread's first call and reused; each thread has its own.
const fnd::DateFormatter& issueDateFormatter();

// The issue date of a feature article from its server time `createTime`: every "T" and "Z"
// read as a blank, the text read from its start as "yyyy-MM-dd HH:mm:ss" in local time (what
// follows the time is ignored, so a trailing "Z" names no zone), written as "yyyy.MM.dd". ""
// for none and for a text that does not begin with such a time: no date is made up.
std::string stringIssueDate(const std::optional<std::string>& createTime);

}  // namespace kv
