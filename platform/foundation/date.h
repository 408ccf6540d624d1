#pragma once
// Points in time and their text form in the device's time zone.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// A point in time: seconds since 1970-01-01 00:00:00 UTC, fractions allowed.
class Date {
 public:
  constexpr Date() = default;
  constexpr explicit Date(double secondsSince1970) : seconds_(secondsSince1970) {}

  // The current wall-clock time from the installed now source (the system clock unless a test
  // replaced it). Any thread.
  static Date now();

  // Replaces the wall-clock source of `now()` (it returns seconds since 1970); an empty
  // function restores the system clock. Any thread; the source itself may be called from any
  // thread.
  static void setNowSource(std::function<double()> source);

  constexpr double timeIntervalSince1970() const { return seconds_; }
  // Seconds from `other` to this date; negative when this date is earlier.
  constexpr double timeIntervalSinceDate(Date other) const { return seconds_ - other.seconds_; }
  // Seconds from now to this date; negative for a date in the past. Any thread.
  double timeIntervalSinceNow() const { return seconds_ - now().seconds_; }

  friend constexpr bool operator==(Date, Date) = default;
  friend constexpr auto operator<=>(Date, Date) = default;

 private:
  double seconds_ = 0;
};

// Writes and reads dates with a fixed pattern in the device's local time zone (the TZ of the
// process, as last read by tzset; daylight saving as the zone rules say).
//
// Pattern tokens: "yyyy" (year, at least four digits), "MM" (month 01-12), "MMM" (month
// abbreviation, "Jan".."Dec"), "dd" (day 01-31), "HH" (hour 00-23), "mm" (minute 00-59),
// "ss" (second 00-59). Every other character is literal text. Parsing is strict: the whole
// text must match, numbers have exactly the digits of their token (four for the year), and
// the fields must form a real calendar date; otherwise there is no date.
//
// Only English month names are known, so "MMM" writes and reads them whatever the locale.
// An instance is immutable: one may be used from several threads at once.
class DateFormatter {
 public:
  // `locale` is a locale identifier such as "en" or "zh_CN"; empty means the device's.
  explicit DateFormatter(std::string_view pattern, std::string_view locale = {});

  // The date as text in local time; seconds are truncated. Empty when the date cannot be
  // represented (not finite, or outside the system's time range).
  std::string string(Date date) const;

  // The date the text describes in local time, or none when it does not match the pattern or
  // names no real date. A local time skipped by a daylight-saving change still gives a date,
  // next to the change (glibc moves it forward: 02:30 reads as 03:30); a repeated one gives
  // either of its two instants.
  std::optional<Date> date(std::string_view text) const;
  // The same, reading the pattern from the start of `text` and ignoring whatever follows the
  // match (as C's strptime does): "2015-07-01 09:30:00 " reads with "yyyy-MM-dd HH:mm:ss".
  std::optional<Date> dateAtStart(std::string_view text) const;

  const std::string& pattern() const { return pattern_; }
  const std::string& locale() const { return locale_; }

  // The device's locale identifier from LC_ALL, LC_TIME or LANG ("en_US.UTF-8" gives
  // "en_US"); "en_US_POSIX" when none is set or it is "C"/"POSIX". Any thread.
  static std::string deviceLocale();

 private:
  enum class Field { Literal, Year, Month, MonthName, Day, Hour, Minute, Second };
  struct Token {
    Field field;
    std::string literal;
  };

  // Reads the tokens from the start of `text`; with `whole`, nothing may follow.
  std::optional<Date> read(std::string_view text, bool whole) const;

  std::string pattern_;
  std::string locale_;
  std::vector<Token> tokens_;
};

}  // namespace fnd
