// Real folders for the file-system tests: a private temporary folder, removed
// with everything in it (whatever its permissions) when the test ends, and a
// way to meet permission bits even as the superuser.
#pragma once

#include <grp.h>
#include <stdlib.h>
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

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellorin-fs.XXXXXX").string();
    if (mkdtemp(pattern.data())) root_ = pattern + "/";
  }
  ~TempTree() {
    if (root_.empty()) return;
    // Folders a test made unreadable or unwritable must be opened again first.
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    std::filesystem::remove_all(root_, ignored);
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
