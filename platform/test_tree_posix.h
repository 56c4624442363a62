// Real folders for the file-system tests: a private temporary folder, removed
// with everything in it (whatever its permissions) when the test ends, and a
// way to meet permission bits even as the superuser.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vellorin::platform::testing {

// Opens the folder name in the open folder fd, made the owner's to enter
// and change first: a test may have shut it. -1 when that fails.
inline int OpenToEmpty(int fd, const char* name) {
  fchmodat(fd, name, 0700, 0);
  return openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in the open folder fd but "." and "..", each with whether it is
// a folder (links not followed).
inline std::vector<std::pair<std::string, bool>> NamesIn(int fd) {
  std::vector<std::pair<std::string, bool>> names;
  DIR* dir = fdopendir(openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info {};
    if (name == "." || name == "..") continue;
    names.emplace_back(
        name, fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode));
  }
  closedir(dir);
  return names;
}

// Removes the folder at path with everything in it, whatever its depth and
// permissions. Each folder in it has its files removed and its subfolders
// moved up into the top folder before it goes, so that the work grows with
// the number of folders only: it holds three descriptors at a time, not one
// per level (a tree deeper than the open-file limit, ulimit -n, goes as
// well), and never looks up "..", which costs in the depth below a mount's
// root. Leaves a folder it can neither enter nor remove.
inline void RemoveTree(const std::string& path) {
  chmod(path.c_str(), 0700);
  const int top = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  std::size_t moved = 0;
  for (bool removed = top >= 0; removed;) {
    removed = false;
    for (const auto& [name, folder] : NamesIn(top)) {
      if (!folder) {
        unlinkat(top, name.c_str(), 0);
        continue;
      }
      if (const int fd = OpenToEmpty(top, name.c_str()); fd >= 0) {
        for (const auto& [inner, inner_folder] : NamesIn(fd)) {
          if (!inner_folder) {
            unlinkat(fd, inner.c_str(), 0);
            continue;
          }
          fchmodat(fd, inner.c_str(), 0700, 0);
          while (renameat(fd, inner.c_str(), top, (".up" + std::to_string(moved++)).c_str()) != 0 &&
                 (errno == EEXIST || errno == ENOTEMPTY)) {
          }
        }
        close(fd);
      }
      removed = unlinkat(top, name.c_str(), AT_REMOVEDIR) == 0 || removed;
    }
  }
  if (top >= 0) close(top);
  rmdir(path.c_str());
}

// Makes a chain of levels folders, each called name, below the folder root,
// each made relative to the one above it, as their paths soon pass PATH_MAX.
// Returns the bottom one open (the caller closes it), or -1 when a step
// failed.
inline int MakeFolderChain(const std::string& root, const char* name, int levels) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < levels && fd >= 0; ++i) {
    const int next =
        mkdirat(fd, name, 0755) == 0 ? openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    close(fd);
    fd = next;
  }
  return fd;
}

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellorin-fs.XXXXXX").string();
    if (mkdtemp(pattern.data())) root_ = pattern + "/";
  }
  ~TempTree() {
    if (!root_.empty()) RemoveTree(root_);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  bool ok() const { return !root_.empty(); }
  // The folder, with a trailing "/".
  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + relative; }

  void Write(const std::string& relative, const std::string& content) const {
    std::ofstream(Path(relative), std::ios::binary) << content;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  // The names in a folder (relative to the root; "" is the root), sorted.
  std::vector<std::string> Names(const std::string& relative = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path(relative))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string root_;
};

inline bool RunningAsRoot() { return geteuid() == 0; }

// Runs body where permission bits apply: as it is for an ordinary user; for
// the superuser (as in CI) in a child process that has become "nobody" and
// owns the tree's root folder. Failures in the child fail the test.
inline void RunUnprivileged(const TempTree& tree, const std::function<void()>& body) {
  if (!RunningAsRoot()) {
    body();
    return;
  }
  constexpr uid_t kNobody = 65534;  // nobody and nogroup on Debian
  constexpr int kCannotRun = 77;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chown(tree.root().c_str(), kNobody, kNobody) != 0 || setgroups(0, nullptr) != 0 ||
        setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
        access(tree.root().c_str(), W_OK | X_OK) != 0) {
      _exit(kCannotRun);
    }
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged part ended with status " << status;
  if (WEXITSTATUS(status) == kCannotRun) GTEST_SKIP() << "cannot become an unprivileged user here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed";
}

}  // namespace vellorin::platform::testing
