/*
 * Breaks seconds since 1970 down by the system's time zone; the current time and a given file time
 * both go through LocalTimeOf.
 */
#include <time.h>

#include <algorithm>

#include "platform/clock.h"

namespace vellorin::platform {

namespace {

class PosixClock : public Clock {
 public:
  LocalTime Now() override { return LocalTimeOf(time(nullptr)); }
};

}  // namespace

LocalTime Clock::LocalTimeOf(std::int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm local {};
  // Fills the caller's struct, where localtime would use one shared by all threads.
  localtime_r(&t, &local);
  // A leap second shows as the second before it.
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
}

Clock& SystemClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace vellorin::platform
