// The file services on Windows: listings by FindFirstFileW, so that the
// attribute rule, the mask matching and the order are the platform's own.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <utility>

#include "platform/file_system.h"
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

bool QueryId(const std::wstring& path, DirId* id, Error* error) {
  Handle h(OpenForQuery(path));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h.ok() || !GetFileInformationByHandle(h.get(), &info)) {
    *error = LastError();
    return false;
  }
  id->device = info.dwVolumeSerialNumber;
  id->inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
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

class WindowsOutputFile : public OutputFile {
 public:
  // temp empty: writing in place into target. target_attributes:
  // INVALID_FILE_ATTRIBUTES when there is no file to replace.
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
    return buffer_.size() >= kBufferSize ? Flush() : Error{};
  }

  Error Sync() override {
    if (synced_) return {};
    if (Error e = Flush()) return e;
    if (!FlushFileBuffers(file_.get())) return LastError();
    synced_ = true;
    return {};
  }

  Error Commit() override {
    if (Error e = Sync()) return e;
    CloseHandle(file_.release());
    if (temp_.empty()) {
      committed_ = true;
      return {};
    }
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

  Error Flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
      const DWORD chunk =
          static_cast<DWORD>(std::min<std::size_t>(buffer_.size() - done, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_.get(), buffer_.data() + done, chunk, &written, nullptr))
        return LastError();
      done += written;
    }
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

// A short hidden name beside the target that no index pattern produces.
std::wstring TempPathBeside(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = target.find_last_of(L"\\/");
  const std::wstring folder =
      slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
  wchar_t name[32];
  swprintf(name, 32, L".~vl%04x%04x.tmp", static_cast<unsigned>(GetCurrentProcessId() & 0xFFFF),
           counter.fetch_add(1) & 0xFFFF);
  return folder + name;
}

class WindowsFileSystem : public FileSystem {
 public:
  FolderRead ReadFolder(const std::string& dir, const std::string* mask,
                        const std::stop_token&) override {
    FolderRead read;
    const std::wstring folder = ToWinPath(dir);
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
      } else {
        entry.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kDirectory
                                                             : EntryKind::kNotDirectory;
      }
      read.names.push_back(std::move(entry));
    });
    if (read.error) return read;
    if (!QueryId(folder, &read.self, &read.error)) return read;
    if (mask != nullptr) ReadFiles(folder, *mask, read);
    return read;
  }

  Attributes GetAttributes(const std::string& path) override {
    Attributes result;
    const std::wstring wide = ToWinPath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      result.error = LastError();
      return result;
    }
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
      std::wstring temp = TempPathBeside(target);
      HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_HIDDEN, nullptr);
      if (h != INVALID_HANDLE_VALUE)
        return std::make_unique<WindowsOutputFile>(h, target, std::move(temp), target_attributes);
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      if (!exists) break;
      // The folder takes no new file: the existing one is written in place.
      HANDLE in_place = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (in_place == INVALID_HANDLE_VALUE) break;
      return std::make_unique<WindowsOutputFile>(in_place, target, std::wstring(),
                                                 target_attributes);
    }
    *error = LastError();
    return nullptr;
  }

 private:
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
      read.files.push_back(std::move(file));
    });
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static WindowsFileSystem fs;
  return fs;
}

char PathSeparator() { return '\\'; }

}  // namespace vellorin::platform
