/*
 * Asks isatty about each standard descriptor and treats the system's encoding as that of all three
 * streams.
 */
#include "platform/terminal.h"

#include <unistd.h>

#include <iostream>

#include "platform/encoding.h"

namespace vellorin::platform {

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool StandardStreamsTakeUtf8() { return SystemEncodingIsUtf8(); }

std::string ToStandardStreamEncoding(std::string_view utf8) { return ToSystemEncoding(utf8); }

// POSIX streams are usable as the process inherits them, so nothing needs attaching.
void AttachStandardStreams() {}

std::ostream& StandardOutputBytes() { return std::cout; }

}  // namespace vellorin::platform
