#include "platform/encoding_streambuf.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/encoding.h"

namespace vellorin::platform {
namespace {

// Marks every piece it is given, so the test sees where the text was cut; a
// piece that is not whole UTF-8 shows as "<broken>".
// (Appended piece by piece: GCC 12 at -O3 warns falsely, -Wrestrict, on a
// literal prepended to a temporary string.)
std::string Bracket(std::string_view utf8) {
  if (!IsValidUtf8(utf8)) return "<broken>";
  std::string bracketed = "[";
  bracketed += utf8;
  bracketed += ']';
  return bracketed;
}

TEST(CompleteUtf8PrefixTest, StopsBeforeAnUnfinishedCharacterOnly) {
  struct Case {
    std::string text;
    std::size_t prefix;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"ab\xD0", 2},            // the lead of a two-byte character
      {"ab\xD0\x9F", 4},        // П whole
      {"a\xE2\x80", 1},         // two of the three bytes of …
      {"a\xE2\x80\xA6", 4},     // … whole
      {"\xF0\x9F\x8E", 0},      // three of the four bytes of an emoji
      {"\xF0\x9F\x8E\xB5", 4},  // the emoji whole
      {"a\x80", 2},             // a stray continuation byte is no character to wait for
      {"a\xFF", 2},             // nor a byte that starts none
      {"\x9F\x9F\x9F\x9F", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteUtf8Prefix(c.text), c.prefix) << c.text;
}

// Whatever the writes, the text arrives whole at a flush, and a large text
// passes before it in pieces that are whole characters.
TEST(EncodingStreambufTest, PassesWholeCharactersOn) {
  std::stringbuf target;
  EncodingStreambuf buffer(&target, &Bracket);
  std::ostream stream(&buffer);
  stream << "Пес"
         << "\xD0"
         << "\xBD"
         << "и " << std::flush;
  EXPECT_EQ(target.str(), "[Песни ]");

  // 3000 two-byte letters after one ASCII byte: the limit falls inside a
  // character, which waits for the flush.
  const std::string long_text = [] {
    std::string letters = "x";
    for (int i = 0; i < 3000; ++i) letters += "я";
    return letters;
  }();
  target.str("");
  stream << long_text;
  EXPECT_FALSE(target.str().empty()) << "nothing passed on before the flush";
  stream << std::flush;
  const std::string passed = target.str();
  EXPECT_EQ(passed.find("<broken>"), std::string::npos);
  std::string joined;
  for (char c : passed) {
    if (c != '[' && c != ']') joined += c;
  }
  EXPECT_EQ(joined, long_text);
}

// A target that takes nothing (a full disk behind standard output) fails the
// flush, and the stream reports it.
TEST(EncodingStreambufTest, ARefusingTargetFailsTheFlush) {
  class Refusing : public std::streambuf {
   protected:
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    int_type overflow(int_type) override { return traits_type::eof(); }
  } target;
  EncodingStreambuf buffer(&target, &Bracket);
  std::ostream stream(&buffer);
  stream << "итог\n";
  EXPECT_TRUE(stream.good()) << "failed before anything was passed on";
  stream.flush();
  EXPECT_TRUE(stream.bad());
}

}  // namespace
}  // namespace vellorin::platform
