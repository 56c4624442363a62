#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/test_tree_posix.h"

namespace vellorin::platform {
namespace {

using testing::TempTree;
using Names = std::vector<std::string>;

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree_.ok()); }

  // Opens, writes and (when asked) commits; the errors of each step.
  struct Outcome {
    Error open, write, commit;
  };
  Outcome WriteFile(const std::string& relative, const std::string& content, bool commit = true) {
    Outcome outcome;
    std::unique_ptr<OutputFile> file =
        RealFileSystem().OpenForOutput(tree_.Path(relative), &outcome.open);
    EXPECT_EQ(file == nullptr, bool(outcome.open));
    if (!file) return outcome;
    outcome.write = file->Write(content);
    if (commit) outcome.commit = file->Commit();
    return outcome;
  }

  TempTree tree_;
};

TEST_F(OutputFileTest, NewFileAppearsOnlyOnCommit) {
  Error error;
  std::unique_ptr<OutputFile> file =
      RealFileSystem().OpenForOutput(tree_.Path("index.txt"), &error);
  ASSERT_TRUE(file) << error.description;
  ASSERT_FALSE(file->Write("line 1\r\n"));
  // Meanwhile one short hidden temporary file is all there is.
  const Names during = tree_.Names();
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].substr(0, 4), ".vlr");
  EXPECT_EQ(during[0].size(), 10u);
  ASSERT_FALSE(file->Write(std::string(3 << 20, 'x')));  // past any buffer
  ASSERT_FALSE(file->Commit());
  file.reset();
  EXPECT_EQ(tree_.Names(), Names{"index.txt"});
  EXPECT_EQ(tree_.Read("index.txt"), "line 1\r\n" + std::string(3 << 20, 'x'));
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(ModeOf(tree_.Path("index.txt")), 0666 & ~mask);
}

TEST_F(OutputFileTest, ReplacesKeepingPermissionBits) {
  tree_.Write("index.txt", "old");
  ASSERT_EQ(chmod(tree_.Path("index.txt").c_str(), 0604), 0);
  const Outcome outcome = WriteFile("index.txt", "new");
  ASSERT_FALSE(outcome.open || outcome.write || outcome.commit);
  EXPECT_EQ(tree_.Read("index.txt"), "new");
  EXPECT_EQ(ModeOf(tree_.Path("index.txt")), 0604u);
  EXPECT_EQ(tree_.Names(), Names{"index.txt"});
}

TEST_F(OutputFileTest, UncommittedFileLeavesTheEarlierOneAsItWas) {
  tree_.Write("index.txt", "old");
  ASSERT_FALSE(WriteFile("index.txt", "new", /*commit=*/false).write);
  ASSERT_FALSE(WriteFile("other.txt", "new", /*commit=*/false).write);
  EXPECT_EQ(tree_.Read("index.txt"), "old");
  EXPECT_EQ(tree_.Names(), Names{"index.txt"});
}

