// Text conversions of the Windows backend (internal to platform/).
//
// Native texts are UTF-8 inside the program. Windows names are UTF-16 and may
// hold unpaired surrogates, which UTF-8 cannot carry; they are kept as their
// generalised three-byte form (WTF-8), so that every name read from a listing
// converts back to exactly the same UTF-16 and stays reachable.
#pragma once

#include <string>
#include <string_view>

namespace vellorin::platform {

// Native (UTF-8, unpaired surrogates allowed) to UTF-16. Malformed bytes
// become U+FFFD.
std::wstring Widen(std::string_view native);

// UTF-16 to native; the exact inverse of Widen for any UTF-16 text.
std::string Narrow(std::wstring_view wide);

// UTF-16 to the ANSI code page (GetACP). Characters it cannot represent become
// the code page's substitute character; no look-alike ("best fit") mapping,
// so that no other character can turn into a separator or a wildcard.
std::string WideToAnsi(std::wstring_view wide);

// The ANSI code page to UTF-16.
std::wstring AnsiToWide(std::string_view ansi);

// Text in any code page the system knows to UTF-16; empty when it knows none
// of that number.
std::wstring CodePageToWide(unsigned code_page, std::string_view text);

// A path as the W functions take it, in the "\\?\" form that has no MAX_PATH
// limit. An absolute path that Win32 parsing would leave unchanged is taken
// literally, so that listed names ending in a dot or a blank stay reachable;
// any other path is made full by the system's parsing first.
std::wstring ToWinPath(std::string_view native);

// The same after the system's parsing in every case (a trailing dot or blank
// of the last part dropped, "/" read as "\\"), as a file name typed by the
// user is read everywhere else on Windows.
std::wstring ToParsedWinPath(std::string_view native);

}  // namespace vellorin::platform
