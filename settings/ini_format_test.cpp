/*
 * Checks the INI text form in both directions, from single values up to whole files. Fixed tables
 * pin how a text is escaped and how hand-written values are read, and literal files pin how lines,
 * sections and names are parsed and laid out. The last test has no expected output: it sends
 * random input through writing and reading and compares only the meaning. Everything stays in
 * memory and the tests share no state, so their order does not matter.
 */
#include "settings/ini_format.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vellorin::settings {
namespace {

using namespace std::string_literals;

// The escaped form of texts, exactly as the settings file has always held
// them, and back.
TEST(IniFormatTest, TextsAreEscapedAsTheFileHoldsThem) {
  // A hex escape has no end mark, so a hex digit right after one must be escaped too: after \x1
  // the "a" becomes \x61, after \x1f the "9" becomes \x39, while "g" is no hex digit and stays.
  // The C++ literals are split for the same reason, and the s suffix keeps the text from ending at
  // its NUL.
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"", ""},
      {"*.mp3", "*.mp3"},
      {"(index) %1.txt", "(index) %1.txt"},
      {"Индекс для \"%1\":\r\n%0\r\n", "Индекс для \\\"%1\\\":\\r\\n%0\\r\\n"},
      {"back\\slash", "back\\\\slash"},
      {"a, b", "\"a, b\""},
      {"semi;colon", "\"semi;colon\""},
      {"x=y", "\"x=y\""},
      {"[1.0]", "[1.0]"},
      {"  blanks  ", "\"  blanks  \""},
      {"\ttab", "\\ttab"},
      {"\a\b\f\v", "\\a\\b\\f\\v"},
      {"\x01"
       "a\x1f"
       "9g",
       "\\x1\\x61\\x1f\\x39g"},
      {"@at", "@@at"},
      {"@@", "@@@"},
      {"nul\0"
       "1"s,
       "@String(nul\\0\\x31)"},
      {"Ёж 🦔 \x7f", "Ёж 🦔 \x7f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(EscapeIniText(c.text), c.escaped);
    // Reads the expected spelling, not the output of EscapeIniText, so a mistake made alike in
    // both directions still shows.
    const IniValue back = UnescapeIniValue(c.escaped);
    EXPECT_EQ(back.text, c.text);
    EXPECT_TRUE(back.plain);
  }
}

