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
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vellorin::platform::testing {

// Removes the folder at path with everything in it, whatever its depth and
// permissions: it holds two descriptors at a time, not one per level, so a
// tree deeper than the open-file limit (ulimit -n) goes as well. Gives up at
// a folder it can neither enter nor remove.
inline void RemoveTree(const std::string& path) {
  // Every folder is opened up to its owner first: a test may have shut it.
  chmod(path.c_str(), 0700);
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  std::vector<std::string> below;  // the folders entered below path, outermost first
  while (fd >= 0) {
    // Everything but the folders goes; one of those, if any, is entered next.
    std::string folder;
    if (DIR* dir = fdopendir(dup(fd))) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (name == "." || name == "..") continue;
        if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
          folder = name;
        } else {
          unlinkat(fd, name.c_str(), 0);
        }
      }
      closedir(dir);
    }
    int next = -1;
    if (!folder.empty()) {
      fchmodat(fd, folder.c_str(), 0700, 0);
      next = openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      below.push_back(folder);
    } else if (!below.empty()) {
      next = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (next >= 0 && unlinkat(next, below.back().c_str(), AT_REMOVEDIR) != 0) {
        close(next);
        next = -1;
      }
      below.pop_back();
    }
    close(fd);
    fd = next;
  }
  rmdir(path.c_str());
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
