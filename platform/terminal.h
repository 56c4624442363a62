// The standard streams: whether they are attached to a terminal, and the
// encoding they take text in.
#pragma once

#include <string>
#include <string_view>

namespace vellorin::platform {

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// True when the standard streams take the program's texts (UTF-8) as they are.
// On POSIX they take the locale's codeset; on Windows they are given UTF-8.
bool StandardStreamsTakeUtf8();

// utf8 in the encoding of the standard streams; a character it lacks becomes
// "?".
std::string ToStandardStreamEncoding(std::string_view utf8);

}  // namespace vellorin::platform
