// Unicode simple uppercase mapping (one code point to one, e.g. "ß" stays
// "ß"), from a table fixed at build time, so that the case rule of masks and
// of the name order is the same on every machine and in every locale.
#pragma once

namespace vellorin::platform {

struct UnicodeVersion {
  int major = 0;
  int minor = 0;
};

// The Unicode version the table was made from.
UnicodeVersion CaseTableVersion();

// Code points past ASCII.
char32_t SimpleUpperBeyondAscii(char32_t c);

// The simple uppercase of a code point; anything that is not a lowercase
// letter with a mapping comes back unchanged.
inline char32_t SimpleUpper(char32_t c) {
  if (c < 0x80) return c - U'a' < 26u ? c - 32 : c;
  return SimpleUpperBeyondAscii(c);
}

}  // namespace vellorin::platform
