// The file services on Windows: listings by FindFirstFileW, so that the
// attribute rule, the mask matching and the order are the platform's own.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/file_system.h"
#include "platform/file_name_length.h"
#include "platform/file_system_win.h"
#include "platform/in_place_rewrite.h"
#include "platform/mask.h"
#include "platform/scratch_file.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {

namespace {

constexpr DWORD kRuleBits =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kFolderPassSet = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN;
constexpr DWORD kFilePassSet =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// An entry with none of hidden, system, directory always matches; one with any
// of them only if the set holds each it carries.
bool MatchesAttributeSet(DWORD attributes, DWORD set) {
  return (attributes & kRuleBits & ~set) == 0;
}

Error LastError() { return ErrorFromCode(static_cast<int>(GetLastError())); }

std::int64_t FindDataLength(const WIN32_FIND_DATAW& data) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                   data.nFileSizeLow);
}

// Owns a handle and closes it with the function that belongs to its kind.
template <BOOL(WINAPI* Close)(HANDLE)>
class Owned {
 public:
  explicit Owned(HANDLE h) : h_(h) {}
  ~Owned() {
    if (ok()) Close(h_);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE h_;
};

using Handle = Owned<CloseHandle>;
using FindHandle = Owned<FindClose>;

// Opens a path for queries only (no read or write access); folders too.
HANDLE OpenForQuery(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

DirId IdOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return DirId{info.dwVolumeSerialNumber,
               (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool QueryId(const std::wstring& path, DirId* id, Error* error) {
  Handle h(OpenForQuery(path));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h.ok() || !GetFileInformationByHandle(h.get(), &info)) {
    *error = LastError();
    return false;
  }
  *id = IdOf(info);
  return true;
}

// Adds the identity of each folder a path names: the path itself and every
// part of it that ends in a separator. Parts that are no folder ("\\?\")
// are passed over.
void AddFolderIds(const std::wstring& path, std::vector<DirId>* ids) {
  DirId id;
  Error ignored;
  for (std::size_t end = path.find(L'\\'); end != std::wstring::npos;
       end = path.find(L'\\', end + 1)) {
    if (QueryId(path.substr(0, end + 1), &id, &ignored)) ids->push_back(id);
  }
  if (!path.empty() && path.back() != L'\\' && QueryId(path, &id, &ignored)) ids->push_back(id);
}

// A file time as seconds since 1970 UTC.
std::int64_t UnixSeconds(const FILETIME& t) {
  constexpr std::int64_t kEpochOffset = 11644473600;  // 1601 to 1970
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000u) - kEpochOffset;
}

struct Length {
  Error error;
  std::int64_t bytes = 0;
};

// The length of the file a path leads to; for a link that leads nowhere, the
// length the listing gave for the link itself.
Length QueryLength(const std::wstring& path) {
  Handle h(OpenForQuery(path));
  LARGE_INTEGER size{};
  if (h.ok() && GetFileSizeEx(h.get(), &size)) return Length{{}, size.QuadPart};
  const Error open_error = LastError();
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    return Length{open_error, 0};
  return Length{{},
                static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                          data.nFileSizeLow)};
}

// Runs one listing of pattern, calling take(find data) for every name. An
// empty result is no failure: a drive root has no "." and "..", and a mask
// may match nothing.
template <typename Take>
Error List(const std::wstring& pattern, Take&& take) {
  WIN32_FIND_DATAW data{};
  FindHandle find(FindFirstFileW(pattern.c_str(), &data));
  if (!find.ok()) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES
               ? Error{}
               : ErrorFromCode(static_cast<int>(code));
  }
  do {
    take(data);
  } while (FindNextFileW(find.get(), &data));
  const DWORD code = GetLastError();
  return code == ERROR_NO_MORE_FILES ? Error{} : ErrorFromCode(static_cast<int>(code));
}

bool IsDotOrDotDot(const wchar_t* name) {
  return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

// Writes all of bytes at the file's position.
Error WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return LastError();
    bytes.remove_prefix(written);
  }
  return {};
}

int LastCode() { return static_cast<int>(GetLastError()); }

