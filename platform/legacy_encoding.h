// The eight-bit code pages that old music tags are written in without saying
// so (ID3v1, and ID3v2 frames that declare ISO-8859-1 but hold, say,
// Windows-1251 bytes), and their conversion to the program's UTF-8.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vellorin::platform {

struct LegacyEncoding {
  std::string_view name;  // as settings and the command line write it: "windows-1251"
  unsigned code_page;     // the Windows code page number
};

// Every encoding offered, the default first.
std::span<const LegacyEncoding> LegacyEncodings();

// Windows-1251: most such tags the program's users meet are Russian.
const LegacyEncoding& DefaultLegacyEncoding();

// The encoding of that name, letter case ignored ("Windows-1251", "cp866"),
// or nullptr.
const LegacyEncoding* FindLegacyEncoding(std::string_view name);

// Bytes in the encoding to UTF-8. A byte the code page leaves undefined
// becomes U+FFFD (or the system's own mapping of it on Windows).
std::string LegacyToUtf8(std::string_view bytes, const LegacyEncoding& encoding);

}  // namespace vellorin::platform
