// UTF-8 decoding shared by the mask matcher, the name order and the
// encodings. Strict: overlong forms, surrogates and values past U+10FFFF are
// not valid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellorin::platform {

// One unit of a byte string: a code point, or a single byte that does not
// start a well-formed sequence.
struct Utf8Unit {
  char32_t value;   // the code point, or the byte itself when !valid
  unsigned length;  // bytes taken, 1 to 4
  bool valid;
};

// Decodes the unit that starts at p; n > 0 bytes remain.
inline Utf8Unit DecodeUtf8(const unsigned char* p, std::size_t n) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1, true};
  auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < n && p[i] >= lo && p[i] <= hi;
  };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (cont(1)) return {char32_t((b0 & 0x1F) << 6 | (p[1] & 0x3F)), 2, true};
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    // E0 needs A0.. (no overlongs), ED stops at 9F (no surrogates).
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
    if (cont(1, lo, hi) && cont(2)) {
      return {char32_t((b0 & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)), 3, true};
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    // F0 needs 90.. (no overlongs), F4 stops at 8F (nothing past U+10FFFF).
    const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (cont(1, lo, hi) && cont(2) && cont(3)) {
      return {
          char32_t((b0 & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F)), 4,
          true};
    }
  }
  return {b0, 1, false};
}

inline Utf8Unit DecodeUtf8(std::string_view text, std::size_t pos) {
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + pos, text.size() - pos);
}

// The length of utf8 in UTF-16 code units, as a text field counts it: two
// for a code point past U+FFFF, one for any other unit (a bad byte too).
inline std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Unit unit = DecodeUtf8(utf8, at);
    units += unit.valid && unit.value > 0xFFFF ? 2 : 1;
    at += unit.length;
  }
  return units;
}

// True when the bytes are well-formed UTF-8.
inline bool IsWellFormedUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const Utf8Unit unit = DecodeUtf8(p + i, n - i);
    if (!unit.valid) return false;
    i += unit.length;
  }
  return true;
}

// Writes the UTF-8 form of a code point (a valid scalar value) at out, which
// has room for four bytes; returns its end.
inline char* WriteUtf8(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = char(c);
  } else if (c < 0x800) {
    *out++ = char(0xC0 | (c >> 6));
    *out++ = char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = char(0xE0 | (c >> 12));
    *out++ = char(0x80 | ((c >> 6) & 0x3F));
    *out++ = char(0x80 | (c & 0x3F));
  } else {
    *out++ = char(0xF0 | (c >> 18));
    *out++ = char(0x80 | ((c >> 12) & 0x3F));
    *out++ = char(0x80 | ((c >> 6) & 0x3F));
    *out++ = char(0x80 | (c & 0x3F));
  }
  return out;
}

// Appends the UTF-8 form of a code point (a valid scalar value).
inline void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, WriteUtf8(bytes, c));
}

}  // namespace vellorin::platform
