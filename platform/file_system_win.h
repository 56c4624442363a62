// The Windows file system's hooks for tests; the file system itself is
// RealFileSystem().
#pragma once

#include <cstdint>

namespace vellorin::platform {

// For tests: every output file opened afterwards finds its folder refusing
// the temporary file, as a folder without the right to add files does, so
// that an existing index is rewritten in place.
void RefuseNewFilesBesideOutput(bool refuse);

// For tests: the first write of a rewrite in place that would carry the
// rewrites afterwards past `bytes` bytes in all writes what fits and fails
// with ERROR_DISK_FULL, as a failing disk would; later writes succeed again.
// -1 takes the failure back.
void FailInPlaceWriteAfter(std::int64_t bytes);

}  // namespace vellorin::platform
