/*
 * Checks the date and time texts against a table of moments, each run as a test of its own.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace vellorin::platform {
namespace {

struct ClockCase {
  LocalTime time;
  const char* date;
  const char* clock;
};

// GoogleTest finds this by argument type and uses it to show the case in its messages.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.date << " " << c.clock; }

class ClockTextTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTextTest, FixedFormatsWithLeadingZeros) {
  const ClockCase& c = GetParam();
  EXPECT_EQ(DateText(c.time), c.date);
  EXPECT_EQ(TimeText(c.time), c.clock);
}

// The year 987 shows that years are padded to four digits as well.
INSTANTIATE_TEST_SUITE_P(
    Times, ClockTextTest,
    ::testing::Values(ClockCase{{2024, 3, 7, 5, 4, 9}, "03-07-2024", "05:04:09"},
                      ClockCase{{1999, 12, 31, 23, 59, 59}, "12-31-1999", "23:59:59"},
                      ClockCase{{2000, 1, 1, 0, 0, 0}, "01-01-2000", "00:00:00"},
                      ClockCase{{987, 10, 10, 12, 30, 45}, "10-10-0987", "12:30:45"}));

}  // namespace
}  // namespace vellorin::platform
