/*
 * Checks Date and DateFormatter. Date::now reads a clock source that can be swapped for the whole
 * process. Formatting writes local wall time for a pattern and a locale. Parsing with date accepts
 * only a whole text that is a real calendar date, while dateAtStart reads a valid date from the
 * front of a longer text. Each formatter test pins the zone with ScopedTimeZone so a given instant
 * always yields the same wall text, and the daylight-saving test shows that reading and writing
 * stay consistent across the skipped and the repeated hour.
 */
#include "platform/foundation/date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "tests/support/scoped_time_zone.h"

namespace {

// 2026-12-12 04:00:00 UTC.
constexpr double kDec12 = 1797048000;

TEST(Date, NowComesFromTheInstalledSource) {
  double fake = 1000.5;
  // The source is process-wide, so the test must clear it again at the end, or later tests would
  // see the fake clock.
  fnd::Date::setNowSource([&fake] { return fake; });
  EXPECT_EQ(fnd::Date::now().timeIntervalSince1970(), 1000.5);
  fake = 2000;
  EXPECT_EQ(fnd::Date::now(), fnd::Date(2000));
  // timeIntervalSinceNow subtracts the faked now: 1940 - 2000 gives -60.
  EXPECT_EQ(fnd::Date(1940).timeIntervalSinceNow(), -60);
  EXPECT_EQ(fnd::Date(2100).timeIntervalSinceDate(fnd::Date(2000)), 100);

  // An empty function puts back the system clock.
  fnd::Date::setNowSource({});
  // Back on the system clock: any time after 2020 and not the fake one.
  EXPECT_GT(fnd::Date::now().timeIntervalSince1970(), 1.6e9);
}

// Shanghai is UTC+8, so epoch 0 reads 08:00 and kDec12 (04:00 UTC) reads 12:00.
TEST(DateFormatter, WritesLocalTimeInEachPattern) {
  kvtest::ScopedTimeZone zone(kvtest::kShanghaiZone);
  struct Case {
    const char* pattern;
    double seconds;
    const char* text;
  } cases[] = {
      {"yyyy-MM-dd HH:mm:ss", 0, "1970-01-01 08:00:00"},
      {"yyyy-MM-dd HH:mm:ss", kDec12 + 59.9, "2026-12-12 12:00:59"},  // truncated
      {"yyyy-MM-dd HH:mm:ss", -0.5, "1970-01-01 07:59:59"},           // towards the past
      {"yyyy-MM-dd HH:mm:ss", kDec12 + 12 * 3600, "2026-12-13 00:00:00"},
      {"yyyy-MM-dd", kDec12, "2026-12-12"},
      {"yyyy.MM.dd", kDec12, "2026.12.12"},
      {"MMM dd, yyyy", kDec12, "Dec 12, 2026"},
      {"MMM dd, yyyy", 1767196800 + 86400 * 3, "Jan 04, 2026"},
      {"yyyy年MM月dd日", kDec12, "2026年12月12日"},
  };
  for (const auto& c : cases) {
    // Every formatter is given the "en" locale so that MMM writes English abbreviations whatever
    // the device locale is.
    EXPECT_EQ(fnd::DateFormatter(c.pattern, "en").string(fnd::Date(c.seconds)), c.text)
        << c.pattern << " " << c.seconds;
  }
  const fnd::DateFormatter f("yyyy-MM-dd");
  // NaN, infinity and an instant too large for any calendar year format as an empty string rather
  // than as some date.
  EXPECT_EQ(f.string(fnd::Date(std::numeric_limits<double>::quiet_NaN())), "");
  EXPECT_EQ(f.string(fnd::Date(std::numeric_limits<double>::infinity())), "");
  EXPECT_EQ(f.string(fnd::Date(1e300)), "");
}

TEST(DateFormatter, ReadsOnlyWholeRealDates) {
  kvtest::ScopedTimeZone zone(kvtest::kShanghaiZone);
  const fnd::DateFormatter full("yyyy-MM-dd HH:mm:ss");
  const fnd::DateFormatter day("yyyy-MM-dd");
  const fnd::DateFormatter dotted("yyyy.MM.dd");
  const fnd::DateFormatter english("MMM dd, yyyy", "en");

  // Noon in Shanghai is 04:00 UTC, which is exactly kDec12.
  EXPECT_EQ(full.date("2026-12-12 12:00:00"), fnd::Date(kDec12));
  EXPECT_EQ(full.date("1970-01-01 08:00:00"), fnd::Date(0));
  EXPECT_EQ(full.date("1970-01-01 07:59:59"), fnd::Date(-1));  // mktime's -1 is a real time
  // A date-only pattern reads as local midnight, twelve hours before noon: kDec12 - 43200.
  EXPECT_EQ(day.date("2026-12-12"), fnd::Date(kDec12 - 12 * 3600));
  EXPECT_EQ(dotted.date("2026.12.12"), fnd::Date(kDec12 - 12 * 3600));
  EXPECT_EQ(english.date("Dec 12, 2026"), fnd::Date(kDec12 - 12 * 3600));
  // The 2024 leap day is accepted here, while 2026-02-29 is among the rejected texts below.
  EXPECT_EQ(day.date("2024-02-29"), fnd::Date(1709136000));

  // Rejected texts: empty input, blanks on either side, wrong separators, unpadded or short
  // fields, hours, minutes or days out of range, fullwidth digits, and month names in the wrong
  // case or language.
  struct Case {
    const fnd::DateFormatter* formatter;
    const char* text;
  } bad[] = {
      {&full, ""},
      {&full, "2026-12-12"},
      {&full, "2026-12-12 12:00:00 "},
      {&full, "2026-12-12 12:00:00x"},
      {&full, " 2026-12-12 12:00:00"},
      {&full, "2026-12-12T12:00:00"},
      {&full, "2026-1-12 12:00:00"},
      {&full, "26-12-12 12:00:00"},
      {&full, "2026-12-12 24:00:00"},
      {&full, "2026-12-12 12:60:00"},
      {&full, "2026-12-12 12:00:60"},
      {&full, "2026-12-12 -1:00:00"},
      {&day, "2026-13-01"},
      {&day, "2026-00-10"},
      {&day, "2026-02-29"},
      {&day, "2026-04-31"},
      {&day, "2026-12-00"},
      {&day, "2026/12/12"},
      {&day, "２０２６-12-12"},
      {&dotted, "2026-12-12"},
      {&english, "dec 12, 2026"},
      {&english, "Dez 12, 2026"},
      {&english, "Dec 12,2026"},
      {&english, "Dec"},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(c.formatter->date(c.text)) << c.formatter->pattern() << " '" << c.text << "'";
  }
}

TEST(DateFormatter, ReadsADateAtTheStartOfATextAndIgnoresWhatFollows) {
  kvtest::ScopedTimeZone zone(kvtest::kShanghaiZone);
  const fnd::DateFormatter full("yyyy-MM-dd HH:mm:ss");
  struct Case {
    const char* text;
    std::optional<double> seconds;
  } cases[] = {
      {"2026-12-12 12:00:00", kDec12},
      {"2026-12-12 12:00:00 ", kDec12},  // the blank a "Z" made
      {"2026-12-12 12:00:00.5+08", kDec12},
      {"2026-12-12 12:00:00 and more", kDec12},
      {"2026-12-12 12:00", std::nullopt},      // too short
      {" 2026-12-12 12:00:00", std::nullopt},  // the match starts at the start
      {"2026-12-12T12:00:00", std::nullopt},
      {"2026-02-30 12:00:00 ", std::nullopt},  // no real date
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // Only the part that matches the pattern is read and the rest is ignored, but that part must
    // still start at offset 0 and be a real date.
    const auto read = full.dateAtStart(c.text);
    EXPECT_EQ(read ? std::optional(read->timeIntervalSince1970()) : std::nullopt, c.seconds) << "'" << c.text << "'";
  }
  // The whole-text reading stays strict.
  EXPECT_FALSE(full.date("2026-12-12 12:00:00 "));
}

TEST(DateFormatter, EveryMonthNameRoundTrips) {
  kvtest::ScopedTimeZone zone(kvtest::kShanghaiZone);
  const fnd::DateFormatter english("MMM dd, yyyy", "en");
  const fnd::DateFormatter numeric("yyyy-MM-dd");
  const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m) {
    // The month is zero-padded because the numeric pattern rejects a single-digit field.
    auto date = numeric.date("2026-" + std::string(m < 10 ? "0" : "") + std::to_string(m) + "-15");
    ASSERT_TRUE(date);
    const std::string text = english.string(*date);
    EXPECT_EQ(text, std::string(names[m - 1]) + " 15, 2026");
    // Parsing the written text must give back the same optional Date.
    EXPECT_EQ(english.date(text), date);
  }
}

