/*
 * Reads through one owned descriptor with pread, so reads share no file position and the order of
 * calls does not matter.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/random_access_file.h"
#include "platform/regular_file.h"

namespace vellorin::platform {

std::optional<RandomAccessFile> RandomAccessFile::Open(std::string_view path) {
  Error error;
  const int fd = OpenRegularFileForReading(std::string(path), &error);
  if (fd < 0) return std::nullopt;
  struct stat st;
  // Asks the descriptor, not the path, so the size is that of the file opened even if the name
  // changes meanwhile.
  if (fstat(fd, &st) != 0) {
    close(fd);
    return std::nullopt;
  }
  return RandomAccessFile(fd, st.st_size);
}

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : handle_(other.handle_), size_(other.size_) {
  // Otherwise both destructors would close the same descriptor.
  other.handle_ = -1;
}

RandomAccessFile::~RandomAccessFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

std::int64_t RandomAccessFile::ReadAt(std::int64_t offset, void* out, std::size_t n) const {
  for (;;) {
    const ssize_t got = pread(static_cast<int>(handle_), out, n, static_cast<off_t>(offset));
    // Only an interrupted read is repeated; a short count is returned as it is.
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace vellorin::platform
