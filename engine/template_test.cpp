/*
 * Checks how template text becomes tokens and how a line's tokens expand. Token tests compare the
 * string Describe makes of a line; expansion tests build a ParamContext from a folder, an
 * IndexState and a fixed clock, then look at the texts around the slots or at what a later state
 * may change.
 */
#include "engine/template.h"

#include <gtest/gtest.h>

#include "engine/test_host.h"
#include "platform/test_printing.h"

namespace vellorin::engine {
namespace {

using Kind = TemplateToken::Kind;

// The tokens as "T:text", "P:%1", "E", "F:%{code}" and "B:%{1}", joined by
// "|".
std::string Describe(const TemplateLine& line) {
  std::string out;
  for (const TemplateToken& token : line.tokens()) {
    // Each token adds at least a letter, so out is empty only before the first; a line without
    // tokens gives "".
    if (!out.empty()) out += '|';
    switch (token.kind) {
      case Kind::kText:
        out += "T:" + std::string(line.Text(token));
        break;
      case Kind::kParameter:
        out += "P:" + std::string(line.Text(token));
        break;
      case Kind::kEntry:
        out += "E";
        break;
      case Kind::kField:
        out += "F:" + std::string(line.Text(token));
        break;
      case Kind::kBracedParameter:
        out += "B:" + std::string(line.Text(token));
        break;
    }
  }
  return out;
}

TEST(TemplateLineTest, ReadsTokensAsWritten) {
  // In "%%1 %%0" the second "%%" is one text code, yet the run of text ends in "%0", which is then
  // split off as the marker.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain", "T:plain"},
      {"a%0b%0", "T:a|E|T:b|E"},
      // Codes are stepped over whole: "%%" is text, and so is what follows.
      {"%%1 %%0", "T:%%1 %|E"},
      {"x%1%9y", "T:x|P:%1|P:%9|T:y"},
      {"%a % %", "T:%a % %"},
      {"%{name|csv}%{nam}%{name|xml}", "F:%{name|csv}|T:%{nam}%{name|xml}"},
      {"%{%{time}}", "T:%{|F:%{time}|T:}"},
      {"%{size|json}%", "F:%{size|json}|T:%"},
      {"%{1|html}%{9}%{1|human}%{size|human}%{name|human}",
       "B:%{1|html}|B:%{9}|T:%{1|human}|F:%{size|human}|T:%{name|human}"},
  };
  for (const auto& [text, tokens] : cases) {
    EXPECT_EQ(Describe(TemplateLine(text)), tokens) << platform::testing::Escaped(text);
  }
}

TEST(TemplateLineTest, UnclosedFieldCodesAreOneText) {
  std::string opens;
  for (int i = 0; i < (1 << 20); ++i) opens += "%{";  // 2 MiB
  EXPECT_EQ(Describe(TemplateLine(opens)), "T:" + opens);
  // The last "%{" of opens and "name}" make the field, so one pair less is text.
  EXPECT_EQ(Describe(TemplateLine(opens + "name}")), "T:" + opens.substr(2) + "|F:%{name}");
  // A "}" far from its "%{" closes nothing.
  const std::string far = "%{name" + std::string(1 << 16, ' ') + "}";
  // Only LongestFieldCode() + 1 characters after "%{" are searched for the "}", and 65536 spaces
  // put it past them.
  EXPECT_EQ(Describe(TemplateLine(opens + far)), "T:" + opens + far);
  std::string braces;
  for (int i = 0; i < (1 << 19); ++i) braces += "%{1|";  // 2 MiB
  EXPECT_EQ(Describe(TemplateLine(braces + "csv}")),
            "T:" + braces.substr(0, braces.size() - 4) + "|B:%{1|csv}");
}

struct JoinCase {
  std::string folder;
  std::string line;
  // One more than the slots, so a single text means no marker was made.
  std::vector<std::string> texts;  // around the slots
};

TEST(TemplateLineTest, MarkersComeFromTheJoinedTextsAndValues) {
  FixedClock clock;
  IndexState state;  // no files: %9 is "0"
  // For "%%%9" Join finds the text "%%" before the value "0", takes its last "%" away and opens a
  // slot, which leaves "%" and an empty text.
  const JoinCase cases[] = {
      {"/a%0b", "[%1]", {"[a", "b]"}},
      // The "%" before a value that begins with "0", also across an empty one.
      {"/m", "%%%9", {"%", ""}},
      {"/", "%%%10", {"%", ""}},
      {"/x%", "%1%9!", {"x", "!"}},
      // A field ends the text before it: no marker across it.
      {"/m", "%%%{name}0", {"%%", "0"}},
      {"/m", "%%9", {"%%9"}},
      // A braced value is written as it is, and joins nothing.
      {"/a%0b", "[%{1}]", {"[a%0b]"}},
      {"/", "%%%{1}0", {"%%0"}},
      {"/x%", "%{1}0", {"x%0"}},
  };
  for (const JoinCase& c : cases) {
    const std::string folder = Native(c.folder);
    const ParamContext ctx{folder, IndexMode::kFilesByMask, &state, &clock, ","};
    EXPECT_EQ(TemplateLine(c.line).Expand(ctx).texts, c.texts) << c.folder << " " << c.line;
  }
}

TEST(TemplateLineTest, MayBecomeEntryLineWhereAStateValueCanCompleteAMarker) {
  FixedClock clock;
  IndexState state;
  // Not 0, so that "%%%9" makes no marker yet: MayBecomeEntryLine is meant for a line that is no
  // entry line now.
  state.file_count = 5;
  // In "%%%1%2" of "/" the empty %1 leaves "%" as the last character, so %2 may complete a marker;
  // in "%%1%9" the "1" is text and stands between.
  const struct {
    std::string folder, line, separator;
    bool may;
  } cases[] = {
      {"/m", "%9 %8 %7", ",", false}, {"/m", "%%%9", ",", true},     {"/m", "%8", "%", true},
      {"/m", "%%1%9", ",", false},    {"/x%", "%1%9", ",", true},    {"/", "%%%1%2", ",", true},
      {"/m", "%%%1", ",", false},     {"/x%", "%{1}%9", ",", false}, {"/m", "%{8}", "%", false},
  };
  for (const auto& c : cases) {
    const std::string folder = Native(c.folder);
    const ParamContext ctx{folder, IndexMode::kFilesByMask, &state, &clock, c.separator};
    EXPECT_EQ(TemplateLine(c.line).MayBecomeEntryLine(ctx), c.may) << c.folder << " " << c.line;
  }
}

TEST(TemplateTest, LinesAreThePiecesBetweenCrLf) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"a", {"T:a"}},
      {"a\r\n", {"T:a", ""}},
      {"\r\n%0\r\n", {"", "E", ""}},
      {"a\rb\nc", {"T:a\rb\nc"}},
  };
  for (const auto& [text, lines] : cases) {
    const Template model(text);
    std::vector<std::string> described;
    for (const TemplateLine& line : model.lines()) described.push_back(Describe(line));
    EXPECT_EQ(described, lines) << platform::testing::Escaped(text);
  }
  // One line with such a field is enough; a plain parameter such as %7 is no field.
  EXPECT_TRUE(Template("%1\r\n%{time}").UsesFieldTimes());
  EXPECT_FALSE(Template("%{size}\r\n%7").UsesFieldTimes());
  EXPECT_TRUE(Template("%0\r\n%{ext}").UsesFields());
}

}  // namespace
}  // namespace vellorin::engine