TEST(DateFormatter, FollowsDaylightSaving) {
  kvtest::ScopedTimeZone zone(kvtest::kBerlinZone);
  const fnd::DateFormatter f("yyyy-MM-dd HH:mm:ss");
  // Summer is UTC+2, winter UTC+1, both ways.
  EXPECT_EQ(f.date("2026-07-01 12:00:00"), fnd::Date(1782900000));
  EXPECT_EQ(f.date("2026-01-01 12:00:00"), fnd::Date(1767265200));
  EXPECT_EQ(f.string(fnd::Date(1782900000)), "2026-07-01 12:00:00");
  EXPECT_EQ(f.string(fnd::Date(1767265200)), "2026-01-01 12:00:00");

  // Around the spring change (01:00 UTC on 29 March): an hour of wall time is skipped.
  EXPECT_EQ(f.string(fnd::Date(1774746000 - 1)), "2026-03-29 01:59:59");
  // The second before the change reads 01:59:59 and the change itself reads 03:00:00, so no
  // instant ever formats as 02:xx.
  EXPECT_EQ(f.string(fnd::Date(1774746000)), "2026-03-29 03:00:00");
  auto skipped = f.date("2026-03-29 02:30:00");
  ASSERT_TRUE(skipped);  // some instant within the hour around the gap, never none
  // The gap wall time has no instant of its own, yet the parser still returns one within an hour
  // of the change.
  EXPECT_LE(std::fabs(skipped->timeIntervalSince1970() - 1774746000), 3600);

  // The autumn change repeats 02:00-03:00; either instant is that wall time.
  auto repeated = f.date("2026-10-25 02:30:00");
  ASSERT_TRUE(repeated);
  // The two candidates are 3600 s apart, one for each time the clock passes 02:30.
  EXPECT_TRUE(*repeated == fnd::Date(1792888200) || *repeated == fnd::Date(1792891800));
  // Whichever instant was chosen, it formats back to the same wall text.
  EXPECT_EQ(f.string(*repeated), "2026-10-25 02:30:00");
}

TEST(DateFormatter, DeviceLocaleIsTheDefault) {
  const std::string device = fnd::DateFormatter::deviceLocale();
  EXPECT_FALSE(device.empty());
  // The device locale contains no '.'.
  EXPECT_EQ(device.find('.'), std::string::npos);
  EXPECT_EQ(fnd::DateFormatter("yyyy").locale(), device);
  EXPECT_EQ(fnd::DateFormatter("yyyy", "en").locale(), "en");
}

}  // namespace
