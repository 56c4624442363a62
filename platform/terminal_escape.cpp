/*
 * Copies text one decoded UTF-8 unit at a time, turning control characters and malformed bytes
 * into backslash escapes.
 */
#include "platform/terminal_escape.h"

#include "platform/utf8.h"

namespace vellorin::platform {

namespace {

void AppendOctal(std::string& out, unsigned char byte) {
  out += '\\';
  // The byte is split into 2, 3 and 3 bits, so there are always three digits: 0x9B gives 2, 3, 3.
  out += char('0' + (byte >> 6));
  out += char('0' + ((byte >> 3) & 7));
  out += char('0' + (byte & 7));
}

char LetterEscape(char32_t c) {
  switch (c) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\v':
      return 'v';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    default:
      return 0;
  }
}

}  // namespace

std::string EscapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Unit unit = DecodeUtf8(text, pos);
    const bool control =
        unit.valid && (unit.value < 0x20 || (unit.value >= 0x7F && unit.value < 0xA0));
    if (!unit.valid || control) {
      // A malformed unit skips the letter lookup; 0 from LetterEscape also leads to octal.
      if (const char letter = unit.valid ? LetterEscape(unit.value) : 0) {
        out += '\\';
        out += letter;
      } else {
        // Escapes the encoded bytes, not the code point: U+0085 is C2 85 and becomes \302\205.
        for (unsigned i = 0; i < unit.length; ++i)
          AppendOctal(out, static_cast<unsigned char>(text[pos + i]));
      }
    } else {
      out.append(text.substr(pos, unit.length));
    }
    // The loop ends only if unit.length is at least 1, for malformed input too.
    pos += unit.length;
  }
  return out;
}

}  // namespace vellorin::platform
