// Internal to the Windows backend of app_info.h, for its tests.
#pragma once

#include <string>
#include <string_view>

namespace vellorin::platform {

// The text after the program's name in a Windows command line, unaltered but
// for the blanks that separate the two. The name ends at its closing quote
// when it is quoted, else at the first blank.
std::string TextAfterProgramName(std::wstring_view command_line);

}  // namespace vellorin::platform