// A synchronous handle's read or write at an offset, not at its position.
OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return where;
}

DWORD Chunk(std::size_t size) { return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)); }

bool refuse_new_files = false;
std::int64_t in_place_write_limit = -1;

// The test hook's failure: the write that would carry the rewrites in place
// past the limit is cut to what fits, then fails as on a full disk.
int CutAtWriteLimit(std::string_view* bytes) {
  if (in_place_write_limit < 0) return 0;
  const auto size = static_cast<std::int64_t>(bytes->size());
  if (size <= in_place_write_limit) {
    in_place_write_limit -= size;
    return 0;
  }
  bytes->remove_suffix(static_cast<std::size_t>(size - in_place_write_limit));
  in_place_write_limit = -1;
  return ERROR_DISK_FULL;
}

// The existing index as a rewrite in place sees it.
class WindowsRewrittenFile : public RewrittenFile {
 public:
  explicit WindowsRewrittenFile(HANDLE file) : file_(file) {}

  int GetLength(std::int64_t* length) override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_, &size)) return LastCode();
    *length = size.QuadPart;
    return 0;
  }

  int ReadAt(std::int64_t at, std::string* piece) override {
    for (std::size_t done = 0; done < piece->size();) {
      OVERLAPPED where = At(at + std::int64_t(done));
      DWORD got = 0;
      if (!ReadFile(file_, piece->data() + done, Chunk(piece->size() - done), &got, &where)) {
        return LastCode();
      }
      if (got == 0) return ERROR_HANDLE_EOF;  // the file was cut meanwhile
      done += got;
    }
    return 0;
  }

  int WriteAt(std::int64_t at, std::string_view bytes) override {
    const int cut = CutAtWriteLimit(&bytes);
    while (!bytes.empty()) {
      OVERLAPPED where = At(at);
      DWORD written = 0;
      if (!WriteFile(file_, bytes.data(), Chunk(bytes.size()), &written, &where)) return LastCode();
      if (written == 0) return ERROR_WRITE_FAULT;
      bytes.remove_prefix(written);
      at += written;
    }
    return cut;
  }

  // Allocates the room without lengthening the file. An allocation below the
  // file's length would cut it, so only a longer file is reserved.
  int Reserve(std::int64_t length) override {
    std::int64_t current = 0;
    if (const int code = GetLength(&current)) return code;
    if (length <= current) return 0;
    FILE_ALLOCATION_INFO info{};
    info.AllocationSize.QuadPart = length;
    if (SetFileInformationByHandle(file_, FileAllocationInfo, &info, sizeof info)) return 0;
    const int code = LastCode();
    // Wine, for one, has no allocation of its own.
    return code == ERROR_CALL_NOT_IMPLEMENTED || code == ERROR_INVALID_PARAMETER ||
                   code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION
               ? 0
               : code;
  }

  int SetLength(std::int64_t length) override {
    FILE_END_OF_FILE_INFO info{};
    info.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(file_, FileEndOfFileInfo, &info, sizeof info) ? 0
                                                                                    : LastCode();
  }

  int Flush() override { return FlushFileBuffers(file_) ? 0 : LastCode(); }

 private:
  HANDLE file_;
};

class WindowsOutputFile : public OutputFile {
 public:
  // temp empty: the existing target rewritten in place on commit (its handle
  // open for reading too). target_attributes: INVALID_FILE_ATTRIBUTES when
  // there is no file to replace.
  WindowsOutputFile(HANDLE file, std::wstring target, std::wstring temp, DWORD target_attributes)
      : file_(file),
        target_(std::move(target)),
        temp_(std::move(temp)),
        target_attributes_(target_attributes) {}

  ~WindowsOutputFile() override {
    if (file_.ok()) CloseHandle(file_.release());
    if (!committed_ && !temp_.empty()) DeleteFileW(temp_.c_str());
  }

  Error Write(std::string_view bytes) override {
    buffer_.append(bytes);
    // In place, everything waits in memory for the commit: nothing of the
    // earlier index is touched before.
    return !in_place() && buffer_.size() >= kBufferSize ? Flush() : Error{};
  }

