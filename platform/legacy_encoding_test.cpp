/*
 * Checks the encoding table and the conversion together: entries are looked up by name and used to
 * convert bytes whose UTF-8 is known. A sweep over the whole list then converts the same run of
 * bytes in every encoding. The last test pins the default and the lookup, including names that
 * must not be found.
 */
#include "platform/legacy_encoding.h"

#include <gtest/gtest.h>

#include "platform/utf8.h"

namespace vellorin::platform {
namespace {

TEST(LegacyEncodingTest, DecodesEachCodePageAsItsTableSays) {
  struct Case {
    const char* encoding;
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"windows-1251", "\xCA\xE8\xED\xEE \xB8\xEB\xEA\xE0", "Кино ёлка"},
      {"cp866", "\x8A\xA8\xAD\xAE \xF1", "Кино ё"},
      {"koi8-r", "\xEB\xC9\xCE\xCF \xA3", "Кино ё"},
      {"koi8-u", "\xA4\xA6", "єі"},
      {"iso-8859-5", "\xBA\xD8\xDD\xDE", "Кино"},
      {"windows-1252", "\x80 caf\xE9", "€ café"},
      {"iso-8859-1", "caf\xE9 \xFF", "café ÿ"},
      {"iso-8859-15", "\xA4", "€"},
      {"windows-1250", "\x8A", "Š"},
      {"windows-1251", "plain ASCII", "plain ASCII"},
      {"windows-1251", "", ""},
  };
  for (const Case& c : cases) {
    const LegacyEncoding* encoding = FindLegacyEncoding(c.encoding);
    // Ends the test on a missing name, because the next line dereferences the pointer.
    ASSERT_NE(encoding, nullptr) << c.encoding;
    EXPECT_EQ(LegacyToUtf8(c.bytes, *encoding), c.utf8) << c.encoding;
  }
}

// Every offered encoding is one the system converts: each byte gives
// well-formed UTF-8, the bytes past ASCII other text than they are.
TEST(LegacyEncodingTest, EveryOfferedEncodingConverts) {
  std::string all_bytes;
  // Bytes 0x20 to 0xFF, 224 in all, of which the first 0x60 are ASCII.
  for (int b = 0x20; b < 0x100; ++b) all_bytes += static_cast<char>(b);
  for (const LegacyEncoding& encoding : LegacyEncodings()) {
    const std::string utf8 = LegacyToUtf8(all_bytes, encoding);
    EXPECT_TRUE(IsWellFormedUtf8(utf8)) << encoding.name;
    EXPECT_EQ(utf8.substr(0, 0x60), all_bytes.substr(0, 0x60)) << encoding.name;
    // Each of the 128 bytes past ASCII takes at least two in UTF-8, so the result has 96 + 256 =
    // 352 or more; input handed back unconverted would stay at 224.
    EXPECT_GT(utf8.size(), all_bytes.size()) << encoding.name;
  }
}

TEST(LegacyEncodingTest, FoundByNameInAnyLetterCaseDefaultRussian) {
  EXPECT_EQ(DefaultLegacyEncoding().name, "windows-1251");
  EXPECT_EQ(DefaultLegacyEncoding().code_page, 1251u);
  ASSERT_NE(FindLegacyEncoding("KOI8-R"), nullptr);
  EXPECT_EQ(FindLegacyEncoding("KOI8-R")->code_page, 20866u);
  // Compares addresses, so the lookup has to return the table's own entry.
  EXPECT_EQ(FindLegacyEncoding("Windows-1251"), &DefaultLegacyEncoding());
  for (const char* unknown : {"", "utf-8", "windows-125", "windows-12510", "cp1251x"})
    EXPECT_EQ(FindLegacyEncoding(unknown), nullptr) << unknown;
}

}  // namespace
}  // namespace vellorin::platform
