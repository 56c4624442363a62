// How long a file name is for the file system, and how a name too long is
// made to fit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellorin::platform {

// The limit where the file system names none.
inline constexpr std::size_t kDefaultNameLimit = 255;

// A native name's length in the units the file system's limit counts:
// bytes on POSIX, UTF-16 code units on Windows.
std::size_t NameLength(std::string_view native);

// name when it is at most limit units long (NameLength), else the longest
// start of it that fits together with its extension: cut between two
// characters (UTF-8; a byte that starts no well-formed sequence is one), the
// extension (from the last dot, when that is not the first character) kept
// whole. A name whose extension leaves no room for a character before it is
// cut from the end.
std::string FitName(std::string_view native, std::size_t limit);

}  // namespace vellorin::platform
