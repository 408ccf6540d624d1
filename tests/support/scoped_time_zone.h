#pragma once
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kvtest {

// Sets the process's TZ for the scope and restores the previous one. Use POSIX zone rules
// ("CST-8", "CET-1CEST,M3.5.0,M10.5.0/3") so tests need no zone database.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// Shanghai: UTC+8 all year.
inline constexpr const char* kShanghaiZone = "CST-8";
// Berlin: UTC+1, UTC+2 from the last Sunday of March 02:00 to the last Sunday of October 03:00.
inline constexpr const char* kBerlinZone = "CET-1CEST,M3.5.0,M10.5.0/3";

}  // namespace kvtest
