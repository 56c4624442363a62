#include "platform/terminal_escape.h"

#include <gtest/gtest.h>

namespace vellorin::platform {
namespace {

TEST(TerminalEscapeTest, ControlCharactersAreShownEscapedAndNothingElseChanges) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"plain name.mp3", "plain name.mp3"},
      {"Музыка 日本 🦔 50% \"q\" 'a' C:\\dir",
       "Музыка 日本 🦔 50% \"q\" 'a' C:\\dir"},
      // The retitling sequence of an xterm, and a cursor movement.
      {"evil\x1b]2;PWNED\x07", "evil\\033]2;PWNED\\a"},
      {"\x1b[2J\x1b[H", "\\033[2J\\033[H"},
      {"a\tb\nc\rd\be\vf\fg", "a\\tb\\nc\\rd\\be\\vf\\fg"},
      {std::string("nul\0x", 5), "nul\\000x"},
      {"del\x7f", "del\\177"},
      // C1 controls: CSI (U+009B) acts like ESC [ on many terminals.
      {"c1\xc2\x9b"
       "31m",
       "c1\\302\\23331m"},
      {"nbsp\xc2\xa0ok", "nbsp\xc2\xa0ok"},
      // Bytes that are no character.
      {"bad\xff\xfe", "bad\\377\\376"},
      {"cut\xd0", "cut\\320"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControlCharacters(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vellorin::platform
