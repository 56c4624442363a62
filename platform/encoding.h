// Conversions between the program's texts (UTF-8) and the system encoding.
//
// "Native" texts are bytes as the file system and the command line hold them:
// the locale's codeset. Names are kept native everywhere so that nothing on
// disk becomes unreachable because of its name; they are converted only for
// display.
#pragma once

#include <string>
#include <string_view>

namespace vellorin::platform {

// True when the system encoding is UTF-8 (then most conversions are copies).
bool SystemEncodingIsUtf8();

// The system encoding's name as a web page declares it ("UTF-8",
// "windows-1251", "KOI8-R").
std::string SystemEncodingName();

// UTF-8 text to the system encoding; characters it cannot represent become "?".
std::string ToSystemEncoding(std::string_view utf8);

// Native bytes to UTF-8 for display; undecodable bytes become U+FFFD.
std::string NativeToDisplay(std::string_view native);

// Native bytes (a path or a name) to the system encoding, for the index file.
// The identity on POSIX, where names are kept in the locale's codeset; on
// Windows, where native texts are UTF-8, a conversion to the ANSI code page.
std::string NativeToSystem(std::string_view native);

// The same for a web page: each character the system encoding lacks becomes
// a numeric character reference ("&#1025;") instead of "?".
std::string NativeToSystemWithReferences(std::string_view native);

// True when native texts are already in the system encoding (POSIX), so
// NativeToSystem and SystemToNative are copies that callers may skip.
bool NativeIsSystemEncoding();

// The reverse: a text in the system encoding (an expanded file name) to
// native bytes for opening it. The identity on POSIX.
std::string SystemToNative(std::string_view system);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace vellorin::platform
