// The index file on POSIX. The index is always a regular file in the folder
// it names: written to a temporary there and put in place by a rename, which
// replaces whatever name was there (a link included) and never writes
// through it. Where the file system allows, the temporary has no name at all
// until it is complete (O_TMPFILE), so that not even SIGKILL leaves a part
// behind; elsewhere it is a hidden name that the signal handlers remove.
#include "platform/output_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <random>

#include "platform/in_place_rewrite.h"
#include "platform/scratch_file.h"
#include "platform/temporary_registry_posix.h"

namespace vellorin::platform {

namespace {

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

bool named_temporaries_only = false;

// A descriptor closed on every way out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The existing file as a rewrite in place sees it.
class PosixRewrittenFile : public RewrittenFile {
 public:
  explicit PosixRewrittenFile(int fd) : fd_(fd) {}

  int GetLength(std::int64_t* length) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return errno;
    *length = st.st_size;
    return 0;
  }

  int ReadAt(std::int64_t at, std::string* piece) override {
    for (std::size_t done = 0; done < piece->size();) {
      const ssize_t n =
          pread(fd_, piece->data() + done, piece->size() - done, off_t(at) + off_t(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : EIO;  // the file was cut meanwhile
      done += std::size_t(n);
    }
    return 0;
  }

  int WriteAt(std::int64_t at, std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = pwrite(fd_, bytes.data(), bytes.size(), off_t(at));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return EIO;
      bytes.remove_prefix(std::size_t(n));
      at += n;
    }
    return 0;
  }

  int Reserve(std::int64_t length) override {
    const int code = posix_fallocate(fd_, 0, off_t(length));
    return code == EOPNOTSUPP || code == EINVAL ? 0 : code;
  }

  int SetLength(std::int64_t length) override {
    return ftruncate(fd_, off_t(length)) == 0 ? 0 : errno;
  }

  int Flush() override { return fsync(fd_) == 0 ? 0 : errno; }

 private:
  int fd_;
};

// How the written bytes reach the index name.
enum class Way {
  kUnnamed,  // an O_TMPFILE: linked at the name on commit
  kNamed,    // a hidden temporary renamed over the name on commit
  kInPlace,  // the existing file itself, rewritten on commit
};

class PosixOutputFile : public OutputFile {
 public:
  // temp: the named temporary and its ticket (RememberTemporary), which the
  // file now owns.
  PosixOutputFile(Fd dir, Fd fd, std::string name, Way way, std::string temp = "", int ticket = -1)
      : dir_(std::move(dir)),
        fd_(std::move(fd)),
        name_(std::move(name)),
        temp_(std::move(temp)),
        way_(way),
        ticket_(ticket) {
    if (way_ != Way::kInPlace) buffer_.reserve(kBufferSize);
  }

  ~PosixOutputFile() override {
    fd_.Reset();
    if (!committed_ && !temp_.empty()) unlinkat(dir_.get(), temp_.c_str(), 0);
    ForgetTemporary(ticket_);
  }

  Error Write(std::string_view bytes) override {
    if (failure_) return failure_;
    // In place, everything waits in memory for the commit, so that nothing of
    // the earlier file is overwritten before the room for the new one is
    // reserved.
    if (way_ == Way::kInPlace || buffer_.size() + bytes.size() <= kBufferSize) {
      buffer_.append(bytes);
      return {};
    }
    if (Error error = Flush()) return error;
    if (bytes.size() >= kBufferSize) return WriteOut(bytes);
    buffer_.append(bytes);
    return {};
  }

  Error Sync() override {
    if (failure_) return failure_;
    if (way_ == Way::kInPlace || synced_) return {};
    if (Error error = Flush()) return error;
    if (fsync(fd_.get()) != 0) return Fail(errno);
    synced_ = true;
    return {};
  }

  Error Commit() override {
    if (failure_) return failure_;
    if (way_ == Way::kInPlace) return CommitInPlace();
    if (Error error = Sync()) return error;
    if (way_ == Way::kUnnamed) {
      if (Error error = LinkUnnamed()) return error;
    }
    if (close(fd_.Release()) != 0) return Fail(errno);
    if (renameat(dir_.get(), temp_.c_str(), dir_.get(), name_.c_str()) != 0) return Fail(errno);
    // The rename reaches the disk with the folder: without this a power cut
    // may leave the earlier index, or none.
    fsync(dir_.get());
    committed_ = true;
    return {};
  }

 private:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  // Rewrites the existing file with everything buffered.
  Error CommitInPlace() {
    PosixRewrittenFile file(fd_.get());
    if (const int code = RewriteInPlace(file, buffer_, OpenScratchWherever(RealFileSystem(), ""))) {
      return Fail(code);
    }
    if (close(fd_.Release()) != 0) return Fail(errno);
    committed_ = true;
    return {};
  }

  // Gives the complete file a hidden name beside the index, so that the
  // rename can replace the index atomically (a link cannot replace a name).
  Error LinkUnnamed() {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_.get());
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string temp = TemporaryName();
      // Registered before it has the name, so that a signal in between
      // removes it.
      ForgetTemporary(ticket_);
      ticket_ = RememberTemporary(dir_.get(), temp);
      temp_ = temp;
      if (linkat(AT_FDCWD, proc.c_str(), dir_.get(), temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return {};
      temp_.clear();
      if (errno != EEXIST) return Fail(errno);
    }
    return Fail(EEXIST);
  }

  Error Flush() {
    if (buffer_.empty()) return {};
    Error error = WriteOut(buffer_);
    buffer_.clear();
    return error;
  }

