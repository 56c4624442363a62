// POSIX terminals take the locale's codeset; input is passed on unchanged.
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "platform/encoding.h"
#include "platform/standard_streams.h"

namespace vellorin::platform {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

TextSinkBuffer::Sink FdSink(int fd) {
  return [fd](std::string_view utf8) { return WriteAll(fd, ToSystemEncoding(utf8)); };
}

}  // namespace

void AttachStandardStreams() {
  // Never freed: the streams are flushed once more after static objects die.
  std::cout.rdbuf(new TextSinkBuffer(FdSink(STDOUT_FILENO)));
  std::cerr.rdbuf(new TextSinkBuffer(FdSink(STDERR_FILENO)));
}

}  // namespace vellorin::platform
