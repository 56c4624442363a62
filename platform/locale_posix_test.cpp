#include <locale.h>

#include <gtest/gtest.h>

#include "platform/number_format.h"
#include "platform/test_locale_posix.h"

namespace vellorin::platform {
namespace {

using testing::LocaleScope;

struct SeparatorCase {
  const char* locale;
  const char* separator;
};

void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.locale; }

class LocaleGroupSeparatorTest : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(LocaleGroupSeparatorTest, ReadsTheLocaleSeparatorInItsCodeset) {
  LocaleScope scope;
  if (!scope.Use(GetParam().locale)) GTEST_SKIP() << GetParam().locale << " cannot be made here";
  EXPECT_EQ(LocaleGroupSeparator(), GetParam().separator);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleGroupSeparatorTest,
    ::testing::Values(SeparatorCase{"C", ","},        // none defined
                      SeparatorCase{"C.UTF-8", ","},  // none defined
                      SeparatorCase{"en_US.UTF-8", ","}, SeparatorCase{"de_DE.UTF-8", "."},
                      SeparatorCase{"ru_RU.UTF-8", "\xE2\x80\xAF"},  // U+202F
                      SeparatorCase{"ru_RU.CP1251", "\xA0"}));       // no-break space in CP1251

// A numeric locale with another codeset than the character locale: the
// separator reaches the caller in the system encoding.
TEST(LocaleGroupSeparatorMixedTest, ConvertsFromTheNumericLocaleCodeset) {
  LocaleScope scope;
  if (!scope.Use("ru_RU.CP1251") || !scope.Use("ru_RU.UTF-8"))
    GTEST_SKIP() << "locales cannot be made here";
  ASSERT_TRUE(setlocale(LC_NUMERIC, "ru_RU.CP1251"));
  EXPECT_EQ(LocaleGroupSeparator(), "\xC2\xA0");  // U+00A0 in UTF-8
}

}  // namespace
}  // namespace vellorin::platform
