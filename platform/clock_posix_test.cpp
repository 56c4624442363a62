#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace vellorin::platform {
namespace {

// With the zone fixed at UTC the local clock must agree with the system's
// broken-down UTC time (calendar fields counted as people count them).
TEST(SystemClockTest, ReadsTheLocalCalendarTime) {
  setenv("TZ", "UTC0", 1);
  tzset();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const time_t before = time(nullptr);
    const LocalTime now = SystemClock().Now();
    if (time(nullptr) != before) continue;  // a second passed: try again
    struct tm expected {};
    gmtime_r(&before, &expected);
    EXPECT_EQ(now.year, expected.tm_year + 1900);
    EXPECT_EQ(now.month, expected.tm_mon + 1);
    EXPECT_EQ(now.day, expected.tm_mday);
    EXPECT_EQ(now.hour, expected.tm_hour);
    EXPECT_EQ(now.minute, expected.tm_min);
    EXPECT_EQ(now.second, expected.tm_sec);
    return;
  }
  FAIL() << "the clock never held still for one second";
}

}  // namespace
}  // namespace vellorin::platform