// A write that fails (the file size limit, EFBIG) fails the file; the
// earlier index stays whole and no temporary file is left.
TEST_F(OutputFileTest, FailedWriteKeepsTheEarlierFile) {
  tree_.Write("index.txt", "old");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Error error;
  std::unique_ptr<OutputFile> file =
      RealFileSystem().OpenForOutput(tree_.Path("index.txt"), &error);
  Error write_error, commit_error;
  if (file) {
    write_error = file->Write(std::string(1 << 20, 'x'));
    commit_error = file->Commit();
    file.reset();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(error);
  EXPECT_EQ(write_error.number, EFBIG);
  EXPECT_EQ(commit_error.number, EFBIG);  // a failed file cannot be committed
  EXPECT_EQ(tree_.Read("index.txt"), "old");
  EXPECT_EQ(tree_.Names(), Names{"index.txt"});
}

// The rename fails when the target has become a folder meanwhile.
TEST_F(OutputFileTest, FailedCommitLeavesNoTemporaryFile) {
  Error error;
  std::unique_ptr<OutputFile> file =
      RealFileSystem().OpenForOutput(tree_.Path("index.txt"), &error);
  ASSERT_TRUE(file);
  ASSERT_FALSE(file->Write("new"));
  ASSERT_EQ(mkdir(tree_.Path("index.txt").c_str(), 0755), 0);
  tree_.Write("index.txt/keep", "x");
  EXPECT_TRUE(file->Commit());
  file.reset();
  EXPECT_EQ(tree_.Names(), Names{"index.txt"});
}

TEST_F(OutputFileTest, AFolderIsNoFile) {
  ASSERT_EQ(mkdir(tree_.Path("folder").c_str(), 0755), 0);
  const Outcome outcome = WriteFile("folder", "new");
  EXPECT_EQ(outcome.open.number, EISDIR);
  EXPECT_EQ(outcome.open.description, "Это папка");
  EXPECT_EQ(WriteFile("missing/index.txt", "new").open.number, ENOENT);
}

// Through a link the file it leads to is replaced; the link stays a link.
TEST_F(OutputFileTest, LinkToAFileReplacesItsTarget) {
  ASSERT_EQ(mkdir(tree_.Path("real").c_str(), 0755), 0);
  tree_.Write("real/index.txt", "old");
  ASSERT_EQ(symlink("real/index.txt", tree_.Path("index.txt").c_str()), 0);
  const Outcome outcome = WriteFile("index.txt", "new");
  ASSERT_FALSE(outcome.open || outcome.write || outcome.commit);
  struct stat st;
  ASSERT_EQ(lstat(tree_.Path("index.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(tree_.Read("real/index.txt"), "new");
  EXPECT_EQ(tree_.Names("real"), Names{"index.txt"});
}

// Anything but a regular file (a FIFO here, a device alike) is written, not
// replaced by a file.
TEST_F(OutputFileTest, FifoIsWrittenInPlace) {
  ASSERT_EQ(mkfifo(tree_.Path("pipe").c_str(), 0644), 0);
  const int reader = open(tree_.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const Outcome outcome = WriteFile("pipe", "through");
  EXPECT_FALSE(outcome.open || outcome.write || outcome.commit) << outcome.open.description;
  char buffer[16] = {};
  EXPECT_EQ(read(reader, buffer, sizeof buffer), 7);
  close(reader);
  EXPECT_EQ(std::string(buffer), "through");
  struct stat st;
  ASSERT_EQ(lstat(tree_.Path("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(tree_.Names(), Names{"pipe"});
}

TEST_F(OutputFileTest, PermissionCases) {
  testing::RunUnprivileged(tree_, [&] {
    // A file the user may not write is not replaced.
    tree_.Write("locked.txt", "old");
    ASSERT_EQ(chmod(tree_.Path("locked.txt").c_str(), 0444), 0);
    EXPECT_EQ(WriteFile("locked.txt", "new").open.number, EACCES);
    EXPECT_EQ(tree_.Read("locked.txt"), "old");

    // A folder that takes no new file: an existing writable file is written
    // in place; a new one cannot be made.
    ASSERT_EQ(mkdir(tree_.Path("closed").c_str(), 0755), 0);
    tree_.Write("closed/index.txt", "old");
    ASSERT_EQ(chmod(tree_.Path("closed/index.txt").c_str(), 0640), 0);
    ASSERT_EQ(chmod(tree_.Path("closed").c_str(), 0555), 0);
    const Outcome in_place = WriteFile("closed/index.txt", "new");
    ASSERT_FALSE(in_place.open || in_place.write || in_place.commit) << in_place.open.description;
    EXPECT_EQ(tree_.Read("closed/index.txt"), "new");
    EXPECT_EQ(ModeOf(tree_.Path("closed/index.txt")), 0640u);
    EXPECT_EQ(WriteFile("closed/new.txt", "new").open.number, EACCES);
    EXPECT_EQ(tree_.Names("closed"), Names{"index.txt"});
  });
}

}  // namespace
}  // namespace vellorin::platform
