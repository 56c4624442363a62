/*
 * Checks how template lines turn into index lines and how the HTML, CSV and JSON filters escape
 * values. The line tests run the whole path: TemplateLine parses the text, Expand fills in the
 * parameters and splits the line at its slots, and AppendEntry writes one entry with CR LF. The
 * filter tests call the append functions directly, with no template and no conversion between
 * encodings. A fixed clock and a hand-filled IndexState keep the expected text constant.
 */
#include "engine/entry_fields.h"

#include <gtest/gtest.h>

#include "engine/template.h"
#include "engine/test_host.h"
#include "platform/encoding.h"
#include "platform/test_printing.h"

namespace vellorin::engine {
namespace {

struct LineCase {
  std::string line;      // UTF-8
  std::string expected;  // for the entry below; "$" stands for the platform's separator
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase; without it a failing case would be reported as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << platform::testing::Escaped(c.line); }

// Applied to the expected text only, so a "$" there can't stand for itself.
std::string WithSeparators(std::string text) {
  for (char& c : text) {
    if (c == '$') c = platform::PathSeparator();
  }
  return text;
}

class EntryLineTest : public ::testing::TestWithParam<LineCase> {};

// One file "Rock/Live/Gig <1>.mp3" of 1234 bytes, modified 2024-02-29 13:05:09 UTC.
TEST_P(EntryLineTest, ExpandsTheEntry) {
  FixedClock clock;
  IndexState state;
  // The value "%9" gives in the cases below.
  state.file_count = 3;
  // The folder's own name is the text of a field, so a second scan of the expanded "%1" would show
  // up as the entry's name.
  const std::string folder = Native("/music/My %{name}");
  const ParamContext ctx{folder, IndexMode::kFilesByMask, &state, &clock, " "};
  // The prefix ends in a separator: "%{path}" joins it to the name as it is, and "%{dir}" drops
  // its last character.
  const std::string prefix = Native("Rock/Live/");
  const ListedEntry entry{prefix, "Gig <1>.mp3", false, 1234, 1709211909};
  // Converted first because AppendEntry copies the line's texts unchanged and converts only the
  // values.
  const EntryLine line = TemplateLine(platform::ToSystemEncoding(GetParam().line)).Expand(ctx);
  std::string out;
  FieldBuffers buffers;
  AppendEntry(out, line, entry, ctx, buffers);
  EXPECT_EQ(out, platform::ToSystemEncoding(WithSeparators(GetParam().expected)) + "\r\n");
}

// The date is built in two steps: day 29, month 2 and 2024 / 100 give "29.02.20", then the year's
// last two digits add "24".
INSTANTIATE_TEST_SUITE_P(
    Fields, EntryLineTest,
    ::testing::Values(
        LineCase{"%{name}|%{dir}|%{ext}|%{path}|%{size}|%{date}|%{time}",
                 "Gig <1>.mp3|Rock$Live|mp3|Rock$Live$Gig <1>.mp3|1234|29.02.2024|13:05:09"},
        LineCase{"%0 %{size} %0", "Rock$Live$Gig <1>.mp3 1234 Rock$Live$Gig <1>.mp3"},
        LineCase{"<td>%{name|html}</td>", "<td>Gig &lt;1&gt;.mp3</td>"},
        LineCase{"\"%{name|json}\"", "\"Gig <1>.mp3\""},
        // Only a size has a form for people: 1234 bytes are 1.205 КБ.
        LineCase{"%{size|human} %{name|human}", "1,2 КБ %{name|human}"},
        // Unknown names and filters, and a "%{" without "}", stay as written.
        LineCase{"%{nam} %{name|xml} %{name", "%{nam} %{name|xml} %{name"},
        // Parameters are expanded in the same pass; "%%" steps over the "{".
        LineCase{"%9 %%{name} %{name}", "3 %%{name} Gig <1>.mp3"},
        // %1's value holds a field's text: it is never scanned again.
        LineCase{"%1: %{ext}", "My %{name}: mp3"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// An empty prefix gives an empty "%{dir}". The folder's 99 bytes are never printed, and "|human"
// appends nothing for the empty value. The extension is taken from folders too ("old"), but a dot
// at the start of a name begins none.
TEST(EntryLineTest, FolderEntryHasNoSizeAndTopEntryNoFolder) {
  FixedClock clock;
  IndexState state;
  const ParamContext ctx{"/m", IndexMode::kFoldersOnly, &state, &clock, " "};
  const EntryLine line =
      TemplateLine("[%{dir}][%{size}][%{ext}][%{name}][%{size|human}]").Expand(ctx);
  std::string out;
  FieldBuffers buffers;
  AppendEntry(out, line, ListedEntry{"", "Rock.old", true, 99, 0}, ctx, buffers);
  // Reuses the buffers of the folder entry, so a value left over from it would appear here.
  AppendEntry(out, line, ListedEntry{"", ".hidden", false, 5, 0}, ctx, buffers);
  EXPECT_EQ(out,
            platform::ToSystemEncoding("[][][old][Rock.old][]\r\n[][5][][.hidden][5 байт]\r\n"));
}

TEST(EntryLineTest, LineWithoutFieldsSplitsAtEachEntryCode) {
  FixedClock clock;
  IndexState state;
  const ParamContext ctx{"/m", IndexMode::kFilesByMask, &state, &clock, " "};
  // "%%" shields a following "{" but not a "0": the first "%" stays as text and "%0" is still a
  // slot, hence "b%". Two slots always lie between three texts.
  const EntryLine line = TemplateLine("a%0b%%0c").Expand(ctx);
  EXPECT_EQ(line.texts, (std::vector<std::string>{"a", "b%", "c"}));
  EXPECT_EQ(line.slots.size(), 2u);
  EXPECT_FALSE(TemplateLine("%1 %9 %{x}").Expand(ctx).IsEntryLine());
}

// "%0" makes an entry line but doesn't count as a field, and "%7" is not an entry's time.
TEST(UsesFieldsTest, FindsFieldsAsTheExpansionMeetsThem) {
  EXPECT_TRUE(TemplateLine("a %{name|csv} b").UsesFields());
  EXPECT_FALSE(TemplateLine("%0 %1 %{nope} %{name").UsesFields());
  EXPECT_FALSE(TemplateLine("%%{name}").UsesFields());
  EXPECT_TRUE(TemplateLine("%{size} %{time|json}").UsesFieldTimes());
  EXPECT_FALSE(TemplateLine("%{size} %{name} %7").UsesFieldTimes());
}

// The json text has no outer quotes, since the template supplies them; the csv text includes those
// the filter adds.
struct EscapeCase {
  std::string value;
  std::string html, csv, json;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << platform::testing::Escaped(c.value); }

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, EscapesForEachFormat) {
  const EscapeCase& c = GetParam();
  // Appended after what the text already holds.
  for (const auto& [append, expected] :
       {std::pair{&AppendHtml, c.html}, {&AppendCsv, c.csv}, {&AppendJson, c.json}}) {
    // The "<" already in the text must survive the HTML filter, which may escape only what it
    // appends.
    std::string out = "<";
    append(out, c.value);
    EXPECT_EQ(out, "<" + expected);
  }
}

// In CSV the apostrophe goes inside the quotes: "+7;" is quoted for its ";" and becomes "'+7;". In
// JSON each ill-formed byte is replaced singly, so C0 AF z E2 82 gives two U+FFFD, "z" and two
// more; this column holds only where IllFormedBytesStay() is false.
INSTANTIATE_TEST_SUITE_P(
    Values, EscapeTest,
    ::testing::Values(EscapeCase{"plain.mp3", "plain.mp3", "plain.mp3", "plain.mp3"},
                      EscapeCase{"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d&#39;", "\"a&b<c>\"\"d'\"",
                                 "a&b<c>\\\"d'"},
                      EscapeCase{"x;y", "x;y", "\"x;y\"", "x;y"},
                      EscapeCase{"line\r\nnext\t\\\x01", "line&#13;&#10;next\t\\\x01",
                                 "\"line\r\nnext\t\\\x01\"", "line\\r\\nnext\\t\\\\\\u0001"},
                      EscapeCase{"=1+1", "=1+1", "'=1+1", "=1+1"},
                      EscapeCase{"+7;", "+7;", "\"'+7;\"", "+7;"},
                      EscapeCase{"-x", "-x", "'-x", "-x"}, EscapeCase{"@x", "@x", "'@x", "@x"},
                      EscapeCase{"a=b", "a=b", "a=b", "a=b"}, EscapeCase{"", "", "", ""},
                      // Blanks before a formula's mark do not hide it.
                      EscapeCase{" =1+1", " =1+1", "' =1+1", " =1+1"},
                      EscapeCase{"\t@x", "\t@x", "'\t@x", "\\t@x"},
                      EscapeCase{"\n -x", "&#10; -x", "\"'\n -x\"", "\\n -x"},
                      EscapeCase{" a=b", " a=b", " a=b", " a=b"},
                      // Bytes that are no UTF-8 (a lone byte, a sequence cut
                      // short, an overlong one) are kept by the others.
                      EscapeCase{"Д\xff\"\xD0", "Д\xff&quot;\xD0", "\"Д\xff\"\"\xD0\"",
                                 "Д\xEF\xBF\xBD\\\"\xEF\xBF\xBD"},
                      EscapeCase{"\xC0\xAFz\xE2\x82", "\xC0\xAFz\xE2\x82", "\xC0\xAFz\xE2\x82",
                                 "\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace vellorin::engine