  Error WriteOut(std::string_view bytes) {
    const off_t start = written_;
    while (!bytes.empty()) {
      const ssize_t n = write(fd_.get(), bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail(errno);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
      written_ += n;
    }
    // The disk starts on each piece while the rest is still being made, so
    // that the commit's fsync waits for the last piece only. A hint: where it
    // fails, fsync still writes everything and reports what matters.
    sync_file_range(fd_.get(), start, written_ - start, SYNC_FILE_RANGE_WRITE);
    return {};
  }

  // A failed file stays failed: later writes and the commit report the same.
  Error Fail(int code) {
    failure_ = ErrorFromCode(code);
    return failure_;
  }

  Fd dir_;
  Fd fd_;
  std::string name_;  // the index's name in the folder
  std::string temp_;  // the temporary's name while it has one
  const Way way_;
  int ticket_;
  off_t written_ = 0;
  std::string buffer_;
  Error failure_;
  bool committed_ = false;
  bool synced_ = false;  // Sync() has made the content durable
};

std::unique_ptr<OutputFile> Failed(int code, Error* error) {
  *error = ErrorFromCode(code);
  return nullptr;
}

// Gives a new file the owner of the one it replaces. Only the superuser may
// give a file away; for anyone else this fails and the file stays theirs.
void KeepOwner(int fd, const struct stat& replaced) {
  if (replaced.st_uid == geteuid() && replaced.st_gid == getegid()) return;
  if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0) return;
}

// A file without a name in the folder, or -1 with errno where the file
// system has none (or /proc, through which it is linked, is missing).
int OpenUnnamed(int dir_fd) {
#ifdef O_TMPFILE
  if (named_temporaries_only) return errno = EOPNOTSUPP, -1;
  const int fd = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (fstatat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), &st, 0) != 0) {
    close(fd);
    return errno = EOPNOTSUPP, -1;
  }
  return fd;
#else
  (void)dir_fd;
  return errno = EOPNOTSUPP, -1;
#endif
}

bool NoUnnamedFiles(int code) {
  return code == EOPNOTSUPP || code == EISDIR || code == EINVAL || code == ENOENT;
}

// What stands at the index's name.
struct Target {
  bool replaces_file = false;  // an existing regular file the user may write
  struct stat st {};           // its attributes, when it is one
};

// Looks at what stands at the name: a link is replaced like a missing name,
// never followed. Returns 0, or the code that refuses the name.
int InspectTarget(int dir_fd, const std::string& name, Target* target) {
  struct stat& st = target->st;
  if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISLNK(st.st_mode)) return 0;
  // A FIFO, a device or a socket is neither written nor replaced.
  if (!S_ISREG(st.st_mode)) return kErrorNotRegularFile;
  // A file the user may not write is not replaced either.
  const int probe =
      openat(dir_fd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (probe < 0) return errno;
  close(probe);
  target->replaces_file = true;
  return 0;
}

// The replacement keeps the replaced file's owner where that is allowed
// (changing it first, as it clears set-id bits) and its permission bits.
// Returns 0 or the code of the failure.
int KeepAttributes(int fd, const Target& target) {
  if (!target.replaces_file) return 0;
  KeepOwner(fd, target.st);
  return fchmod(fd, target.st.st_mode & 07777) == 0 ? 0 : errno;
}

// A hidden named temporary beside the index, registered before it exists
// so that a signal in between removes it. On failure returns null with *code
// set, and dir is left as it was.
std::unique_ptr<OutputFile> OpenNamed(Fd& dir, const std::string& name, const Target& target,
                                      int* code) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temp = TemporaryName();
    const int ticket = RememberTemporary(dir.get(), temp);
    Fd fd(openat(dir.get(), temp.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (fd.get() >= 0) {
      if ((*code = KeepAttributes(fd.get(), target))) {
        unlinkat(dir.get(), temp.c_str(), 0);
        ForgetTemporary(ticket);
        return nullptr;
      }
      return std::make_unique<PosixOutputFile>(std::move(dir), std::move(fd), name, Way::kNamed,
                                               std::move(temp), ticket);
    }
    *code = errno;
    ForgetTemporary(ticket);
    if (*code != EEXIST) break;
  }
  return nullptr;
}

// The existing file itself, opened for reading too, so that its content can
// be copied aside before it is rewritten. O_NOFOLLOW: a link put at the name
// meanwhile is refused, not written through.
std::unique_ptr<OutputFile> OpenInPlace(Fd dir, const std::string& name, Error* error) {
  Fd fd(openat(dir.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return Failed(errno, error);
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return Failed(kErrorNotRegularFile, error);
  }
  return std::make_unique<PosixOutputFile>(std::move(dir), std::move(fd), name, Way::kInPlace);
}

}  // namespace

void UseNamedTemporariesOnly(bool only) { named_temporaries_only = only; }

std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, Error* error) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return Failed(EISDIR, error);
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return Failed(errno, error);
  Target target;
  if (const int code = InspectTarget(dir.get(), name, &target)) return Failed(code, error);

  Fd fd(OpenUnnamed(dir.get()));
  if (fd.get() >= 0) {
    if (const int code = KeepAttributes(fd.get(), target)) return Failed(code, error);
    return std::make_unique<PosixOutputFile>(std::move(dir), std::move(fd), name, Way::kUnnamed);
  }
  int code = errno;
  if (NoUnnamedFiles(code)) {
    if (std::unique_ptr<OutputFile> file = OpenNamed(dir, name, target, &code)) return file;
  }
  // A folder that takes no new file: an existing regular file is rewritten
  // in place, the only way there.
  if (target.replaces_file && (code == EACCES || code == EPERM)) {
    return OpenInPlace(std::move(dir), name, error);
  }
  return Failed(code, error);
}

}  // namespace vellorin::platform
