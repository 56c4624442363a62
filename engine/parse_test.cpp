/*
 * Checks the expansion of template lines, the values of single codes, the folder name behind %1,
 * the cleaning of file names and the test for codes that depend on the run. Expected texts are
 * written in UTF-8 and converted to the system encoding before they are compared. The expansion
 * tests share a fixed clock, whose date and time can be read off the expected values.
 */
#include "engine/parse.h"

#include <gtest/gtest.h>

#include "engine/template.h"
#include "engine/test_host.h"
#include "platform/encoding.h"
#include "platform/test_printing.h"

namespace vellorin::engine {
namespace {

// One template line and its expansion, both in UTF-8; the mode matters to %8 and %9 alone.
struct ExpandCase {
  std::string text;
  std::string expected;
  IndexMode mode = IndexMode::kFilesByMask;
};

void PrintTo(const ExpandCase& c, std::ostream* os) {
  *os << platform::testing::Escaped(c.text) << ", ";
  PrintTo(c.mode, os);
}

class ExpandParametersTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandParametersTest, ExpandsAsWritten) {
  FixedClock clock;
  IndexState state;
  state.total_size = 1234567;
  // The two counts differ so that %9 shows which one was read: 42 in file mode, 7 in folder mode.
  state.file_count = 42;
  state.folder_count = 7;
  const ExpandCase& c = GetParam();
  // The name contains a code of its own, which shows whether inserted text is expanded a second
  // time.
  const std::string folder = Native("/music/Rock 50%1");
  const ParamContext ctx{folder, c.mode, &state, &clock, "."};
  std::string text = platform::ToSystemEncoding(c.text);
  const std::string expected = platform::ToSystemEncoding(c.expected);
  const std::string result = ExpandParameters(text, ctx);
  EXPECT_EQ(result, expected);
  EXPECT_EQ(text, expected) << "the caller's text is overwritten";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandParametersTest,
    ::testing::Values(ExpandCase{"", ""}, ExpandCase{"no parameters", "no parameters"},
                      ExpandCase{"%2.%3.%5 @ %7", "05.03.2005 @ 09:07:03"},
                      ExpandCase{"%4|%6", "05|09:07"}, ExpandCase{"%0", "%0"},
                      ExpandCase{"%a % b", "%a % b"},
                      // The first two characters of "%%1" are stepped over whole.
                      ExpandCase{"%%1", "%%1"}, ExpandCase{"end%", "end%"},
                      // The inserted name holds "%1": never expanded again.
                      ExpandCase{"[%1]", "[Rock 50%1]"}, ExpandCase{"%8", "1.234.567 байт"},
                      ExpandCase{"%9", "42"},
                      ExpandCase{"%8 %9", "н/д 7", IndexMode::kFoldersOnly}));

// "%12" starts like a valid code but has three characters, so it is returned whole and not as the
// value of %1 followed by "2".
TEST(ExpandParameterTest, CodesOfOtherLengthsComeBackUnchanged) {
  FixedClock clock;
  IndexState state;
  const std::string folder = Native("/a");
  const ParamContext ctx{folder, IndexMode::kFilesByMask, &state, &clock, ","};
  EXPECT_EQ(ExpandParameter("%", ctx), "%");
  EXPECT_EQ(ExpandParameter("%12", ctx), "%12");
  EXPECT_EQ(ExpandParameter("%1", ctx), "a");
}

TEST(ExpandParameterTest, EmptyOrZeroTotalIsZeroBytes) {
  FixedClock clock;
  IndexState state;
  const ParamContext ctx{"a", IndexMode::kFilesByMask, &state, &clock, ","};
  const std::string bytes = platform::ToSystemEncoding(" байт");
  EXPECT_EQ(ExpandParameter("%8", ctx), "0" + bytes);
  state.total_size = 0;
  EXPECT_EQ(ExpandParameter("%8", ctx), "0" + bytes);
  // Would wrap to 705,032,704 if the total were cut to 32 bits on its way to the text.
  state.total_size = 5'000'000'000;  // past 32 bits
  EXPECT_EQ(ExpandParameter("%8", ctx), "5,000,000,000" + bytes);
  EXPECT_EQ(ExpandParameter("%9", ctx), "0");
}

TEST(FolderNameTest, LastNonEmptyPiece) {
  const std::pair<std::string, std::string> cases[] = {
      {"/music/Rock", "Rock"}, {"/music/Rock/", "Rock"}, {"/", ""}, {"", ""}, {"/a//", ""},
      {"plain", "plain"},
  };
  // The separator is an argument, so both path styles are checked on every platform.
  for (const auto& [folder, name] : cases) EXPECT_EQ(FolderName(folder, '/'), name) << folder;
  // The colon stays in the name; the first case of the next test shows ReplaceBadChars turning
  // such a "C:" into "C_".
  EXPECT_EQ(FolderName("C:\\", '\\'), "C:");
  EXPECT_EQ(FolderName("\\\\server\\share", '\\'), "share");
}

// Seven characters are replaced; ">" and the double quote are not among them and come through
// unchanged.
TEST(ReplaceBadCharsTest, EverySeparatorAndReservedCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"(index) C:.txt", "(index) C_.txt"},
      {"09:07:03", "09_07_03"},
      {"a\\b/c:d*e?f<g|h>i\"j", "a_b_c_d_e_f_g_h>i\"j"},
      {"", ""},
  };
  // Taken by value: cases is const, and ReplaceBadChars writes its result into text.
  for (auto [text, expected] : cases) {
    std::string replacement = "_";
    EXPECT_EQ(ReplaceBadChars(text, replacement), expected);
    EXPECT_EQ(text, expected);
  }
}

TEST(ReplaceBadCharsTest, PassesRunInOrderOnEachOthersOutput) {
  std::string text = "a\\b:c";
  std::string empty;
  // An empty replacement removes the characters.
  EXPECT_EQ(ReplaceBadChars(text, empty), "abc");
  // The "/" brought in by the backslash pass is replaced by the slash pass.
  std::string backslash = "\\";
  std::string slash_after = "x/";
  // The backslash becomes "x/", then the slash pass turns that "/" into "x/", giving "xx/". The
  // new slash stays, as a pass does not look at its own output.
  EXPECT_EQ(ReplaceBadChars(backslash, slash_after), "xx/");
  // A backslash brought in after the backslash pass stays.
  std::string slash = "/";
  std::string backslash_after = "x\\";
  EXPECT_EQ(ReplaceBadChars(slash, backslash_after), "x\\");
}

// The codes %2 to %9 count as reading the run's state; %0 and %1 do not. Pairs are taken from the
// left: "%%%2" is "%%" and then "%2", hence true, while "%%%%5" is two pairs and a plain 5. In the
// same way "%10" is "%1" and a 0, and "%08" is "%0" and an 8.
TEST(ReadsRunStateTest, CodesAsTheExpansionSeesThem) {
  const std::pair<const char*, bool> cases[] = {
      {"", false},      {"plain", false}, {"%0 %1", false}, {"%", false},
      {"x%", false},    {"%%2", false},   {"%%%2", true},   {"%a%9", true},
      {"%2", true},     {"a %8 b", true}, {"%7", true},     {"%1%0%%", false},
      {"%%%%5", false}, {"%%%%%5", true}, {"%10", false},   {"%08", false},
  };
  for (const auto& [text, reads] : cases)
    EXPECT_EQ(TemplateLine(text).ReadsRunState(), reads) << text;
}

}  // namespace
}  // namespace vellorin::engine
