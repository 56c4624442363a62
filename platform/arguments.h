// The program's arguments as native texts.
#pragma once

#include <string>
#include <vector>

namespace vellorin::platform {

// The arguments after the program's name, native. On Windows they are read
// from the UTF-16 command line, since argv holds them in the ANSI code page,
// which loses every character it cannot represent.
std::vector<std::string> NativeArguments(int argc, char** argv);

}  // namespace vellorin::platform
