#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace vellorin::platform {

PathKind KindOfPath(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? PathKind::kMissing : PathKind::kUnknown;
  return S_ISREG(st.st_mode) ? PathKind::kRegular : PathKind::kOther;
}

int OpenRegularFileForReading(const std::string& path, Error* error) {
  // The kind is asked before the open, so that a device is never opened (an
  // open may have effects there), and again on the descriptor, since the
  // name may have changed in between; O_NONBLOCK keeps a FIFO put there
  // meanwhile from waiting for a writer.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    *error = ErrorFromCode(errno);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = ErrorFromCode(kErrorNotRegularFile);
    return -1;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = ErrorFromCode(errno);
    return -1;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *error = ErrorFromCode(kErrorNotRegularFile);
    return -1;
  }
  // Reads of a regular file never wait anyway; clear the flag all the same.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

Error ReadRegularFile(const std::string& path, std::string* text) {
  text->clear();
  Error error;
  const int fd = OpenRegularFileForReading(path, &error);
  if (fd < 0) return error;
  struct stat st;
  if (fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > kMaxOwnFileSize) {
    close(fd);
    return ErrorFromCode(EFBIG);
  }
  // Read straight into the text, a piece at a time: no buffer on the stack,
  // which may be small.
  constexpr std::size_t kChunk = 65536;
  for (;;) {
    const std::size_t had = text->size();
    text->resize(had + kChunk);
    const ssize_t n = read(fd, text->data() + had, kChunk);
    text->resize(had + (n > 0 ? std::size_t(n) : 0));
    if (n < 0 && errno == EINTR) continue;
    // A file that grows past the limit while it is read fails the same.
    const int code = n < 0 ? errno : text->size() > kMaxOwnFileSize ? EFBIG : 0;
    if (code) {
      error = ErrorFromCode(code);
      text->clear();
      break;
    }
    if (n == 0) break;
  }
  close(fd);
  return error;
}

}  // namespace vellorin::platform
