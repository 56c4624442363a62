#include "platform/upper_case.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

namespace vellorin::platform {
namespace {

bool AgeWithin(UChar32 c, const UnicodeVersion& version) {
  UVersionInfo age;
  u_charAge(c, age);
  return age[0] < version.major || (age[0] == version.major && age[1] <= version.minor);
}

// The built-in table must give ICU's simple uppercase for every code point
// of the Unicode version it was made from (a newer ICU may know more).
TEST(SimpleUpperTest, AgreesWithIcuOnEveryCodePoint) {
  const UnicodeVersion version = CaseTableVersion();
  int compared = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (!AgeWithin(c, version)) continue;
    ASSERT_EQ(SimpleUpper(char32_t(c)), char32_t(u_toupper(c))) << std::hex << "U+" << c;
    ++compared;
  }
  EXPECT_GT(compared, 0x100000);
}

TEST(SimpleUpperTest, OneToOneMappings) {
  EXPECT_EQ(SimpleUpper(U'a'), U'A');
  EXPECT_EQ(SimpleUpper(U'Z'), U'Z');
  EXPECT_EQ(SimpleUpper(U'ё'), U'Ё');
  EXPECT_EQ(SimpleUpper(U'я'), U'Я');
  EXPECT_EQ(SimpleUpper(U'ß'), U'ß');  // no one-character uppercase
  EXPECT_EQ(SimpleUpper(U'ı'), U'I');  // dotless i
  EXPECT_EQ(SimpleUpper(U'İ'), U'İ');  // already upper
  EXPECT_EQ(SimpleUpper(U'ſ'), U'S');  // long s
  EXPECT_EQ(SimpleUpper(U'ǆ'), U'Ǆ');
  EXPECT_EQ(SimpleUpper(U'\U0001E922'), U'\U0001E900');  // Adlam, past the BMP
}

}  // namespace
}  // namespace vellorin::platform
