// The file services on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>

#include "platform/codeset_posix.h"
#include "platform/encoding.h"
#include "platform/file_name_length.h"
#include "platform/file_system.h"
#include "platform/mask.h"
#include "platform/name_order.h"
#include "platform/output_file_posix.h"

namespace vellorin::platform {

namespace {

// stat with links followed; a link that leads nowhere (dangling, or looping)
// reports the link itself. Returns 0 or the errno of the failure.
int StatFollowing(int dir_fd, const char* name, struct stat* st) {
  if (fstatat(dir_fd, name, st, 0) == 0) return 0;
  const int error = errno;
  if ((error == ENOENT || error == ELOOP) && fstatat(dir_fd, name, st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st->st_mode)) {
    return 0;
  }
  return error;
}

DirId IdOf(const struct stat& st) {
  return DirId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// What one listing learns of a name before the names are put in order.
struct RawEntry {
  TextSpan name;
  EntryKind kind;
  bool matched;       // a file-pass name
  bool through_link;  // a directory reached through a link
  int error;          // of the kind or length query
  std::int64_t length_bytes;
  std::int64_t mtime;
  DirId target;  // where a link to a directory leads
};

// Closes a descriptor on every way out, unless it is let go.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Folders kept open as anchors, in the whole process. They are held while
// their subfolders wait to be read, so their number is bounded well below
// the open-file limit: at the bound, subfolders are opened by their paths.
std::atomic<int> anchors_held{0};

int MaxAnchors() {
  static const int max = [] {
    constexpr rlim_t kMost = 256;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    return static_cast<int>(std::min(kMost, limit.rlim_cur / 8));
  }();
  return max;
}

class PosixAnchor final : public FolderAnchor {
 public:
  explicit PosixAnchor(int fd) : fd_(fd) {}
  ~PosixAnchor() override {
    close(fd_);
    anchors_held.fetch_sub(1, std::memory_order_relaxed);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Makes an anchor of the open folder fd, or null (fd stays the caller's)
// when as many are held as may be.
std::shared_ptr<const FolderAnchor> TryAnchor(int fd) {
  if (anchors_held.fetch_add(1, std::memory_order_relaxed) >= MaxAnchors()) {
    anchors_held.fetch_sub(1, std::memory_order_relaxed);
    return nullptr;
  }
  try {
    return std::make_shared<const PosixAnchor>(fd);
  } catch (const std::bad_alloc&) {
    anchors_held.fetch_sub(1, std::memory_order_relaxed);
    return nullptr;
  }
}

// Buffers a thread keeps from one folder to the next, up to this size: what
// a huge folder needed is let go after it.
constexpr std::size_t kKeptBuffer = 64 * 1024;

template <typename T>
void LetGoIfLarge(std::vector<T>& v) {
  v.clear();
  if (v.capacity() * sizeof(T) > kKeptBuffer) std::vector<T>().swap(v);
}

// A scratch file without a name: O_TMPFILE where the file system has it,
// else a name removed at once. Callers write and read in large pieces, so
// there is no buffering here.
class PosixScratchFile : public ScratchFile {
 public:
  explicit PosixScratchFile(int fd) : fd_(fd) {}
  ~PosixScratchFile() override { close(fd_); }

  Error Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return ErrorFromCode(errno);
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
  }

  Error Rewind() override {
    if (lseek(fd_, 0, SEEK_SET) != 0) return ErrorFromCode(errno);
    return {};
  }

  Error Read(std::string* out, std::size_t max) override {
    out->resize(max);
    for (;;) {
      const ssize_t got = read(fd_, out->data(), max);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        out->clear();
        return ErrorFromCode(errno);
      }
      out->resize(static_cast<std::size_t>(got));
      return {};
    }
  }

 private:
  int fd_;
};

std::unique_ptr<ScratchFile> OpenPosixScratch(const std::string& folder, Error* error) {
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No O_TMPFILE here: a hidden random name, unlinked as soon as it exists.
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(getpid()));
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string path = folder + ".vlr";
      for (int i = 0; i < 6; ++i) path += kChars[random() % (sizeof kChars - 1)];
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
      if (fd >= 0) {
        unlink(path.c_str());
        break;
      }
      if (errno != EEXIST) break;
    }
  }
  if (fd < 0) {
    *error = ErrorFromCode(errno);
    return nullptr;
  }
  return std::make_unique<PosixScratchFile>(fd);
}

class PosixFileSystem : public FileSystem {
 public:
  using FileSystem::ReadFolder;
  FolderRead ReadFolder(const std::string& dir, const MaskList* mask,
                        const std::stop_token& stop) override;
  FolderRead ReadSubfolder(const FolderPath& dir, const ReadHints& hints, const MaskList* mask,
                           const std::stop_token& stop) override;
  std::vector<DirId> EnclosingFolders(const std::string& dir) override;
  Attributes GetAttributes(const std::string& path) override;
  bool CanOpenForReading(const std::string& path) override;
  std::unique_ptr<OutputFile> OpenForOutput(const std::string& path, Error* error) override;
  std::unique_ptr<ScratchFile> OpenScratch(const std::string& folder, Error* error) override {
    return OpenPosixScratch(folder, error);
  }
  std::size_t NameLimit(const std::string& folder) override {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? std::size_t(limit) : kDefaultNameLimit;
  }
};

// How a folder is opened to be listed.
constexpr int kListFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens a folder for reading, the last name of dir with last_flags
// (kListFlags, or with O_NOFOLLOW too). A path too long for one system call
// is opened a piece at a time, each piece relative to the folder before it,
// so depth has no limit but the file system's.
int OpenFolder(const std::string& dir, int last_flags = kListFlags) {
  if (dir.size() < PATH_MAX) return open(dir.c_str(), last_flags);
  int fd = AT_FDCWD;
  std::size_t start = 0;
  while (start < dir.size()) {
    // The longest run of whole names that fits, ending at a separator: at
    // most PATH_MAX - 1 bytes, so its separator lies before start + PATH_MAX - 1.
    std::size_t end = std::min(dir.size(), start + PATH_MAX - 1);
    if (end < dir.size()) {
      const std::size_t slash = dir.rfind('/', end - 1);
      if (slash == std::string::npos || slash < start) {
        if (fd != AT_FDCWD) close(fd);
        errno = ENAMETOOLONG;  // one name longer than a path may be
        return -1;
      }
      end = slash + 1;
    }
    const std::string piece = dir.substr(start, end - start);
    const int next = openat(fd, piece.c_str(), end == dir.size() ? last_flags : kListFlags);
    const int error = errno;
    if (fd != AT_FDCWD) close(fd);
    if (next < 0) {
      errno = error;
      return -1;
    }
    fd = next;
    start = end;
  }
  return fd;
}

// True when the names of the open folder can be looked up (search
// permission). Only then does the type the listing gives stand for the
// attribute query, which would succeed.
bool Searchable(int fd, const struct stat& folder) {
  if ((folder.st_mode & 0111) == 0111) return true;
  return faccessat(fd, ".", X_OK, AT_EACCESS) == 0;
}

// How the names of one folder are matched and typed while it is listed.
struct ListingRules {
  int fd;                // the open folder
  bool trust_type;       // the listing's types stand for the attribute query
  const MaskList* mask;  // null: no file pass
  bool decode_names;     // names are decoded to UTF-8 to be matched
};

// What the listing learns of one name (not "." or ".."), its bytes added to
// read's text; *matched counts the file-pass names.
RawEntry ReadEntry(const ListingRules& rules, const struct dirent64& entry, FolderRead& read,
                   std::size_t* matched) {
  const char* name = entry.d_name;
  const std::string_view name_view(name);
  RawEntry raw{read.AddText(name_view), EntryKind::kNotDirectory, false, false, 0, 0, 0, {}};
  struct stat st;
  bool have_stat = false;
  if (rules.trust_type && entry.d_type == DT_DIR) {
    raw.kind = EntryKind::kDirectory;
  } else if (!rules.trust_type || entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) {
    // The listing does not say where a link leads, and some file systems
    // give no type at all: ask, on the open folder, without a path. In a
    // folder that cannot be searched this fails for every name.
    raw.error = StatFollowing(rules.fd, name, &st);
    if (raw.error != 0) {
      raw.kind = EntryKind::kUnknown;
    } else {
      raw.kind = S_ISDIR(st.st_mode) ? EntryKind::kDirectory : EntryKind::kNotDirectory;
      have_stat = true;
      if (raw.kind == EntryKind::kDirectory && entry.d_type != DT_DIR) {
        struct stat own;
        raw.through_link =
            fstatat(rules.fd, name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
        raw.target = IdOf(st);
      }
    }
  }
  if (rules.mask && raw.kind != EntryKind::kDirectory &&
      rules.mask->Matches(rules.decode_names ? std::string_view(NativeToDisplay(name_view))
                                             : name_view)) {
    raw.matched = true;
    ++*matched;
    if (raw.kind != EntryKind::kUnknown) {
      if (!have_stat) raw.error = StatFollowing(rules.fd, name, &st);
      if (raw.error == 0) {
        raw.length_bytes = static_cast<std::int64_t>(st.st_size);
        raw.mtime = static_cast<std::int64_t>(st.st_mtime);
      }
    }
  }
  return raw;
}

// Lists every name of the open folder into entries, their bytes into read's
// text; returns the number of file-pass names. A failure sets read.error; a
// stop ends the listing early.
std::size_t ListEntries(const ListingRules& rules, const std::stop_token& stop, FolderRead& read,
                        std::vector<RawEntry>& entries) {
  // The raw records are read straight into a buffer each thread keeps: a
  // directory stream would allocate one for every folder.
  constexpr std::size_t kRecordBuffer = 32 * 1024;
  thread_local const std::unique_ptr<char[]> records(new char[kRecordBuffer]);
  std::size_t matched = 0;
  for (;;) {
    if (stop.stop_requested()) return matched;
    const ssize_t got = getdents64(rules.fd, records.get(), kRecordBuffer);
    if (got < 0) read.error = ErrorFromCode(errno);
    if (got <= 0) return matched;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(records.get() + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      entries.push_back(ReadEntry(rules, *entry, read, &matched));
    }
  }
}

// Fills both passes of read from the entries, in the listing order.
void PutInOrder(const std::vector<RawEntry>& entries, std::size_t matched, FolderRead& read) {
  thread_local std::vector<std::string_view> views;
  views.clear();
  views.reserve(entries.size());
  for (const RawEntry& raw : entries) views.push_back(read.Name(raw.name));
  thread_local std::vector<std::uint32_t> order;
  SortedOrder(views, &order);
  read.names.reserve(entries.size());
  read.files.reserve(matched);
  for (std::uint32_t index : order) {
    const RawEntry& raw = entries[index];
    if (raw.matched) {
      read.files.push_back(ListedFile{raw.name, raw.error, raw.error == 0 ? raw.length_bytes : 0,
                                      raw.error == 0 ? raw.mtime : 0});
    }
    read.names.push_back(ListedName{raw.name, raw.kind, raw.through_link,
                                    raw.kind == EntryKind::kUnknown ? raw.error : 0, raw.target});
  }
  LetGoIfLarge(views);
  LetGoIfLarge(order);
}

// Opens dir, relative to the parent's anchor when there is one, by the
// folder's own name. A subfolder the parent's listing saw as a plain folder
// is opened without following a link at its name; its name then goes
// without the separator, after which a link is followed whatever the flags.
int OpenSubfolder(const FolderPath& dir, const ReadHints& hints) {
  const bool plain = hints.subfolder && !hints.through_link;
  if (!hints.parent && !plain) return OpenFolder(dir.Path());
  const int flags = plain ? kListFlags | O_NOFOLLOW : kListFlags;
  thread_local std::string path;
  if (!hints.parent) {
    path = dir.Path();
    path.pop_back();
    return OpenFolder(path, flags);
  }
  const std::string& name = dir.Name();
  path.assign(name, 0, name.size() - 1);
  return openat(static_cast<const PosixAnchor*>(hints.parent)->fd(), path.c_str(), flags);
}
// The code of a failed open of dir: a subfolder that is no folder any more,
// or now a link where the listing saw a plain folder, has changed.
int OpenFailure(int error, const ReadHints& hints) {
  return hints.subfolder && (error == ELOOP || error == ENOTDIR) ? kErrorFolderChanged : error;
}

// Whether the open folder fd is the one the parent's listing saw (see
// ReadHints): through a link, the folder the link led to; else a plain
// folder that lies in the parent. Opened relative to the parent's anchor,
// its own name not followed, it is one; opened by its path, any name on the
// way may have been swapped since, so it is one only when its ".." is the
// parent.
bool IsAsListed(int fd, const struct stat& st, const ReadHints& hints) {
  if (!hints.subfolder) return true;
  if (hints.through_link) return IdOf(st) == hints.target;
  if (hints.parent) return true;
  struct stat up;
  return fstatat(fd, "..", &up, 0) == 0 && IdOf(up) == hints.parent_self;
}

bool HasSubfolders(const FolderRead& read) {
  return std::any_of(read.names.begin(), read.names.end(),
                     [](const ListedName& name) { return name.kind == EntryKind::kDirectory; });
}

// An empty read with the buffers of *reuse, if any.
FolderRead EmptyRead(FolderRead* reuse) {
  FolderRead read;
  if (!reuse) return read;
  read.text.swap(reuse->text);
  read.names.swap(reuse->names);
  read.files.swap(reuse->files);
  read.text.clear();
  read.names.clear();
  read.files.clear();
  return read;
}

// Reads the folder open as fd (-1: its open failed, errno says why), which
// the read closes, or keeps as its anchor.
FolderRead ReadOpenFolder(int fd, const ReadHints& hints, const MaskList* mask,
                          const std::stop_token& stop) {
  const int open_error = errno;
  FolderRead read = EmptyRead(hints.reuse);
  if (fd < 0) {
    read.error = ErrorFromCode(OpenFailure(open_error, hints));
    return read;
  }
  FdCloser closer(fd);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    read.error = ErrorFromCode(errno);
    return read;
  }
  if (!IsAsListed(fd, st, hints)) {
    read.error = ErrorFromCode(kErrorFolderChanged);
    return read;
  }
  read.self = IdOf(st);
  // Masks are UTF-8: in another codeset the names are decoded to match them.
  const ListingRules rules{fd, Searchable(fd, st), mask, mask && !CodesetIsUtf8(CurrentCodeset())};

  thread_local std::vector<RawEntry> entries;
  entries.clear();
  // The names gather in a buffer each thread keeps; the read gets one block
  // of their exact size.
  thread_local std::string names_buffer;
  read.text.swap(names_buffer);
  read.text.clear();
  const std::size_t matched = ListEntries(rules, stop, read, entries);
  names_buffer.swap(read.text);
  // Sorting and copying out the names of a big folder take a while too: a
  // read that failed or was stopped by then skips them.
  if (!read.error && !stop.stop_requested()) {
    read.text.assign(names_buffer);
    PutInOrder(entries, matched, read);
    if (hints.keep_anchor && HasSubfolders(read)) {
      read.anchor = TryAnchor(fd);
      if (read.anchor) closer.Release();
    }
  }
  if (names_buffer.capacity() > kKeptBuffer) std::string().swap(names_buffer);
  LetGoIfLarge(entries);
  return read;
}

FolderRead PosixFileSystem::ReadSubfolder(const FolderPath& dir, const ReadHints& hints,
                                          const MaskList* mask, const std::stop_token& stop) {
  // Only without the parent's anchor is the whole path put together.
  return ReadOpenFolder(OpenSubfolder(dir, hints), hints, mask, stop);
}

FolderRead PosixFileSystem::ReadFolder(const std::string& dir, const MaskList* mask,
                                       const std::stop_token& stop) {
  return ReadOpenFolder(OpenFolder(dir), ReadHints{}, mask, stop);
}

// Folders are only looked at, never listed: no read permission is needed.
constexpr int kLookFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Adds the identity of the open folder fd and of each folder above it on the
// disk, up to the root (whose ".." is itself). Takes fd.
void AddFoldersUp(int fd, std::vector<DirId>* ids) {
  struct stat st;
  DirId last{};
  for (bool first = true; fd >= 0 && fstat(fd, &st) == 0; first = false) {
    if (!first && IdOf(st) == last) break;
    last = IdOf(st);
    ids->push_back(last);
    const int up = openat(fd, "..", kLookFlags);
    close(fd);
    fd = up;
  }
  if (fd >= 0) close(fd);
}

std::vector<DirId> PosixFileSystem::EnclosingFolders(const std::string& dir) {
  std::vector<DirId> ids;
  // Down the path as given, one name at a time (links followed), from the
  // root or from the working folder and what lies above it.
  const bool absolute = !dir.empty() && dir[0] == '/';
  int fd = open(absolute ? "/" : ".", kLookFlags);
  if (fd < 0) return ids;
  AddFoldersUp(fcntl(fd, F_DUPFD_CLOEXEC, 0), &ids);
  struct stat st;
  for (std::size_t start = 0; fd >= 0 && start < dir.size();) {
    std::size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    if (end > start) {
      const int next = openat(fd, dir.substr(start, end - start).c_str(), kLookFlags);
      close(fd);
      fd = next;
      if (fd >= 0 && fstat(fd, &st) == 0) ids.push_back(IdOf(st));
    }
    start = end + 1;
  }
  // Up from where the path leads: the folders the disk has above it.
  if (fd >= 0) AddFoldersUp(fd, &ids);
  return ids;
}

Attributes PosixFileSystem::GetAttributes(const std::string& path) {
  Attributes attributes;
  struct stat st;
  if (const int error = StatFollowing(AT_FDCWD, path.c_str(), &st)) {
    attributes.error = ErrorFromCode(error);
    return attributes;
  }
  attributes.mtime = static_cast<std::int64_t>(st.st_mtime);
  attributes.directory = S_ISDIR(st.st_mode);
  return attributes;
}

bool PosixFileSystem::CanOpenForReading(const std::string& path) {
  // Non-blocking, so that a FIFO does not wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool readable = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  return readable;
}

std::unique_ptr<OutputFile> PosixFileSystem::OpenForOutput(const std::string& path, Error* error) {
  return OpenOutputFile(path, error);
}

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem file_system;
  return file_system;
}

char PathSeparator() { return '/'; }

std::string TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string folder = tmpdir && tmpdir[0] == '/' ? tmpdir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace vellorin::platform
