// Local date and time, behind an interface so tests can fix the clock.
#pragma once

#include <cstdint>
#include <string>

namespace vellorin::platform {

struct LocalTime {
  int year = 0;    // four digits
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // A file time (seconds since 1970-01-01 00:00 UTC) in local time.
  virtual LocalTime Local(std::int64_t unix_seconds) { return LocalTimeOf(unix_seconds); }

  // The system's rule for Local.
  static LocalTime LocalTimeOf(std::int64_t unix_seconds);
};

// The system's local clock.
Clock& SystemClock();

// "MM-DD-YYYY", the same in every locale.
std::string DateText(const LocalTime& t);
// "HH:MM:SS" on the 24-hour clock, the same in every locale.
std::string TimeText(const LocalTime& t);

}  // namespace vellorin::platform
