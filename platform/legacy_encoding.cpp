/*
 * Keeps the offered encodings in one constant table and answers from it: the whole list, its first
 * entry as the default, or the entry whose name matches. Callers get a view, reference or pointer
 * into that table, which lasts as long as the program, so nothing is copied or freed. Moving
 * another entry to the front changes the default.
 */
#include "platform/legacy_encoding.h"

#include <algorithm>
#include <array>

namespace vellorin::platform {

namespace {

// Names that iconv knows as they are, so the POSIX side needs no table of its own.
constexpr std::array kEncodings = {
    LegacyEncoding{"windows-1251", 1251}, LegacyEncoding{"cp866", 866},
    LegacyEncoding{"koi8-r", 20866},      LegacyEncoding{"koi8-u", 21866},
    LegacyEncoding{"iso-8859-5", 28595},  LegacyEncoding{"windows-1250", 1250},
    LegacyEncoding{"windows-1252", 1252}, LegacyEncoding{"windows-1253", 1253},
    LegacyEncoding{"windows-1254", 1254}, LegacyEncoding{"windows-1257", 1257},
    LegacyEncoding{"iso-8859-1", 28591},  LegacyEncoding{"iso-8859-2", 28592},
    LegacyEncoding{"iso-8859-15", 28605},
};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::span<const LegacyEncoding> LegacyEncodings() { return kEncodings; }

const LegacyEncoding& DefaultLegacyEncoding() { return kEncodings.front(); }

const LegacyEncoding* FindLegacyEncoding(std::string_view name) {
  const auto same = [name](const LegacyEncoding& encoding) {
    // The four-iterator form compares lengths too, so "windows-125" does not match "windows-1251".
    return std::equal(name.begin(), name.end(), encoding.name.begin(), encoding.name.end(),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
  };
  const auto found = std::find_if(kEncodings.begin(), kEncodings.end(), same);
  return found == kEncodings.end() ? nullptr : &*found;
}

}  // namespace vellorin::platform
