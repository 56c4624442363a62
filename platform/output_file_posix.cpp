// The index file on POSIX: written to a temporary in the same folder and
// renamed over the target on commit.
#include "platform/output_file_posix.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <random>

namespace vellorin::platform {

namespace {

class PosixOutputFile : public OutputFile {
 public:
  // fd is open for writing; temp is the temporary file to rename over target
  // on commit, or empty when the file is written in place.
  PosixOutputFile(int fd, std::string temp, std::string target)
      : fd_(fd), temp_(std::move(temp)), target_(std::move(target)) {
    buffer_.reserve(kBufferSize);
  }

  ~PosixOutputFile() override {
    if (fd_ >= 0) close(fd_);
    if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
  }

  Error Write(std::string_view bytes) override {
    if (failure_) return failure_;
    if (buffer_.size() + bytes.size() <= kBufferSize) {
      buffer_.append(bytes);
      return {};
    }
    if (Error error = Flush()) return error;
    if (bytes.size() >= kBufferSize) return WriteOut(bytes);
    buffer_.append(bytes);
    return {};
  }

  Error Commit() override {
    if (failure_) return failure_;
    if (Error error = Flush()) return error;
    // A FIFO or a device cannot be synced (EINVAL): nothing is kept there.
    if (fsync(fd_) != 0 && errno != EINVAL) return Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) return Fail(errno);
    if (!temp_.empty() && rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
    committed_ = true;
    return {};
  }

 private:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  Error Flush() {
    if (buffer_.empty()) return {};
    Error error = WriteOut(buffer_);
    buffer_.clear();
    return error;
  }

  Error WriteOut(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return Fail(errno);
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
  }

  // A failed file stays failed: later writes and the commit report the same.
  Error Fail(int code) {
    failure_ = ErrorFromCode(code);
    return failure_;
  }

  int fd_;
  std::string temp_;
  std::string target_;
  std::string buffer_;
  Error failure_;
  bool committed_ = false;
};

// Short, hidden and never mistaken for an index: ".vlr" and six random
// letters or digits.
std::string TemporaryName() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(getpid()));
  std::string name = ".vlr";
  std::uniform_int_distribution<int> pick(0, int(sizeof kChars) - 2);
  for (int i = 0; i < 6; ++i) name += kChars[pick(random)];
  return name;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// Gives a new file the owner of the one it replaces. Only the superuser may
// give a file away; for anyone else this fails and the file stays theirs.
void KeepOwner(int fd, const struct stat& replaced) {
  if (replaced.st_uid == geteuid() && replaced.st_gid == getegid()) return;
  if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0) return;
}

std::unique_ptr<OutputFile> Failed(int code, Error* error) {
  *error = ErrorFromCode(code);
  return nullptr;
}

// Empties the file and writes it where it is: nothing to roll back.
std::unique_ptr<OutputFile> OpenInPlace(const std::string& path, Error* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Failed(errno, error);
  return std::make_unique<PosixOutputFile>(fd, "", path);
}

}  // namespace

std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path_in, Error* error) {
  // Through a link to a file, the file it leads to is the one replaced, as
  // opening the link for output would write that file.
  std::string path = path_in;
  struct stat st;
  const bool exists = stat(path_in.c_str(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) return Failed(EISDIR, error);
    struct stat link;
    if (lstat(path_in.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      if (char* resolved = realpath(path_in.c_str(), nullptr)) {
        path = resolved;
        free(resolved);
      }
    }
    // A file the user may not write is not replaced either.
    const int probe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return Failed(errno, error);
    close(probe);
    // A device or a FIFO is written, not replaced by a file.
    if (!S_ISREG(st.st_mode)) return OpenInPlace(path, error);
  }

  const std::string folder = FolderOf(path);
  int create_error = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temp = folder + TemporaryName();
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (exists) {
        // The replacement keeps the replaced file's owner where that is
        // allowed (changing it first, as it clears set-id bits) and its
        // permission bits.
        KeepOwner(fd, st);
        if (fchmod(fd, st.st_mode & 07777) != 0) {
          const int code = errno;
          close(fd);
          unlink(temp.c_str());
          return Failed(code, error);
        }
      }
      return std::make_unique<PosixOutputFile>(fd, std::move(temp), path);
    }
    create_error = errno;
    if (create_error != EEXIST) break;
  }
  // A folder that takes no new file: an existing file is written in place,
  // the only way there.
  if (exists && (create_error == EACCES || create_error == EPERM)) return OpenInPlace(path, error);
  return Failed(create_error, error);
}

}  // namespace vellorin::platform
