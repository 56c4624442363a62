// Text conversions of the Windows backend. The code-page cases need the
// Russian ANSI code page 1251 (under Wine: a Russian LC_ALL).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/encoding.h"
#include "platform/error.h"
#include "platform/number_format.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {
namespace {

// Native names hold UTF-16 as UTF-8 bytes, so a name with unpaired surrogates must come back unit
// for unit, or its file could not be opened.
TEST(WideText, NarrowAndWidenAreExactInverses) {
  const std::wstring cases[] = {
      L"",
      L"plain",
      L"\x041F\x0435\x0441\x043D\x044F",  // Песня
      L"\xD83C\xDFB5 note",               // a pair: U+1F3B5
      L"\xD800",
      L"a\xDC00z",
      L"\xDBFF\xDBFF",  // unpaired surrogates
  };
  for (const auto& wide : cases) EXPECT_EQ(Widen(Narrow(wide)), wide);
  // The pair joins to 0x10000 + (0x3C << 10) + 0x3B5 = 0x1F3B5, four bytes; the unpaired 0xD800
  // gets the three-byte pattern, which strict UTF-8 does not allow.
  EXPECT_EQ(Narrow(L"\x041F\xD83C\xDFB5"), "П\xF0\x9F\x8E\xB5");
  EXPECT_EQ(Narrow(L"\xD800"), "\xED\xA0\x80");
}

// Each byte that starts no well-formed sequence gives one U+FFFD, so the four bytes past U+10FFFF
// give four.
TEST(WideText, MalformedBytesWidenToReplacement) {
  const struct {
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"\xFF", L"\xFFFD"},
      {"a\xC3", L"a\xFFFD"},                              // cut short
      {"\xC0\xAF", L"\xFFFD\xFFFD"},                      // overlong "/"
      {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(Widen(c.bytes), c.wide) << c.bytes;
}

TEST(WideText, DisplayReplacesWhatCannotBeShown) {
  EXPECT_EQ(NativeToDisplay("ok Ё"), "ok Ё");
  // Widen keeps the surrogate, and NativeToDisplay then swaps it for U+FFFD; the byte 0xFF in the
  // next case is already replaced by Widen.
  EXPECT_EQ(NativeToDisplay("a\xED\xA0\x80z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(NativeToDisplay("\xFF"), "\xEF\xBF\xBD");
  EXPECT_TRUE(IsValidUtf8("Ёж \xF0\x9F\x8E\xB5"));
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
}

TEST(WinPath, PlainAbsolutePathsAreTakenLiterally) {
  const struct {
    std::string path;
    std::wstring literal;
  } cases[] = {
      {"C:\\Music\\", L"\\\\?\\C:\\Music\\"},
      {"C:\\", L"\\\\?\\C:\\"},
      {"C:\\dir.\\name ", L"\\\\?\\C:\\dir.\\name "},
      {"\\\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
      {"\\\\?\\C:\\as is", L"\\\\?\\C:\\as is"},
      {"C:\\a\\..\\b/c.", L"\\\\?\\C:\\b\\c"},  // not plain: the system's parsing
  };
  for (const auto& c : cases) EXPECT_EQ(ToWinPath(c.path), c.literal) << c.path;
  // Here the trailing dot and space go, although the path has no ".." or "/".
  EXPECT_EQ(ToParsedWinPath("C:\\dir\\name. "), L"\\\\?\\C:\\dir\\name");
}

class AnsiCodePage1251 : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running.
    if (GetACP() != 1251) GTEST_SKIP() << "needs the ANSI code page 1251, have " << GetACP();
  }
};

TEST_F(AnsiCodePage1251, NativeTextsReachTheSystemEncodingAndBack) {
  const struct {
    std::string native;
    std::string system;
  } cases[] = {
      {"Создать Индекс", "\xD1\xEE\xE7\xE4\xE0\xF2\xFC \xC8\xED\xE4\xE5\xEA\xF1"},
      {"ёЁ №", "\xB8\xA8 \xB9"},
      {"plain.txt", "plain.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NativeToSystem(c.native), c.system) << c.native;
    // Both calls must agree, since native texts are UTF-8 on Windows.
    EXPECT_EQ(ToSystemEncoding(c.native), c.system) << c.native;
    EXPECT_EQ(SystemToNative(c.system), c.native) << c.native;
  }
  EXPECT_FALSE(SystemEncodingIsUtf8());
  EXPECT_FALSE(NativeIsSystemEncoding());
}

// Substitution counts characters, not bytes: the three bytes of the surrogate widen to one unit
// and give a single "?".
TEST_F(AnsiCodePage1251, UnrepresentableCharactersBecomeTheSubstituteNotALookAlike) {
  const struct {
    std::string native;
    std::string system;
  } cases[] = {
      {"日本", "??"},
      {"café", "caf?"},  // best fit would give "cafe"
      {"a\xEF\xBC\xBC"
       "b",
       "a?b"},                // fullwidth backslash must not become "\"
      {"\xED\xA0\x80", "?"},  // an unpaired surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(NativeToSystem(c.native), c.system) << c.native;
}

TEST_F(AnsiCodePage1251, GroupSeparatorIsTheLocalesInTheCodePage) {
  // Russian regional settings group with a no-break space, 0xA0 in 1251.
  EXPECT_EQ(LocaleGroupSeparator(), "\xA0");
}

TEST(WinErrors, CommonNumbersHaveOurRussianText) {
  const struct {
    int code;
    std::string description;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "Не удается найти указанный файл."},
      {ERROR_ACCESS_DENIED, "Отказано в доступе."},
      {kErrorOverflow, "Переполнение"},
  };
  for (const auto& c : cases) {
    const Error e = ErrorFromCode(c.code);
    EXPECT_EQ(e.number, c.code);
    EXPECT_EQ(e.description, c.description);
  }
  EXPECT_TRUE(ErrorFromCode(0).ok());
  // This number has no table entry, so it takes the fallback; the wording depends on the system,
  // and only its presence and encoding are checked.
  const Error unknown = ErrorFromCode(0x2A2A2A);
  EXPECT_EQ(unknown.number, 0x2A2A2A);
  EXPECT_FALSE(unknown.description.empty());
  EXPECT_TRUE(IsValidUtf8(unknown.description));
}

// A web page keeps every character: those the code page lacks become
// numeric references, a pair outside the BMP one reference.
TEST_F(AnsiCodePage1251, WebPageTextsKeepWhatTheCodePageLacks) {
  // é is 0xE9 = 233, and the surrogate pair counts as one code point, 0x1F3B5 = 127925. Plain
  // NativeToSystem on the next line loses the é to "?".
  EXPECT_EQ(NativeToSystemWithReferences("Ёж é \xF0\x9F\x8E\xB5"), "\xA8\xE6 &#233; &#127925;");
  EXPECT_EQ(NativeToSystem("Ёж é"), "\xA8\xE6 ?");
  EXPECT_EQ(SystemEncodingName(), "windows-1251");
}

}  // namespace
}  // namespace vellorin::platform
