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

}  // namespace
}  // namespace vellorin::platform
