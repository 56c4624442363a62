// The settings store in an INI file, read and written by the program itself
// in the form ini_format.h describes, so that starting the CLI costs no more
// than reading one small file. The file is read when the store opens and read
// afresh before each write, so that copies of the program running at once
// each change only the keys they write; every write replaces the file
// atomically.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/app_info.h"
#include "platform/atomic_file_posix.h"
#include "platform/regular_file.h"
#include "platform/xdg_dirs_posix.h"
#include "settings/ini_format.h"
#include "settings/ini_store.h"
#include "settings/settings.h"

namespace vellorin::settings {

namespace {

// "<section>/<key>" split at its first "/"; a key without one is in the
// section of keys outside any.
std::pair<std::string, std::string> SplitKey(const std::string& key) {
  const std::size_t slash = key.find('/');
  if (slash == std::string::npos) return {"", key};
  return {key.substr(0, slash), key.substr(slash + 1)};
}

// The file a link at path leads to, through every link on the way (a link
// to a missing file leads to that name): writing replaces it, not the link.
std::string LinkTarget(std::string path) {
  namespace fs = std::filesystem;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = (target.is_absolute() ? target : fs::path(path).parent_path() / target).string();
  }
  return path;
}

// The mode a new file gets: what open(..., 0666) would give under the
// process's umask, read without changing it (other threads may create files).
unsigned NewFileMode() {
  unsigned umask_value = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      if (std::sscanf(line, "Umask: %o", &umask_value) == 1) break;
    }
    std::fclose(status);
  }
  return 0666 & ~umask_value;
}

// An exclusive lock on the folder a file is in, held while the file is read
// afresh and replaced, so that copies of the program writing at once each
// keep the others' changes. The lock is on the folder itself, which leaves no
// lock file behind; a folder not made yet, or one that cannot be locked, is
// written without it. Another process holding the lock is waited for as wait
// says (tries further attempts), never without end.
class FolderLock {
 public:
  FolderLock(const std::string& file, const LockWait& wait, int tries) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    fd_ = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    for (int attempt = 0;; ++attempt) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return;
      if (attempt >= tries) break;
      Pause(wait);
    }
    busy_ = true;
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Another process kept the lock through every attempt.
  bool Busy() const { return busy_; }

 private:
  static void Pause(const LockWait& wait) {
    if (wait.pause) {
      wait.pause();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  int fd_ = -1;
  bool busy_ = false;
};

class IniFileStore : public Store {
 public:
  IniFileStore(std::string path, LockWait wait) : path_(std::move(path)), wait_(std::move(wait)) {
    Load();
  }

  std::optional<std::string> Read(const std::string& key) override {
    if (const auto changed = pending_.find(key); changed != pending_.end()) return changed->second;
    const auto [section, name] = SplitKey(key);
    const auto found_section = sections_.find(section);
    if (found_section == sections_.end()) return std::nullopt;
    const auto found = found_section->second.find(name);
    if (found == found_section->second.end()) return std::nullopt;
    return found->second.text;
  }

  bool Write(const std::string& key, const std::string& value) override {
    return WriteAll({{key, value}});
  }

  bool WriteAll(const std::vector<std::pair<std::string, std::string>>& entries) override {
    busy_ = false;
    if (!usable_) return false;
    for (const auto& [key, value] : entries) pending_.insert_or_assign(key, value);
    return Flush();
  }

  bool Remove(const std::string& key) override {
    busy_ = false;
    if (!usable_) return false;
    pending_.insert_or_assign(key, std::nullopt);
    return Flush();
  }

  // Writes what an earlier refused write left pending; otherwise reads the
  // file afresh.
  bool Sync() override {
    busy_ = false;
    if (!pending_.empty()) return usable_ && Flush();
    Load();
    return usable_;
  }

  std::string Location() const override { return path_; }
  bool TooLargeToRead() const override { return too_large_; }
  bool Busy() const override { return busy_; }

 private:
  // Reads the file. Only a regular file of at most kMaxOwnFileSize, or a
  // missing name, is usable: with anything else (a FIFO, a folder, a file
  // that cannot be read) the store finds nothing and refuses writes, so that
  // nothing waits and no file is replaced unread.
  void Load() {
    sections_.clear();
    too_large_ = false;
    const platform::PathKind kind = platform::KindOfPath(path_);
    usable_ = kind == platform::PathKind::kMissing;
    if (kind != platform::PathKind::kRegular) return;
    std::string text;
    const platform::Error error = platform::ReadRegularFile(path_, &text);
    too_large_ = error.number == EFBIG;
    usable_ = !error;
    if (usable_) sections_ = ParseIni(text);
  }

  // Reads the file afresh, puts the pending changes into it and replaces it.
  // The changes stay pending when that is refused. A file that is there but
  // may not be written is refused, as the program has always done.
  bool Flush() {
    const std::string target = LinkTarget(path_);
    const FolderLock lock(target, wait_, waited_in_vain_ ? 0 : wait_.tries);
    busy_ = lock.Busy();
    if (busy_) {
      waited_in_vain_ = true;
      return false;
    }
    Load();
    if (!usable_) return false;
    for (const auto& [key, value] : pending_) {
      const auto [section, name] = SplitKey(key);
      if (value) {
        sections_[section].insert_or_assign(name, IniText(*value));
      } else if (const auto found = sections_.find(section); found != sections_.end()) {
        found->second.erase(name);
        if (found->second.empty()) sections_.erase(found);
      }
    }
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && access(target.c_str(), W_OK) != 0) return false;
    const unsigned mode = exists ? unsigned(st.st_mode & 07777) : NewFileMode();
    if (!platform::WriteFileAtomically(target, FormatIni(sections_), mode)) return false;
    pending_.clear();
    return true;
  }

  const std::string path_;
  const LockWait wait_;
  IniSections sections_;  // the file as last read, with the pending changes once written
  std::map<std::string, std::optional<std::string>> pending_;  // refused changes; nullopt removes
  bool usable_ = false;
  bool too_large_ = false;
  bool busy_ = false;            // the last write found the lock held throughout
  bool waited_in_vain_ = false;  // a write has waited the whole wait
};

}  // namespace

std::unique_ptr<Store> OpenIniStore(const std::string& path, LockWait wait) {
  return std::make_unique<IniFileStore>(path, std::move(wait));
}

Store& UserStore() {
  static IniFileStore store(
      platform::ConfigHome() + "/" + platform::kAppTitle + "/" + platform::kAppTitle + ".ini",
      LockWait{});
  return store;
}

}  // namespace vellorin::settings