// What a hand, or an older writer, may put after "=".
TEST(IniFormatTest, HandWrittenValuesReadAsTheyWereMeant) {
  // Numeric escapes are hex or octal: \x41 is "A", \102 is 66 or "B", and \x without digits adds
  // nothing. A surrogate pair joins into one character (d83e dd94 is U+1F994), while a lone half
  // reads as U+FFFD. A typed name counts only with the right arguments: @Rect with four numbers
  // has no text, with two it is plain text.
  const struct {
    const char* value;
    std::optional<std::string> text;
    bool plain;
  } cases[] = {
      {"  plain  ", "plain", true},
      {"\"  quoted \"  ", "  quoted ", true},
      {"say \"hi\" there", "say hithere", true},
      {"\\x41\\102\\x", "AB", true},
      {"skip\\q\\", "skip", true},
      {"\\x0416\\U", "Ж", true},
      {"\\xd83e\\xdd94", "🦔", true},
      {"\\xd83e", "\xEF\xBF\xBD", true},
      {"@String(abc)", "abc", true},
      {"@ByteArray(abc)", "abc", false},
      {"@Invalid()", std::nullopt, false},
      {"@Variant(\\0\\0\\0\\x7f)", std::nullopt, false},
      {"@Rect(1 2 3 4)", std::nullopt, false},
      {"@Rect(1 2)", "@Rect(1 2)", true},
      {"@Size(1 2)", std::nullopt, false},
      {"@Other(x)", "@Other(x)", true},
      {"a, b", "a, b", false},
      {"x,y,  z ", "x,y,  z", false},
      {"\"q, r\"", "q, r", true},
      {"@@a, b", "@@a, b", false},
      {"@Invalid(), b", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const IniValue value = UnescapeIniValue(c.value);
    EXPECT_EQ(value.text, c.text);
    EXPECT_EQ(value.plain, c.plain);
  }
}

TEST(IniFormatTest, FilesAreParsedAsFarAsTheyAreSound) {
  // "[ general ]" means the keys outside any section, despite its blanks and lower case, whereas
  // "[%General]" is a section really named General. The backslash in "[sect\sub]" stands for "/",
  // and the split at the first "/" makes that key "sub/key" in "sect".
  const IniSections sections = ParseIni(
      "\xEF\xBB\xBF; a comment\r\n"
      "top=1\r\n"
      "[1.0]\r\n"
      "  File = a.txt ;trailing comment\r\n"
      "Template=\"line one\n"
      "line two\"\n"
      "Mask0=first\\\n"
      "  continued\n"
      "no equals sign\n"
      "[[[\n"
      "[ general ]\n"
      "second=2\n"
      "[%General]\n"
      "k=named General\n"
      "[1.0]\n"
      "File=later wins\n"
      "Mask%201=%U0416\n"
      "a\\b=slash\n"
      "[sect\\sub]\n"
      "key=deep\n"
      "[broken\n"
      "x=in broken\n");
  // Gives nullopt for a missing section or key, so a lookup that fails shows as a failed
  // comparison instead of an exception from at().
  const auto text = [&](const std::string& section, const std::string& key) {
    const auto s = sections.find(section);
    if (s == sections.end()) return std::optional<std::string>();
    const auto k = s->second.find(key);
    return k == s->second.end() ? std::optional<std::string>() : k->second.text;
  };
  EXPECT_EQ(text("", "top"), "1");
  EXPECT_EQ(text("", "second"), "2");
  EXPECT_EQ(text("General", "k"), "named General");
  EXPECT_EQ(text("1.0", "File"), "later wins");
  EXPECT_EQ(text("1.0", "Template"), "line one\nline two");
  EXPECT_EQ(text("1.0", "Mask0"), "first  continued");
  EXPECT_EQ(text("1.0", "Mask 1"), "%U0416") << "values keep a %";
  EXPECT_EQ(text("1.0", "a/b"), "slash");
  EXPECT_EQ(text("sect", "sub/key"), "deep");
  EXPECT_EQ(text("broken", "x"), "in broken");
  // File, Template, Mask0, "Mask 1" and "a/b": the second File replaced the first, and the line
  // without "=" added nothing.
  EXPECT_EQ(sections.at("1.0").size(), 5u);
  EXPECT_EQ(sections.size(), 5u);
}

TEST(IniFormatTest, SectionsAndKeysAreWrittenSortedAndReadBack) {
  IniSections sections;
  sections["1.0"]["Template"] = IniText("a\nb");
  sections["1.0"]["AskOverwrite"] = IniText("1");
  sections["ContextMenu"]["Caption"] = IniText("Создать Индекс");
  sections[""]["top"] = IniText("t");
  sections["General"]["x"] = IniText("y");
  sections["Ключ раз"]["a/b"] = IniText("z");
  // Lists as a hand wrote them: kept as they stand, or with quotes or
  // escapes in them, in the written form.
  sections["1.0"]["Hand"] = UnescapeIniValue("a,  b");
  sections["1.0"]["Quoted"] = UnescapeIniValue("\"x\" ,y");
  const std::string text = FormatIni(sections);
  // The order is that of the unescaped names, which is why "[%General]" follows "[ContextMenu]"
  // although "%" sorts before "C". The Cyrillic name comes last because its UTF-8 bytes are above
  // all ASCII.
  EXPECT_EQ(text,
            "[General]\ntop=t\n\n"
            "[1.0]\nAskOverwrite=1\nHand=a,  b\nQuoted=x, y\nTemplate=a\\nb\n\n"
            "[ContextMenu]\nCaption=Создать Индекс\n\n"
            "[%General]\nx=y\n\n"
            "[%U041A%U043B%U044E%U0447%20%U0440%U0430%U0437]\na\\b=z\n");
  const IniSections back = ParseIni(text);
  ASSERT_EQ(back.size(), sections.size());
  for (const auto& [name, keys] : sections) {
    ASSERT_EQ(back.count(name), 1u) << name;
    for (const auto& [key, value] : keys)
      EXPECT_EQ(back.at(name).at(key).stored, value.stored) << key;
    // Only plain values must keep their text; a list may be spelled differently after the rewrite,
    // as Quoted is, so its items are what counts.
    for (const auto& [key, value] : keys) {
      if (value.plain) {
        EXPECT_EQ(back.at(name).at(key).text, value.text) << key;
      }
    }
  }
  EXPECT_EQ(FormatIni({}), "");
  EXPECT_EQ(FormatIni({{"1.0", {}}}), "");
}

// Random texts and random files from the characters the format treats
// specially: every text comes back from its escaped form, and a file that
// was read and written again means the same.
TEST(IniFormatTest, RandomTextsAndFilesSurviveARewrite) {
  const std::string alphabet[] = {"a",    "F",    "0",  "9",    " ",
                                  "\t",   "\n",   "\r", "\\",   "\"",
                                  ";",    ",",    "=",  "[",    "]",
                                  "@",    "%",    "U",  "x",    "/",
                                  "\x01", "\x7f", "Ж",  "🦔", std::string(1, '\0')};
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(22);
  const auto text = [&](std::size_t max) {
    std::string out;
    for (std::size_t n = random() % (max + 1); n > 0; --n)
      out += alphabet[random() % std::size(alphabet)];
    return out;
  };
  // What a file means: the texts, and the items of lists and typed values.
  const auto meaning = [](const IniSections& sections) {
    std::map<std::string, std::pair<std::optional<std::string>, std::vector<std::string>>> out;
    for (const auto& [name, keys] : sections) {
      for (const auto& [key, value] : keys) {
        out[name + "/" + key] = value.plain ? std::pair(value.text, std::vector<std::string>())
                                            : std::pair(std::optional<std::string>(), value.stored);
      }
    }
    return out;
  };
  for (int i = 0; i < 3000; ++i) {
    const std::string original = text(12);
    ASSERT_EQ(UnescapeIniValue(EscapeIniText(original)).text, original) << EscapeIniText(original);
    // Random input is mostly damaged, so the first reading, not the raw text, is what the
    // rewritten file must match.
    const IniSections file = ParseIni(text(40));
    ASSERT_EQ(meaning(ParseIni(FormatIni(file))), meaning(file)) << FormatIni(file);
  }
}

}  // namespace
}  // namespace vellorin::settings
