// Facts about the running program and its command line.
#pragma once

#include <string>
#include <string_view>

namespace vellorin::platform {

inline constexpr char kAppTitle[] = "Vellorin";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;

// Full path of the running program file, native bytes ("" if unknown).
std::string ExecutablePath();

// The folder of the running program file with one trailing separator.
std::string AppFolder();

// The running program file's name without folder and without extension.
std::string ExecutableBaseName();

// The command line after the program's name. On POSIX the arguments joined
// by single spaces; on Windows the text as the system holds it, unaltered.
std::string CommandLineText(int argc, char** argv);

// path made absolute against the working directory and normalised lexically:
// "." and ".." parts removed, repeated separators folded, no trailing
// separator except for the root. Native bytes in and out.
std::string MakeAbsolute(std::string_view path);

}  // namespace vellorin::platform
