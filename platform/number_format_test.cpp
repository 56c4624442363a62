/*
 * Checks grouped and plain decimal texts against literal strings. A table of signed values drives
 * the parameterized FormatGrouped test with separators of zero, one and three bytes. A separate
 * test builds Uint128 sums by repeated addition and reads them back through Decimal and the
 * unsigned FormatGrouped.
 */
#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/test_printing.h"

namespace vellorin::platform {
namespace {

struct GroupCase {
  std::int64_t value;
  const char* separator;
  const char* expected;
};

// googletest finds this by argument-dependent lookup when it prints a parameter.
void PrintTo(const GroupCase& c, std::ostream* os) {
  *os << c.value << " " << testing::Escaped(c.separator);
}

class FormatGroupedTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(FormatGroupedTest, GroupsDigitsInThrees) {
  const GroupCase& c = GetParam();
  EXPECT_EQ(FormatGrouped(c.value, c.separator), c.expected);
}

// -999 pins the sign outside the grouping: counted as a digit, it would give "-,999".
INSTANTIATE_TEST_SUITE_P(
    Values, FormatGroupedTest,
    ::testing::Values(
        GroupCase{0, ",", "0"}, GroupCase{7, ",", "7"}, GroupCase{999, ",", "999"},
        GroupCase{1000, ",", "1,000"}, GroupCase{100000, ",", "100,000"},
        GroupCase{1234567, ",", "1,234,567"}, GroupCase{-999, ",", "-999"},
        GroupCase{-1000, ",", "-1,000"}, GroupCase{5000000000, ".", "5.000.000.000"},
        GroupCase{1234567, "\xE2\x80\xAF",
                  "1\xE2\x80\xAF"
                  "234\xE2\x80\xAF"
                  "567"},
        GroupCase{1234567, "", "1234567"},
        GroupCase{std::numeric_limits<std::int64_t>::max(), ",", "9,223,372,036,854,775,807"},
        GroupCase{std::numeric_limits<std::int64_t>::min(), ",", "-9,223,372,036,854,775,808"}));

// Sums past 2^63 and 2^64 stay exact and positive.
TEST(Uint128Test, SumsPastSixtyFourBitsAreExact) {
  Uint128 sum;
  const std::uint64_t four_eib = std::uint64_t(1) << 62;
  const std::pair<int, const char*> cases[] = {
      {1, "4611686018427387904"},  {2, "9223372036854775808"},  {3, "13835058055282163712"},
      {4, "18446744073709551616"}, {5, "23058430092136939520"},
  };
  // Kept across cases, as sum is, so the counts must ascend.
  int added = 0;
  for (const auto& [count, digits] : cases) {
    while (added < count) {
      // The fourth addition wraps low from 3 * 2^62 to 0; 0 < 2^62 reveals the carry, and high
      // becomes 1.
      sum += four_eib;
      ++added;
    }
    EXPECT_EQ(Decimal(sum), digits) << count;
  }
  // sum still holds 5 * 2^62 from the last case.
  EXPECT_EQ(FormatGrouped(sum, " "), "23 058 430 092 136 939 520");
  EXPECT_EQ(Decimal(Uint128()), "0");
  // 2^128 - 1 fills all four limbs of the long division.
  EXPECT_EQ(Decimal(Uint128(~std::uint64_t(0), ~std::uint64_t(0))),
            "340282366920938463463374607431768211455");
  EXPECT_EQ(FormatGrouped(Uint128(1234567), ","), "1,234,567");
}

}  // namespace
}  // namespace vellorin::platform
