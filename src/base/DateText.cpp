/*
 * Formats server times for display: a per-thread formatter parses them, ages are bucketed from the
 * whole minutes elapsed, and issue dates are rewritten in dotted form.
 */
#include "base/DateText.h"

#include <cmath>
#include <cstdio>

namespace kv {

namespace {

std::string fill(const char* format, long number) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, number);
  return buf;
}

}  // namespace

// Makes a fresh formatter on each call, unlike the per-thread cached ones below.
std::string stringTodayDate() { return fnd::DateFormatter("yyyy-MM-dd").string(fnd::Date::now()); }

const fnd::DateFormatter& dateFormatter() {
  thread_local const fnd::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
  return formatter;
}

const fnd::DateFormatter& issueDateFormatter() {
  thread_local const fnd::DateFormatter formatter("yyyy.MM.dd");
  return formatter;
}

std::string stringIssueDate(const std::optional<std::string>& createTime) {
  if (!createTime) return {};
  std::string time = *createTime;
  for (char& c : time) {
    if (c == 'T' || c == 'Z') c = ' ';
  }
  const auto date = dateFormatter().dateAtStart(time);
  return date ? issueDateFormatter().string(*date) : std::string();
}

std::string stringTimestamp(std::string_view text) {
  std::string time(text);
  for (char& c : time) {
    if (c == 'T' || c == 'Z') c = ' ';
  }
  // The blank left by a trailing "Z" would fail the strict parse; the time itself is intact.
  while (!time.empty() && time.back() == ' ') time.pop_back();

  const auto date = dateFormatter().date(time);
  const double interval = date ? date->timeIntervalSinceNow() : 0;
  if (interval > -60) return "刚刚";

  // Whole minutes ago, truncated. For example, 90 minutes 40 seconds (interval -5440) gives 90,
  // which falls in the hour bucket and prints 90 / 60 = 1 hour. A failed parse never reaches this
  // line, because its interval of 0 already returned "刚刚" above.
  const long minutes = static_cast<long>(std::trunc(interval / -60));
  if (minutes <= 59) return fill("%ld分前", minutes);
  if (minutes <= 1439) return fill("%ld小时前", minutes / 60);
  if (minutes <= 43199) return fill("%ld天前", minutes / 1440);
  if (minutes <= 518399) return fill("%ld月前", minutes / 43200);
  return fill("%ld年前", minutes / 518400);
}

}  // namespace kv
