#include "platform/mask.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/test_printing.h"

namespace vellorin::platform {
namespace {

struct MaskCase {
  std::string mask;
  std::string name;
  bool matches;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << testing::Escaped(c.mask) << " ~ " << testing::Escaped(c.name);
}

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, FollowsTheMaskRule) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(MaskMatcher(c.mask).Matches(c.name), c.matches);
  // A text without ";" is that one mask in a list, blanks and all.
  EXPECT_EQ(MaskList(c.mask).Matches(c.name), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Wildcards, MaskTest,
    ::testing::Values(MaskCase{"*.mp3", "song.mp3", true}, MaskCase{"*.mp3", "SONG.MP3", true},
                      MaskCase{"*.MP3", "a b.Mp3", true}, MaskCase{"*.mp3", ".mp3", true},
                      MaskCase{"*.mp3", "mp3", false}, MaskCase{"*.mp3", "song.mp3.bak", false},
                      MaskCase{"*.mp3", "song.mp33", false}, MaskCase{"*.tar.gz", "a.TAR.GZ", true},
                      MaskCase{"*", ".hidden", true}, MaskCase{"**", "x", true},
                      MaskCase{"a*", "A", true}, MaskCase{"*b*", "abc", true},
                      MaskCase{"*b*", "ac", false}, MaskCase{"a?c", "abc", true},
                      MaskCase{"a?c", "ac", false}, MaskCase{"a?c", "abbc", false},
                      MaskCase{"?", "a", true}, MaskCase{"?", "ab", false},
                      MaskCase{"?*?", "a", false}, MaskCase{"?*?", "ab", true},
                      MaskCase{"a*b*c", "aXbYbZc", true}, MaskCase{"a*b*c", "aXbYbZ", false}));

// "[", "]" and "\" are plain characters; "/" in a mask matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Literals, MaskTest,
    ::testing::Values(MaskCase{"[ab].txt", "[ab].txt", true}, MaskCase{"[ab].txt", "a.txt", false},
                      MaskCase{"a\\b", "a\\b", true}, MaskCase{"a\\*", "a\\x", true},
                      MaskCase{"a\\*", "ax", false}, MaskCase{"a/b", "a/b", false},
                      MaskCase{"*/", "x", false}, MaskCase{"/", "x", false},
                      MaskCase{"", "anything", true}, MaskCase{"", ".x", true}));

// A mask ending in ".*" also matches what the mask without it matches.
INSTANTIATE_TEST_SUITE_P(
    DotStar, MaskTest,
    ::testing::Values(MaskCase{"*.*", "readme", true}, MaskCase{"*.*", "a.b", true},
                      MaskCase{"readme.*", "readme", true},
                      MaskCase{"readme.*", "README.txt", true},
                      MaskCase{"readme.*", "readme.", true}, MaskCase{"readme.*", "readmex", false},
                      MaskCase{"*.*.*", "a.b", true}, MaskCase{"*.*.*", "ab", false},
                      MaskCase{"a?.*", "ab", true}, MaskCase{"a?.*", "a", false},
                      MaskCase{".*", "anything", true}));  // the mask without ".*" is empty

// Case is ignored through the simple uppercase of both sides.
INSTANTIATE_TEST_SUITE_P(
    Unicode, MaskTest,
    ::testing::Values(MaskCase{"Песня*", "песня 1.mp3", true}, MaskCase{"ЁЖ*", "ёжик", true},
                      MaskCase{"*е*", "ЁЖ", false},  // Ё is not Е
                      MaskCase{"?ж", "ёж", true},    // one character, two bytes
                      MaskCase{"???", "ёж", false}, MaskCase{"ß*", "ß.txt", true},
                      MaskCase{"ß*", "SS.txt", false},
                      MaskCase{"ß*", "ẞ.txt", false},  // simple mapping: ß stays
                      MaskCase{"I*", "ı.txt", true}, MaskCase{"i*", "ı.txt", true},
                      MaskCase{"i*", "İ.txt", false},
                      MaskCase{"*.is", "x.ıſ", true},  // non-ASCII uppercasing to ASCII
                      MaskCase{"*.MP3", "x.mp\xD0\x83", false}, MaskCase{"*😀", "a😀", true},
                      MaskCase{"?", "😀", true}));

// A byte that is not UTF-8 is one character, equal only to itself.
INSTANTIATE_TEST_SUITE_P(
    InvalidBytes, MaskTest,
    ::testing::Values(MaskCase{"?", "\xFF", true}, MaskCase{"?", "\xC3", true},
                      MaskCase{"??", "\xE2\x82", true}, MaskCase{"?", "\xE2\x82", false},
                      MaskCase{"*x", "\xFFx", true},
                      MaskCase{"\xFF*",
                               "\xFF"
                               "abc",
                               true},
                      MaskCase{"\xFF*",
                               "\xFE"
                               "abc",
                               false},
                      MaskCase{"?abc",
                               "\xFF"
                               "abc",
                               true},
                      MaskCase{"*.mp3", "\xFF.mp3", true}, MaskCase{"*\xFF", "a\xFF", true},
                      MaskCase{"*\xFF", "a\xC3\xBF", false}));  // ÿ is not the byte FF

struct ListCase {
  std::string typed;
  std::vector<std::string> texts;
  std::vector<std::string> matching, other;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << testing::Escaped(c.typed); }

class MaskListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(MaskListTest, MatchesAnyOfItsMasks) {
  const ListCase& c = GetParam();
  const MaskList list(c.typed);
  EXPECT_EQ(list.texts(), c.texts);
  for (const std::string& name : c.matching) EXPECT_TRUE(list.Matches(name)) << name;
  for (const std::string& name : c.other) EXPECT_FALSE(list.Matches(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, MaskListTest,
    ::testing::Values(ListCase{"*.mp3;*.flac", {"*.mp3", "*.flac"}, {"a.MP3", "b.flac"}, {"c.ogg"}},
                      ListCase{
                          " *.mp3 ;\t*.ogg\t", {"*.mp3", "*.ogg"}, {"a.mp3", "b.ogg"}, {"a.mp3 "}},
                      // Empty masks are dropped, not read as "every name".
                      ListCase{"*.mp3;;", {"*.mp3"}, {"a.mp3"}, {"a.txt"}},
                      ListCase{" ; ", {""}, {"any"}, {}},
                      // Without ";" nothing is trimmed.
                      ListCase{" *.mp3", {" *.mp3"}, {" a.mp3"}, {"a.mp3"}},
                      ListCase{"a/b;*.txt", {"a/b", "*.txt"}, {"x.txt"}, {"a/b"}}));

// Backtracking only to the last star: a mask that would take exponential
// time with naive recursion finishes at once.
TEST(MaskHostileTest, ManyStarsOnALongName) {
  const std::string name(20000, 'a');
  EXPECT_FALSE(MaskMatcher("*a*a*a*a*a*a*a*a*a*a*b").Matches(name));
  EXPECT_TRUE(MaskMatcher("*a*a*a*a*a*a*a*a*a*a*").Matches(name));
  EXPECT_FALSE(MaskMatcher("*?*?*?*?*?*?*?*?*?*b.*").Matches(name));
}

}  // namespace
}  // namespace vellorin::platform
