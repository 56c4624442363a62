// Codesets of the POSIX locale and conversions between them.
#pragma once

#include <string>
#include <string_view>

namespace vellorin::platform {

// The codeset of the current locale's character type (LC_CTYPE).
std::string CurrentCodeset();

// True for UTF-8, and for the plain ASCII of the C and POSIX locales, which
// declare no encoding for bytes past ASCII: there names and texts are taken
// as UTF-8, so that nothing is lost by a conversion.
bool CodesetIsUtf8(std::string_view codeset);

// text from one codeset to another through iconv. A character that the
// target cannot represent, or a byte that does not decode in the source,
// becomes `replacement` (already in the target codeset). Returns false, and
// leaves *out alone, when the pair cannot be converted at all.
bool ConvertCodeset(std::string_view text, const std::string& from, const std::string& to,
                    std::string_view replacement, std::string* out);

}  // namespace vellorin::platform
