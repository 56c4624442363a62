/*
 * Reads the system's local time through one shared clock object, created on first use.
 */
#include <time.h>

#include <algorithm>

#include "platform/clock.h"

namespace vellorin::platform {

namespace {

class PosixClock : public Clock {
 public:
  LocalTime Now() override {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0. A leap second, 60, is reported as 59.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
  }
};

}  // namespace

Clock& SystemClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace vellorin::platform
