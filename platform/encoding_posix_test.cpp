#include <gtest/gtest.h>

#include <string>

#include "platform/encoding.h"
#include "platform/test_locale_posix.h"
#include "platform/test_printing.h"

namespace vellorin::platform {
namespace {

using testing::LocaleScope;

struct Utf8Case {
  const char* bytes;
  bool valid;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << testing::Escaped(c.bytes); }

class IsValidUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(IsValidUtf8Test, StrictForm) { EXPECT_EQ(IsValidUtf8(GetParam().bytes), GetParam().valid); }

INSTANTIATE_TEST_SUITE_P(
    Bytes, IsValidUtf8Test,
    ::testing::Values(Utf8Case{"", true}, Utf8Case{"plain.mp3", true}, Utf8Case{"Привет Ёж", true},
                      Utf8Case{"\xF0\x9F\x8E\xB5", true},   // U+1F3B5, four bytes
                      Utf8Case{"\xEF\xBF\xBF", true},       // U+FFFF is a character
                      Utf8Case{"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last
                      Utf8Case{"\x80", false},              // a lone continuation
                      Utf8Case{"\xC3", false},              // cut short
                      Utf8Case{"\xE2\x82", false},          // cut short
                      Utf8Case{"\xC0\xAF", false},          // overlong "/"
                      Utf8Case{"\xE0\x80\xAF", false},      // overlong "/"
                      Utf8Case{"\xF0\x80\x80\xAF", false},  // overlong "/"
                      Utf8Case{"\xED\xA0\x80", false},      // a surrogate
                      Utf8Case{"\xF4\x90\x80\x80", false},  // past U+10FFFF
                      Utf8Case{"\xFF", false}, Utf8Case{"ok\xD0", false}));

// UTF-8 locales copy our texts and show undecodable bytes as replacement
// characters. The C locale declares no encoding past ASCII; it is taken as
// UTF-8 too, so that a run without a configured locale still writes Russian.
class EncodingUtf8LocaleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EncodingUtf8LocaleTest, CopiesTextsAndRepairsUndecodableBytesForDisplay) {
  LocaleScope scope;
  ASSERT_TRUE(scope.Use(GetParam()));
  EXPECT_TRUE(SystemEncodingIsUtf8());
  EXPECT_EQ(ToSystemEncoding("Индекс %1 — 日本"), "Индекс %1 — 日本");
  EXPECT_EQ(NativeToDisplay("Ёж.mp3"), "Ёж.mp3");
  // Each byte that does not decode is one replacement character.
  EXPECT_EQ(NativeToDisplay("a\xFF"
                            "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(NativeToDisplay("\xE2\x82"
                            "x"),
            "\xEF\xBF\xBD\xEF\xBF\xBD"
            "x");
  EXPECT_EQ(NativeToDisplay("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

INSTANTIATE_TEST_SUITE_P(Locales, EncodingUtf8LocaleTest, ::testing::Values("C.UTF-8", "C"));

struct CodesetCase {
  const char* locale;
  const char* utf8;
  const char* system;  // ToSystemEncoding(utf8)
  const char* shown;   // NativeToDisplay(system)
};

// The text in the codeset: one byte a character, so test names stay short.
void PrintTo(const CodesetCase& c, std::ostream* os) {
  *os << c.locale << " " << testing::Escaped(c.system);
}

class EncodingCodesetTest : public ::testing::TestWithParam<CodesetCase> {};

TEST_P(EncodingCodesetTest, ConvertsThroughTheLocaleCodeset) {
  const CodesetCase& c = GetParam();
  LocaleScope scope;
  if (!scope.Use(c.locale)) GTEST_SKIP() << c.locale << " cannot be made here";
  EXPECT_FALSE(SystemEncodingIsUtf8());
  EXPECT_EQ(ToSystemEncoding(c.utf8), c.system);
  EXPECT_EQ(NativeToDisplay(c.system), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Codesets, EncodingCodesetTest,
                         ::testing::Values(
                             // Cyrillic both ways; characters CP1251 lacks become "?".
                             CodesetCase{"ru_RU.CP1251", "Привет, Ёж €",
                                         "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \x88", "Привет, Ёж €"},
                             CodesetCase{"ru_RU.CP1251", "日本 ok", "?? ok", "?? ok"},
                             CodesetCase{"ru_RU.CP1251",
                                         "a\xFF"
                                         "b",
                                         "a?b", "a?b"},  // our text not UTF-8: one "?" a byte
                             CodesetCase{"ru_RU.KOI8-R", "Ёж", "\xB3\xD6", "Ёж"}));

TEST(EncodingCodesetDisplayTest, UndecodableNativeBytesBecomeReplacementCharacters) {
  LocaleScope scope;
  if (!scope.Use("ru_RU.CP1251")) GTEST_SKIP() << "ru_RU.CP1251 cannot be made here";
  // 0x98 is the one byte CP1251 leaves undefined.
  EXPECT_EQ(NativeToDisplay("\xC0\x98\xC1"), "А\xEF\xBF\xBDБ");
}

}  // namespace
}  // namespace vellorin::platform
