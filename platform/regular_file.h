// Reading the program's own files (settings, the key store, the file
// managers' menu files) without ever blocking on whatever stands at their
// names: only a regular file is opened, a FIFO, a device, a socket or a
// folder is refused before it could be opened for reading.
#pragma once

#include <cstddef>
#include <string>

#include "platform/error.h"

namespace vellorin::platform {

// What stands at a path (links followed).
enum class PathKind {
  kMissing,  // nothing (or a dangling link)
  kRegular,  // a regular file
  kOther,    // a folder, FIFO, device or socket
  kUnknown,  // the query failed (no permission on the folder, a loop)
};
PathKind KindOfPath(const std::string& path);

// Opens path (native bytes, links followed) for reading when it is a regular
// file. Never blocks. Returns the descriptor (close-on-exec), or -1 with
// *error set: ENOENT when missing, kErrorNotRegularFile when something else
// stands there, the open's own failure otherwise.
int OpenRegularFileForReading(const std::string& path, Error* error);

// The largest of the program's own files that is read: far past anything it
// writes, so that a hostile or damaged file (a sparse one of exabytes) can
// neither exhaust memory nor keep the reader busy.
inline constexpr std::size_t kMaxOwnFileSize = std::size_t(16) << 20;

// The whole content of the regular file at path, as OpenRegularFileForReading
// opens it. On failure *text is empty and the error is returned; a file
// larger than kMaxOwnFileSize fails with EFBIG before much of it is read.
Error ReadRegularFile(const std::string& path, std::string* text);

}  // namespace vellorin::platform
