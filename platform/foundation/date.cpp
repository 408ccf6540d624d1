/*
 * Implements Date's replaceable clock and a small pattern-based formatter. Date::now reads a
 * process-wide source function guarded by a mutex, and falls back to the system clock when none is
 * set. DateFormatter splits its pattern once into field tokens and literal runs. string() fills
 * those tokens from a date's local time, and read() walks the same tokens over text, checks the
 * ranges and converts through mktime in the local zone.
 */
#include "platform/foundation/date.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace fnd {

namespace {

// Function-local statics create the mutex and the source on first use, whatever the order of
// static initialisation.
std::mutex& nowMutex() {
  static std::mutex m;
  return m;
}

std::function<double()>& nowSource() {
  // Stays empty until setNowSource installs a function. An empty function means system time.
  static std::function<double()> source;
  return source;
}

double systemNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Gregorian rule: 1900 is not a leap year, but 2000 is.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month is 1-based, and callers check that it lies in 1 to 12 first.
  return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Reads exactly `digits` ASCII digits at `pos`.
std::optional<int> readNumber(std::string_view text, size_t& pos, int digits) {
  // read() keeps pos at most text.size(), so this subtraction cannot wrap.
  if (text.size() - pos < static_cast<size_t>(digits)) return std::nullopt;
  int value = 0;
  for (int i = 0; i < digits; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  pos += digits;
  return value;
}

void appendNumber(std::string& out, long value, int width) {
  // The sign goes before the zero padding, so -5 at width 4 gives "-0005".
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

Date Date::now() {
  // The source is copied under the lock, so a concurrent setNowSource cannot change it mid-call.
  std::function<double()> source;
  {
    std::lock_guard lock(nowMutex());
    source = nowSource();
  }
  // Called outside the lock so a source may itself be slow or reentrant.
  return Date(source ? source() : systemNow());
}

void Date::setNowSource(std::function<double()> source) {
  std::lock_guard lock(nowMutex());
  nowSource() = std::move(source);
}

DateFormatter::DateFormatter(std::string_view pattern, std::string_view locale)
    : pattern_(pattern), locale_(locale.empty() ? deviceLocale() : std::string(locale)) {
  // Where tokens share a prefix, the longer one comes first, so "MMM" is tried before "MM".
  static constexpr std::pair<std::string_view, Field> kTokens[] = {
      {"yyyy", Field::Year}, {"MMM", Field::MonthName}, {"MM", Field::Month}, {"dd", Field::Day},
      {"HH", Field::Hour},   {"mm", Field::Minute},     {"ss", Field::Second}};
  size_t pos = 0;
  while (pos < pattern.size()) {
    bool matched = false;
    for (const auto& [name, field] : kTokens) {
      if (pattern.substr(pos, name.size()) == name) {
        tokens_.push_back({field, {}});
        pos += name.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // A character that starts no token joins the current literal run. For example, "yyyy-MM-dd"
    // gives Year, "-", Month, "-", Day.
    if (tokens_.empty() || tokens_.back().field != Field::Literal) tokens_.push_back({Field::Literal, {}});
    tokens_.back().literal += pattern[pos++];
  }
}

std::string DateFormatter::string(Date date) const {
  // Flooring makes 59.9 seconds format as 59, and moves negative times to the earlier whole
  // second.
  const double seconds = std::floor(date.timeIntervalSince1970());
  // Beyond a few hundred million years the local-time conversion overflows its year field.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e16) return {};
  const time_t t = static_cast<time_t>(seconds);
  std::tm tm{};
  // Converts in the process's local zone. A failed conversion gives empty text.
  if (!localtime_r(&t, &tm)) return {};

  std::string out;
  for (const Token& token : tokens_) {
    switch (token.field) {
      case Field::Literal: out += token.literal; break;
      // tm_year counts from 1900 and tm_mon from 0, hence the offsets here and below.
      case Field::Year: appendNumber(out, tm.tm_year + 1900L, 4); break;
      case Field::Month: appendNumber(out, tm.tm_mon + 1, 2); break;
      case Field::MonthName: out += kMonthNames[tm.tm_mon]; break;
      case Field::Day: appendNumber(out, tm.tm_mday, 2); break;
      case Field::Hour: appendNumber(out, tm.tm_hour, 2); break;
      case Field::Minute: appendNumber(out, tm.tm_min, 2); break;
      case Field::Second: appendNumber(out, tm.tm_sec, 2); break;
    }
  }
  return out;
}

std::optional<Date> DateFormatter::date(std::string_view text) const { return read(text, true); }

std::optional<Date> DateFormatter::dateAtStart(std::string_view text) const { return read(text, false); }

std::optional<Date> DateFormatter::read(std::string_view text, bool whole) const {
  // Fields absent from the pattern take the start of 1970's first day.
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  size_t pos = 0;
  for (const Token& token : tokens_) {
    std::optional<int> value;
    switch (token.field) {
      case Field::Literal:
        if (text.substr(pos, token.literal.size()) != token.literal) return std::nullopt;
        pos += token.literal.size();
        continue;
      case Field::MonthName:
        // Only the English three-letter month names match, and case must match too.
        for (int m = 0; m < 12 && !value; ++m) {
          if (text.substr(pos, 3) == kMonthNames[m]) {
            value = m + 1;
            pos += 3;
          }
        }
        if (!value) return std::nullopt;
        month = *value;
        continue;
      case Field::Year: value = readNumber(text, pos, 4); break;
      // Month, day, hour, minute and second each need exactly two digits, so "07" reads but "7"
      // fails.
      default: value = readNumber(text, pos, 2); break;
    }
    if (!value) return std::nullopt;
    switch (token.field) {
      case Field::Year: year = *value; break;
      case Field::Month: month = *value; break;
      case Field::Day: day = *value; break;
      case Field::Hour: hour = *value; break;
      case Field::Minute: minute = *value; break;
      case Field::Second: second = *value; break;
      default: break;
    }
  }
  // dateAtStart skips this check and allows trailing text.
  if (whole && pos != text.size()) return std::nullopt;
  // Checks the calendar, so "2023-02-29" fails because 2023 is not a leap year. Two digits cannot
  // be negative, so no lower bound is needed for the time fields.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;

  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // let the zone's rules decide
  // mktime returns -1 for one second before 1970 as well as on failure. Clearing errno first tells
  // the two apart.
  errno = 0;
  const time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1) && errno != 0) return std::nullopt;
  return Date(static_cast<double>(t));
}

std::string DateFormatter::deviceLocale() {
  // The variables are checked in POSIX precedence order, and the first non-empty one decides.
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string id(value);
    // Strips the encoding and modifier, so "de_DE.UTF-8" becomes "de_DE".
    id = id.substr(0, id.find_first_of(".@"));
    // A "C" or "POSIX" value ends the search instead of trying the next variable.
    if (id.empty() || id == "C" || id == "POSIX") break;
    return id;
  }
  return "en_US_POSIX";
}

}  // namespace fnd