  Error Sync() override {
    if (in_place() || synced_) return {};
    if (Error e = Flush()) return e;
    if (!FlushFileBuffers(file_.get())) return LastError();
    synced_ = true;
    return {};
  }

  Error Commit() override {
    if (in_place()) return CommitInPlace();
    if (Error e = Sync()) return e;
    CloseHandle(file_.release());
    // The temporary file was hidden while it was written; the index is not.
    SetFileAttributesW(temp_.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (target_attributes_ == INVALID_FILE_ATTRIBUTES) {
      if (!MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_WRITE_THROUGH)) return LastError();
    } else {
      // ReplaceFileW keeps the replaced file's security; its attributes are
      // set again, as not every implementation carries them over.
      if (!ReplaceFileW(target_.c_str(), temp_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                        nullptr, nullptr)) {
        return LastError();
      }
      SetFileAttributesW(target_.c_str(), target_attributes_);
    }
    committed_ = true;
    return {};
  }

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;

  bool in_place() const { return temp_.empty(); }

  Error CommitInPlace() {
    WindowsRewrittenFile file(file_.get());
    if (const int code = RewriteInPlace(file, buffer_, OpenScratchWherever(RealFileSystem(), ""))) {
      return ErrorFromCode(code);
    }
    CloseHandle(file_.release());
    committed_ = true;
    return {};
  }

  Error Flush() {
    if (Error error = WriteAll(file_.get(), buffer_)) return error;
    buffer_.clear();
    return {};
  }

  Handle file_;
  std::wstring target_;
  std::wstring temp_;
  DWORD target_attributes_;
  bool committed_ = false;
  bool synced_ = false;  // Sync() has made the content durable
  std::string buffer_;
};

// The folder part of a path, with its separator; "" for a bare name.
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// A short hidden name in folder (a path ending in a separator, or "") that no
// index pattern produces.
std::wstring TempPathIn(const std::wstring& folder) {
  static std::atomic<unsigned> counter{0};
  wchar_t name[32];
  swprintf(name, 32, L".~vl%04x%04x.tmp", static_cast<unsigned>(GetCurrentProcessId() & 0xFFFF),
           counter.fetch_add(1) & 0xFFFF);
  return folder + name;
}

// A scratch file under a short hidden name, which the system deletes when
// its handle is closed, also when the program ends abruptly. Callers write
// and read in large pieces, so there is no buffering here.
class WindowsScratchFile : public ScratchFile {
 public:
  explicit WindowsScratchFile(HANDLE file) : file_(file) {}

  Error Write(std::string_view bytes) override { return WriteAll(file_.get(), bytes); }

