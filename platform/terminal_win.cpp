#include <windows.h>

#include "platform/terminal.h"

namespace vellorin::platform {

namespace {

// A console, not a file, pipe or the null device (all of which GetConsoleMode
// refuses).
bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

bool StandardInputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool StandardOutputIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }
bool StandardErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

bool StandardStreamsTakeUtf8() { return true; }

std::string ToStandardStreamEncoding(std::string_view utf8) { return std::string(utf8); }

}  // namespace vellorin::platform
