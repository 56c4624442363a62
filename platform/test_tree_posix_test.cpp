// The tests' own temporary folders go whatever a test left in them: the
// clean-up of one test must not leave trees behind for the next run.
#include "platform/test_tree_posix.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vellorin::platform::testing {
namespace {

namespace fs = std::filesystem;

// Lowers the soft limit of open files for one scope, as a login shell's
// `ulimit -n` does.
class OpenFileLimit {
 public:
  explicit OpenFileLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    struct rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    ok_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_ {};
  bool ok_ = false;
};

// A chain of levels folders "d" below root, each holding a file, with a
// folder shut to everyone (mode 0, a file inside) halfway down and a link
// to outside at the bottom.
void MakeDeepTree(const std::string& root, int levels, const std::string& outside) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int level = 0; level < levels; ++level) {
    close(openat(fd, "file", O_WRONLY | O_CREAT, 0644));
    if (level == levels / 2) {
      ASSERT_EQ(mkdirat(fd, "shut", 0700), 0);
      const int shut = openat(fd, "shut", O_RDONLY | O_DIRECTORY);
      close(openat(shut, "inside", O_WRONLY | O_CREAT, 0644));
      close(shut);
      ASSERT_EQ(fchmodat(fd, "shut", 0, 0), 0);
    }
    ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  EXPECT_EQ(symlinkat(outside.c_str(), fd, "outside"), 0);
  close(fd);
}

TEST(TempTreeTest, RemovesATreeDeeperThanTheOpenFileLimit) {
  TempTree keep;  // holds the link's target, which must survive
  ASSERT_TRUE(keep.ok());
  keep.Write("kept.txt", "x");
  std::string root;
  {
    const OpenFileLimit limit(64);
    ASSERT_TRUE(limit.ok());
    TempTree tree;
    ASSERT_TRUE(tree.ok());
    root = tree.root();
    MakeDeepTree(root, 300, keep.root());
  }
  EXPECT_FALSE(fs::exists(root));
  EXPECT_EQ(keep.Read("kept.txt"), "x") << "the clean-up followed a link";
}

}  // namespace
}  // namespace vellorin::platform::testing