  Error Rewind() override {
    if (!SetFilePointerEx(file_.get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return LastError();
    return {};
  }

  Error Read(std::string* out, std::size_t max) override {
    out->resize(std::min<std::size_t>(max, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file_.get(), out->data(), static_cast<DWORD>(out->size()), &got, nullptr)) {
      out->clear();
      return LastError();
    }
    out->resize(got);
    return {};
  }

 private:
  Handle file_;
};

std::unique_ptr<ScratchFile> OpenWindowsScratch(const std::string& folder, Error* error) {
  const std::wstring wide = ToWinPath(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    HANDLE h = CreateFileW(
        TempPathIn(wide).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) return std::make_unique<WindowsScratchFile>(h);
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) break;
  }
  *error = LastError();
  return nullptr;
}

// Opens a folder to hold while it is listed: for its attributes and
// identity, and, sharing no deletion, so that it is not renamed or removed
// meanwhile. With as_listed, a reparse point is opened itself, not the
// folder it leads to.
HANDLE OpenHeldFolder(const std::wstring& folder, bool as_listed) {
  return CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | (as_listed ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                     nullptr);
}

// Whether the held folder is what its parent's listing saw (see ReadHints).
bool IsAsListed(const BY_HANDLE_FILE_INFORMATION& info, const ReadHints& hints) {
  if (!hints.subfolder) return true;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  return hints.reparse_point || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

class WindowsFileSystem : public FileSystem {
 public:
  FolderRead ReadFolder(const std::string& dir, const MaskList* mask,
                        const std::stop_token&) override {
    return ReadHeld(dir, ReadHints{}, mask);
  }

  FolderRead ReadSubfolder(const FolderPath& dir, const ReadHints& hints, const MaskList* mask,
                           const std::stop_token&) override {
    return ReadHeld(dir.Path(), hints, mask);
  }

  // Reads dir, held open while it is listed and held to hints.
  FolderRead ReadHeld(const std::string& dir, const ReadHints& hints, const MaskList* mask) {
    FolderRead read;
    const std::wstring folder = ToWinPath(dir);
    const bool as_listed = hints.subfolder && !hints.reparse_point;
    const Handle held(OpenHeldFolder(folder, as_listed));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!held.ok() || !GetFileInformationByHandle(held.get(), &info)) {
      // Reported as the system's listing reports such a folder.
      const Error error = LastError();
      read.error = List(folder + L"*", [](const WIN32_FIND_DATAW&) {});
      if (!read.error) read.error = error;
      return read;
    }
    if (!IsAsListed(info, hints)) {
      read.error = ErrorFromCode(kErrorFolderChanged);
      return read;
    }
    read.self = IdOf(info);
    // Folder pass: directories and hidden entries; the directory bit comes
    // from a query of each name, whose failure the walker judges.
    read.error = List(folder + L"*", [&](const WIN32_FIND_DATAW& data) {
      if (IsDotOrDotDot(data.cFileName) ||
          !MatchesAttributeSet(data.dwFileAttributes, kFolderPassSet))
        return;
      ListedName entry;
      entry.name = read.AddText(Narrow(data.cFileName));
      const DWORD attributes = GetFileAttributesW((folder + data.cFileName).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        entry.error = LastError().number;
      } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        entry.kind = EntryKind::kDirectory;
        entry.reparse_point = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      } else {
        entry.kind = EntryKind::kNotDirectory;
      }
      read.names.push_back(std::move(entry));
    });
    if (read.error) return read;
    if (mask != nullptr) {
      for (const std::string& text : mask->texts()) ReadFiles(folder, text, read);
      if (mask->texts().size() > 1) KeepListingOrder(read);
    }
    return read;
  }

  std::vector<DirId> EnclosingFolders(const std::string& dir) override {
    std::vector<DirId> ids;
    const std::wstring path = ToWinPath(dir);
    AddFolderIds(path, &ids);
    // Where junctions and links on the way lead: the folders above it there.
    Handle h(OpenForQuery(path));
    if (!h.ok()) return ids;
    std::wstring final_path(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(
        h.get(), final_path.data(), static_cast<DWORD>(final_path.size()), FILE_NAME_NORMALIZED);
    if (length == 0 || length >= final_path.size()) return ids;
    final_path.resize(length);
    AddFolderIds(final_path, &ids);
    return ids;
  }

  Attributes GetAttributes(const std::string& path) override {
    Attributes result;
    const std::wstring wide = ToWinPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
      result.error = LastError();
      return result;
    }
    const DWORD attributes = data.dwFileAttributes;
    result.mtime = UnixSeconds(data.ftLastWriteTime);
    result.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A folder without an identity cannot be walked: it fails here already.
    DirId id;
    if (result.directory) QueryId(wide, &id, &result.error);
    return result;
  }

