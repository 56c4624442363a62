#include "platform/atomic_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/regular_file.h"

namespace vellorin::platform {

namespace {

// Hidden, so that folder watchers skip it; mkstemp fills in the X's.
constexpr char kTemporaryName[] = ".vellorin.tmp-XXXXXX";

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned mode) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code ignored;
  fs::create_directories(target.parent_path(), ignored);
  // A name of its own length, not the target's: a target name of the folder's
  // full 255 bytes must still have a temporary beside it.
  std::string temp = (target.parent_path() / kTemporaryName).string();
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, static_cast<mode_t>(mode)) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk only with the folder.
  int dir = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::string read;
  if (ReadRegularFile(path, &read)) return false;
  *text = std::move(read);
  return true;
}

}  // namespace vellorin::platform
