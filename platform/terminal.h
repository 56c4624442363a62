// The standard streams: whether they are attached to a terminal, and the
// encoding they take text in.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace vellorin::platform {

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// True when the standard streams take the program's texts (UTF-8) as they are.
// On POSIX they take the locale's codeset; on Windows, once
// AttachStandardStreams has run, UTF-8.
bool StandardStreamsTakeUtf8();

// utf8 in the encoding of the standard streams; a character it lacks becomes
// "?".
std::string ToStandardStreamEncoding(std::string_view utf8);

// Points std::cin, std::cout and std::cerr at buffers that take and give
// UTF-8 on Windows: a console is written with WriteConsoleW and read with
// ReadConsoleW (UTF-16, whatever its code page); a file or a pipe is written
// in the ANSI code page, as the index is, and read unchanged. Nothing on
// POSIX, where the standard streams are given the locale's codeset
// (StandardStreamsTakeUtf8). Call once, after setlocale and before any
// output.
void AttachStandardStreams();

// Standard output for bytes that are already in their final encoding (an
// index): written as they are, no conversion, no change of line ends.
std::ostream& StandardOutputBytes();

}  // namespace vellorin::platform