  bool CanOpenForReading(const std::string& path) override {
    Handle h(CreateFileW(ToParsedWinPath(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    return h.ok();
  }

  std::unique_ptr<ScratchFile> OpenScratch(const std::string& folder, Error* error) override {
    return OpenWindowsScratch(folder, error);
  }

  // The volume's own limit, in UTF-16 units as NameLength counts.
  std::size_t NameLimit(const std::string& folder) override {
    std::wstring root(MAX_PATH + 1, L'\0');
    DWORD limit = 0;
    if (!GetVolumePathNameW(ToWinPath(folder).c_str(), root.data(), DWORD(root.size())) ||
        !GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, &limit, nullptr, nullptr, 0) ||
        limit == 0)
      return kDefaultNameLimit;
    return limit;
  }

  std::unique_ptr<OutputFile> OpenForOutput(const std::string& path, Error* error) override {
    const std::wstring target = ToParsedWinPath(path);
    const DWORD target_attributes = GetFileAttributesW(target.c_str());
    const bool exists = target_attributes != INVALID_FILE_ATTRIBUTES;
    if (exists) {
      // An existing file that cannot be written (read-only, a folder, locked)
      // is a failure before anything is written. The read-only attribute is
      // checked itself: an administrator under some systems could open it.
      if (target_attributes & FILE_ATTRIBUTE_READONLY) {
        *error = ErrorFromCode(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      Handle probe(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!probe.ok()) {
        *error = LastError();
        return nullptr;
      }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::wstring temp = TempPathIn(FolderOf(target));
      HANDLE h = refuse_new_files ? (SetLastError(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE)
                                  : CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                FILE_ATTRIBUTE_HIDDEN, nullptr);
      if (h != INVALID_HANDLE_VALUE)
        return std::make_unique<WindowsOutputFile>(h, target, std::move(temp), target_attributes);
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      if (!exists) break;
      // The folder takes no new file: the existing one is rewritten in place
      // on commit, and left as it is until then. It is read too, to be
      // copied aside first.
      HANDLE in_place = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (in_place == INVALID_HANDLE_VALUE) break;
      return std::make_unique<WindowsOutputFile>(in_place, target, std::wstring(),
                                                 target_attributes);
    }
    *error = LastError();
    return nullptr;
  }

 private:
  // Several masks list one after another: their files are put in the folder
  // pass's order, each once (a file the folder pass skips, a system file,
  // after the others).
  static void KeepListingOrder(FolderRead& read) {
    std::unordered_map<std::string_view, std::size_t> position;
    for (std::size_t i = 0; i < read.names.size(); ++i) {
      position.emplace(read.Name(read.names[i].name), i);
    }
    const auto rank = [&](const ListedFile& file) {
      const auto it = position.find(read.Name(file.name));
      return it == position.end() ? read.names.size() : it->second;
    };
    std::stable_sort(read.files.begin(), read.files.end(),
                     [&](const ListedFile& a, const ListedFile& b) { return rank(a) < rank(b); });
    const auto same = [&](const ListedFile& a, const ListedFile& b) {
      return read.Name(a.name) == read.Name(b.name);
    };
    read.files.erase(std::unique(read.files.begin(), read.files.end(), same), read.files.end());
  }

  // File pass: the mask matched by the system, no directories.
  static void ReadFiles(const std::wstring& folder, const std::string& mask, FolderRead& read) {
    // A mask naming another folder would list files that are not this
    // folder's: it matches nothing. An empty mask lists the whole folder.
    if (mask.find_first_of("\\/") != std::string::npos) return;
    const std::wstring pattern = folder + (mask.empty() ? std::wstring(L"*") : Widen(mask));
    read.files_error = List(pattern, [&](const WIN32_FIND_DATAW& data) {
      if (!MatchesAttributeSet(data.dwFileAttributes, kFilePassSet)) return;
      ListedFile file;
      file.name = read.AddText(Narrow(data.cFileName));
      if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        const Length length = QueryLength(folder + data.cFileName);
        file.error = length.error.number;
        file.length = length.bytes;
      } else {
        file.length = FindDataLength(data);
      }
      file.mtime = UnixSeconds(data.ftLastWriteTime);
      read.files.push_back(std::move(file));
    });
  }
};

}  // namespace

void RefuseNewFilesBesideOutput(bool refuse) { refuse_new_files = refuse; }

void FailInPlaceWriteAfter(std::int64_t bytes) { in_place_write_limit = bytes; }

FileSystem& RealFileSystem() {
  static WindowsFileSystem fs;
  return fs;
}

char PathSeparator() { return '\\'; }

std::string TemporaryFolder() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length >= folder.size()) return {};
  folder.resize(length);
  return Narrow(folder);
}

}  // namespace vellorin::platform
