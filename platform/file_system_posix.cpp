// The file services on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "platform/codeset_posix.h"
#include "platform/encoding.h"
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

// A mask is compiled once however many folders use it. Every thread keeps
// the last one it used, so the shared table is locked only when the mask
// changes.
std::shared_ptr<const MaskMatcher> MatcherFor(const std::string& mask) {
  thread_local std::string last_mask;
  thread_local std::shared_ptr<const MaskMatcher> last;
  if (last && last_mask == mask) return last;
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const MaskMatcher>> compiled;
  {
    std::lock_guard lock(mutex);
    auto it = compiled.find(mask);
    if (it == compiled.end()) {
      if (compiled.size() >= 32) compiled.clear();
      it = compiled.emplace(mask, std::make_shared<const MaskMatcher>(mask)).first;
    }
    last = it->second;
  }
  last_mask = mask;
  return last;
}

// Closes a directory stream (and its descriptor) on every way out.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// What one listing learns of a name before the names are put in order.
struct RawEntry {
  std::uint32_t offset;  // of the name in the arena
  std::uint32_t length;
  EntryKind kind;
  bool matched;  // a file-pass name
  int error;     // of the kind or length query
  std::int64_t length_bytes;
};

class PosixFileSystem : public FileSystem {
 public:
  FolderRead ReadFolder(const std::string& dir, const std::string* mask) override;
  Attributes GetAttributes(const std::string& path) override;
  Length GetLength(const std::string& path) override;
  bool CanOpenForReading(const std::string& path) override;
  std::unique_ptr<OutputFile> OpenForOutput(const std::string& path, Error* error) override;
};

FolderRead PosixFileSystem::ReadFolder(const std::string& dir, const std::string* mask) {
  FolderRead read;
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    read.error = ErrorFromCode(errno);
    return read;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    read.error = ErrorFromCode(errno);
    close(fd);
    return read;
  }
  read.self = IdOf(st);
  std::unique_ptr<DIR, DirCloser> stream(fdopendir(fd));
  if (!stream) {
    read.error = ErrorFromCode(errno);
    close(fd);
    return read;
  }

  std::shared_ptr<const MaskMatcher> matcher;
  // Masks are UTF-8: in another codeset the names are decoded to match them.
  bool decode_names = false;
  if (mask) {
    matcher = MatcherFor(*mask);
    decode_names = !CodesetIsUtf8(CurrentCodeset());
  }

  std::string arena;
  arena.reserve(4096);
  std::vector<RawEntry> entries;
  entries.reserve(64);
  std::size_t matched = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream.get());
    if (!entry) {
      if (errno != 0) {
        read.error = ErrorFromCode(errno);
        return read;
      }
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    const std::string_view name_view(name);

    RawEntry raw{std::uint32_t(arena.size()),
                 std::uint32_t(name_view.size()),
                 EntryKind::kNotDirectory,
                 false,
                 0,
                 0};
    bool have_stat = false;
    if (entry->d_type == DT_DIR) {
      raw.kind = EntryKind::kDirectory;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // The listing does not say where a link leads, and some file systems
      // give no type at all: ask, on the open folder, without a path.
      raw.error = StatFollowing(fd, name, &st);
      if (raw.error != 0) {
        raw.kind = EntryKind::kUnknown;
      } else {
        raw.kind = S_ISDIR(st.st_mode) ? EntryKind::kDirectory : EntryKind::kNotDirectory;
        have_stat = true;
      }
    }
    if (matcher && raw.kind != EntryKind::kDirectory &&
        matcher->Matches(decode_names ? std::string_view(NativeToDisplay(name_view)) : name_view)) {
      raw.matched = true;
      ++matched;
      if (raw.kind != EntryKind::kUnknown) {
        if (!have_stat) raw.error = StatFollowing(fd, name, &st);
        if (raw.error == 0) raw.length_bytes = static_cast<std::int64_t>(st.st_size);
      }
    }
    arena.append(name_view);
    entries.push_back(raw);
  }
  stream.reset();

  std::vector<std::string_view> views;
  views.reserve(entries.size());
  for (const RawEntry& raw : entries) views.emplace_back(arena.data() + raw.offset, raw.length);
  const std::vector<std::uint32_t> order = SortedOrder(views);

  read.names.reserve(entries.size());
  read.files.reserve(matched);
  for (std::uint32_t index : order) {
    const RawEntry& raw = entries[index];
    Error error = ErrorFromCode(raw.error);
    if (raw.matched) {
      read.files.push_back(
          ListedFile{std::string(views[index]), error, raw.error == 0 ? raw.length_bytes : 0});
    }
    read.names.push_back(ListedName{std::string(views[index]), raw.kind,
                                    raw.kind == EntryKind::kUnknown ? std::move(error) : Error{}});
  }
  return read;
}

Attributes PosixFileSystem::GetAttributes(const std::string& path) {
  Attributes attributes;
  struct stat st;
  if (const int error = StatFollowing(AT_FDCWD, path.c_str(), &st)) {
    attributes.error = ErrorFromCode(error);
    return attributes;
  }
  if (S_ISDIR(st.st_mode)) {
    attributes.bits |= kAttrDirectory;
    attributes.id = IdOf(st);
  }
  if ((st.st_mode & 0222) == 0) attributes.bits |= kAttrReadOnly;
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const std::size_t slash = path.rfind('/', end - 1);
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  if (start < end && path[start] == '.') attributes.bits |= kAttrHidden;
  return attributes;
}

Length PosixFileSystem::GetLength(const std::string& path) {
  struct stat st;
  if (const int error = StatFollowing(AT_FDCWD, path.c_str(), &st))
    return Length{ErrorFromCode(error), 0};
  return Length{{}, static_cast<std::int64_t>(st.st_size)};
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

}  // namespace vellorin::platform
