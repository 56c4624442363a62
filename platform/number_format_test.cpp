/*
 * Checks digit grouping, 128-bit sums and human-readable sizes against literal texts. Grouping
 * runs as a parameterized suite, one test for each GroupCase, while sums and sizes walk local
 * tables inside a single test. Those loops use EXPECT, so a wrong row is reported with its count
 * or byte value and the later rows still run.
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

// GoogleTest finds this by argument-dependent lookup when it describes a parameter; without it the
// struct would be shown as raw bytes.
void PrintTo(const GroupCase& c, std::ostream* os) {
  *os << c.value << " " << testing::Escaped(c.separator);
}

class FormatGroupedTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(FormatGroupedTest, GroupsDigitsInThrees) {
  const GroupCase& c = GetParam();
  EXPECT_EQ(FormatGrouped(c.value, c.separator), c.expected);
}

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
  int added = 0;
  for (const auto& [count, digits] : cases) {
    // The rows must stay in ascending order of count, since sum carries over from one to the next.
    // The fourth addition takes low from 3 * 2^62 to 0, so the carry has to make high 1.
    while (added < count) {
      sum += four_eib;
      ++added;
    }
    EXPECT_EQ(Decimal(sum), digits) << count;
  }
  // Still the last row's sum, 5 * 2^62, now through the 128-bit overload.
  EXPECT_EQ(FormatGrouped(sum, " "), "23 058 430 092 136 939 520");
  EXPECT_EQ(Decimal(Uint128()), "0");
  EXPECT_EQ(Decimal(Uint128(~std::uint64_t(0), ~std::uint64_t(0))),
            "340282366920938463463374607431768211455");
  EXPECT_EQ(FormatGrouped(Uint128(1234567), ","), "1,234,567");
}

// The unit changes at each power of 1024; rounding is to the nearest, halves
// up, and may carry into the next unit.
TEST(FormatHumanSizeTest, PicksTheUnitAndRounds) {
  // Half of this is bit 59, which alone decides the rounding once high is nonzero: 2^64 + 2^59
  // bytes are 16.5 ЭБ and give 17, one byte less gives 16.
  const std::uint64_t eib = std::uint64_t(1) << 60;
  const std::pair<Uint128, const char*> cases[] = {
      {0, "0 байт"},
      {1023, "1023 байт"},
      {1024, "1,0 КБ"},
      {1280, "1,3 КБ"},  // 1.25: the half goes up
      {1075, "1,0 КБ"},
      {1076, "1,1 КБ"},
      {10188, "9,9 КБ"},
      {10189, "10 КБ"},  // 9.9502 rounds to 10, written whole
      {1048063, "1023 КБ"},
      {1048064, "1,0 МБ"},  // 1023.5 КБ rounds to 1024: the next unit
      {1572864, "1,5 МБ"},
      {153092096, "146 МБ"},
      {std::uint64_t(5) << 30, "5,0 ГБ"},
      {std::uint64_t(1) << 40, "1,0 ТБ"},
      {std::uint64_t(1) << 50, "1,0 ПБ"},
      {eib, "1,0 ЭБ"},
      {~std::uint64_t(0), "16 ЭБ"},
      {Uint128(1, 0), "16 ЭБ"},
      {Uint128(1, eib / 2), "17 ЭБ"},
      {Uint128(1, eib / 2 - 1), "16 ЭБ"},
      {Uint128(64, 0), "1024 ЭБ"},
      {Uint128(~std::uint64_t(0), ~std::uint64_t(0)), "295147905179352825856 ЭБ"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(FormatHumanSize(bytes), expected) << Decimal(bytes);
  }
}

}  // namespace
}  // namespace vellorin::platform
