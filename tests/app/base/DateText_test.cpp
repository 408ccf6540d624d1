/*
 * Checks the date texts built from server times against a fixed clock and a set time zone. It
 * covers age labels at each unit's threshold, the server time forms that parse and those that fall
 * back, and the local calendar date at midnight. It also checks issue dates that read the written
 * date in any zone, and that each thread keeps its own formatters.
 */
#include "base/DateText.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/scoped_time_zone.h"

namespace {

// 2026-12-12 12:00:00 in Shanghai.
constexpr double kNow = 1797048000;

class StringDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every read of "now" returns now_, so a test can move the clock by assigning it.
    fnd::Date::setNowSource([this] { return now_; });
  }
  // An empty source puts the default clock back for later tests.
  void TearDown() override { fnd::Date::setNowSource({}); }

  double now_ = kNow;
  kvtest::ScopedTimeZone zone_{kvtest::kShanghaiZone};
};

// The thresholds run in minutes: under 60 seconds gives "刚刚", under 1440 minutes hours, under
// 43200 minutes days, under 518400 minutes months. Counts truncate, so 90 minutes reads as one
// hour.
TEST_F(StringDateTest, AgeThresholds) {
  struct Case {
    double secondsAgo;
    const char* text;
  } cases[] = {
      {-3600, "刚刚"},  // in the future
      {0, "刚刚"},
      {59, "刚刚"},
      {60, "1分前"},
      {59 * 60 + 59, "59分前"},
      {90 * 60, "1小时前"},
      {1439 * 60, "23小时前"},
      {1440 * 60, "1天前"},
      {43199 * 60, "29天前"},
      {43200 * 60, "1月前"},
      {518399 * 60, "11月前"},
      {518400 * 60, "1年前"},
      {518400 * 60 * 3.0 + 5, "3年前"},
  };
  for (const auto& c : cases) {
    // Each age goes through the server formatter to text and back, so it is checked at whole
    // seconds.
    const std::string time = kv::dateFormatter().string(fnd::Date(kNow - c.secondsAgo));
    EXPECT_EQ(kv::stringTimestamp(time), c.text) << c.secondsAgo << "s ago, " << time;
  }
}

// Text that does not parse, such as a date alone, an impossible day or a missing seconds field,
// falls back to "刚刚", the same as a future time.
TEST_F(StringDateTest, ServerTextForms) {
  struct Case {
    const char* time;
    const char* text;
  } cases[] = {
      {"2026-12-12 11:00:00", "1小时前"},
      {"2026-12-12T11:00:00", "1小时前"},
      {"2026-12-12T11:00:00Z", "1小时前"},  // "Z" read as a blank, still local time
      {"2026-12-11 12:00:00", "1天前"},
      {"", "刚刚"},
      {"yesterday", "刚刚"},
      {"2026-12-12", "刚刚"},
      {"2026-02-30 10:00:00", "刚刚"},
      {"2026-12-12 11:00", "刚刚"},
      {"2026-12-12X11:00:00", "刚刚"},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::stringTimestamp(c.time), c.text) << c.time;
}

TEST_F(StringDateTest, TodayIsTheLocalCalendarDate) {
  EXPECT_EQ(kv::stringTodayDate(), "2026-12-12");
  // Twelve hours after noon is midnight, so one second earlier is still the 12th.
  now_ = kNow + 12 * 3600 - 1;  // 23:59:59 in Shanghai, still the 12th
  EXPECT_EQ(kv::stringTodayDate(), "2026-12-12");
  now_ = kNow + 12 * 3600;  // 16:00 UTC is already the 13th here
  EXPECT_EQ(kv::stringTodayDate(), "2026-12-13");
}

// The issue date is the calendar date written in the text, whatever the device's zone: a "Z"
// names no zone.
TEST(StringIssueDate, TheDateWrittenInTheTextInEveryTimeZone) {
  struct Case {
    std::optional<std::string> time;
    const char* text;
  } cases[] = {
      {"2015-07-01 09:30:00", "2015.07.01"},
      {"2015-07-01T09:30:00", "2015.07.01"},
      {"2015-07-01T09:30:00Z", "2015.07.01"},
      {"2015-07-01 23:59:59Z", "2015.07.01"},
      {"2015-07-01T00:00:00.000Z", "2015.07.01"},
      {std::nullopt, ""},
      {"", ""},
      {"2015-07-01", ""},
      {"01/07/2015 09:30", ""},
      {"2015-02-30 09:30:00", ""},
  };
  // The third zone is a POSIX rule string with daylight saving, checked beside the two named
  // zones.
  for (const char* zone : {kvtest::kShanghaiZone, kvtest::kBerlinZone, "PST8PDT,M3.2.0,M11.1.0"}) {
    kvtest::ScopedTimeZone scoped(zone);
    for (const auto& c : cases)
      EXPECT_EQ(kv::stringIssueDate(c.time), c.text) << zone << " " << c.time.value_or("(none)");
  }
}

// Repeated calls on one thread return the same formatter, and another thread gets its own, which
// still parses server times correctly.
TEST_F(StringDateTest, OneServerTimeFormatterPerThread) {
  const fnd::DateFormatter* mine = &kv::dateFormatter();
  EXPECT_EQ(&kv::dateFormatter(), mine);
  EXPECT_EQ(mine->pattern(), "yyyy-MM-dd HH:mm:ss");
  EXPECT_EQ(mine->locale(), fnd::DateFormatter::deviceLocale());

  const fnd::DateFormatter* theirs = nullptr;
  std::string theirText;
  std::thread([&] {
    theirs = &kv::dateFormatter();
    theirText = kv::stringTimestamp("2026-12-12 11:59:00");
  }).join();
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(theirText, "1分前");

  const fnd::DateFormatter* issue = &kv::issueDateFormatter();
  EXPECT_EQ(&kv::issueDateFormatter(), issue);
  EXPECT_EQ(issue->pattern(), "yyyy.MM.dd");
  const fnd::DateFormatter* theirIssue = nullptr;
  std::thread([&] { theirIssue = &kv::issueDateFormatter(); }).join();
  EXPECT_NE(theirIssue, issue);
}

}  // namespace
