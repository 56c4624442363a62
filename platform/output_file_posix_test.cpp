#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/output_file_posix.h"
#include "platform/signal_cleanup.h"
#include "platform/test_file_kinds_posix.h"
#include "platform/test_tree_posix.h"

namespace vellorin::platform {
namespace {

using testing::FileKind;
using testing::TempTree;
using Names = std::vector<std::string>;

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Restores a resource limit and SIGXFSZ's disposition when the test ends.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_;
    small.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_;
  void (*old_handler_)(int);
  bool ok_ = false;
};

// Every case runs both ways a temporary is made: without a name where the
// file system has that (tmpfs and ext4 do), and with a hidden name as
// elsewhere.
class OutputFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.ok());
    UseNamedTemporariesOnly(named());
  }
  void TearDown() override { UseNamedTemporariesOnly(false); }
  bool named() const { return GetParam(); }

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

INSTANTIATE_TEST_SUITE_P(Temporaries, OutputFileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

TEST_P(OutputFileTest, NewFileAppearsOnlyOnCommit) {
  Error error;
  std::unique_ptr<OutputFile> file =
      RealFileSystem().OpenForOutput(tree_.Path("index.txt"), &error);
  ASSERT_TRUE(file) << error.description;
  ASSERT_FALSE(file->Write("line 1\r\n"));
  ASSERT_FALSE(file->Write(std::string(3 << 20, 'x')));  // past any buffer
  ASSERT_FALSE(file->Sync());
  // Meanwhile, synced too, there is no name at all, or one short hidden
  // temporary.
  const Names during = tree_.Names();
  if (named()) {
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].substr(0, 4), ".vlr");
    EXPECT_EQ(during[0].size(), 10u);
  } else {
    EXPECT_EQ(during, Names{});
  }
  ASSERT_FALSE(file->Commit());
  file.reset();
  EXPECT_EQ(tree_.Names(), Names{"index.txt"});
  EXPECT_EQ(tree_.Read("index.txt"), "line 1\r\n" + std::string(3 << 20, 'x'));
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(ModeOf(tree_.Path("index.txt")), 0666 & ~mask);
}

TEST_P(OutputFileTest, ReplacesKeepingPermissionBits) {
  tree_.Write("index.txt", "old");
  ASSERT_EQ(chmod(tree_.Path("index.txt").c_str(), 0604), 0);
  const Outcome outcome = WriteFile("index.txt", "new");
  ASSERT_FALSE(outcome.open || outcome.write || outcome.commit);
  EXPECT_EQ(tree_.Read("index.txt"), "new");
  EXPECT_EQ(ModeOf(tree_.Path("index.txt")), 0604u);
  EXPECT_EQ(tree_.Names(), Names{"index.txt"});
}

TEST_P(OutputFileTest, UncommittedFileLeavesTheEarlierOneAsItWas) {
  tree_.Write("index.txt", "old");
  ASSERT_FALSE(WriteFile("index.txt", "new", /*commit=*/false).write);
  ASSERT_FALSE(WriteFile("other.txt", "new", /*commit=*/false).write);
  {
    // Made durable but never put in place: a stop between the two.
    Error error;
    std::unique_ptr<OutputFile> file =
        RealFileSystem().OpenForOutput(tree_.Path("index.txt"), &error);
    ASSERT_TRUE(file) << error.description;
    ASSERT_FALSE(file->Write(std::string(3 << 20, 'x')));
    ASSERT_FALSE(file->Sync());
  }
  EXPECT_EQ(tree_.Read("index.txt"), "old");
  EXPECT_EQ(tree_.Names(), Names{"index.txt"});
}

// A write that fails (the file size limit, EFBIG) fails the file; the
// earlier index stays whole and no temporary file is left.
TEST_P(OutputFileTest, FailedWriteKeepsTheEarlierFile) {
  tree_.Write("index.txt", "old");
  Error error, write_error, commit_error;
  {
    FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.ok());
    std::unique_ptr<OutputFile> file =
        RealFileSystem().OpenForOutput(tree_.Path("index.txt"), &error);
    if (file) {
      write_error = file->Write(std::string(1 << 20, 'x'));
      commit_error = file->Commit();
    }
  }
  ASSERT_FALSE(error);
  EXPECT_EQ(write_error.number, EFBIG);
  EXPECT_EQ(commit_error.number, EFBIG);  // a failed file cannot be committed
  EXPECT_EQ(tree_.Read("index.txt"), "old");
  EXPECT_EQ(tree_.Names(), Names{"index.txt"});
}

// The rename fails when the target has become a folder meanwhile.
TEST_P(OutputFileTest, FailedCommitLeavesNoTemporaryFile) {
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

// Whatever stands at the index's name, the index becomes a regular file in
// the folder, or the open fails; nothing is written through a link or into a
// FIFO, a device or a socket, and nothing waits.
TEST_P(OutputFileTest, EachKindAtTheIndexName) {
  for (const testing::FileKindCase& c : testing::AllFileKinds()) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    ASSERT_TRUE(tree.ok());
    const std::string index = tree.Path("index.txt");
    ASSERT_TRUE(testing::MakeFileKind(c.kind, index));
    const Names before = tree.Names();
    Error error;
    std::unique_ptr<OutputFile> file = RealFileSystem().OpenForOutput(index, &error);
    int expected_error = 0;
    if (c.kind == FileKind::kFolder) expected_error = EISDIR;
    if (c.kind == FileKind::kFifo || c.kind == FileKind::kSocket)
      expected_error = kErrorNotRegularFile;
    EXPECT_EQ(error.number, expected_error) << error.description;
    if (expected_error != 0) {
      EXPECT_FALSE(file);
      EXPECT_EQ(tree.Names(), before) << "left as it was";
      continue;
    }
    ASSERT_TRUE(file);
    ASSERT_FALSE(file->Write("new"));
    ASSERT_FALSE(file->Commit());
    file.reset();
    EXPECT_TRUE(IsRegularFile(index));
    EXPECT_EQ(tree.Read("index.txt"), "new");
    Names after = before;
    if (c.kind == FileKind::kMissing) after = {"index.txt"};
    EXPECT_EQ(tree.Names(), after) << "no temporary left";
    // What a link led to is untouched.
    if (c.kind == FileKind::kLinkToRegular) {
      EXPECT_EQ(tree.Read("index.txt.target"), "content");
    }
    if (c.kind == FileKind::kLinkToFolder) {
      EXPECT_EQ(tree.Names("index.txt.target"), Names{});
    }
  }
  EXPECT_EQ(tree_.Names(), Names{});
}

TEST_P(OutputFileTest, PermissionCases) {
  testing::RunUnprivileged(tree_, [&] {
    // A file the user may not write is not replaced.
    tree_.Write("locked.txt", "old");
    ASSERT_EQ(chmod(tree_.Path("locked.txt").c_str(), 0444), 0);
    EXPECT_EQ(WriteFile("locked.txt", "new").open.number, EACCES);
    EXPECT_EQ(tree_.Read("locked.txt"), "old");

    // A folder that takes no new file: an existing writable file is written
    // in place; a new one cannot be made; a link there is not written
    // through.
    ASSERT_EQ(mkdir(tree_.Path("closed").c_str(), 0755), 0);
    tree_.Write("closed/index.txt", "old");
    tree_.Write("victim.txt", "victim");
    ASSERT_EQ(symlink("../victim.txt", tree_.Path("closed/link.txt").c_str()), 0);
    ASSERT_EQ(chmod(tree_.Path("closed/index.txt").c_str(), 0640), 0);
    ASSERT_EQ(chmod(tree_.Path("closed").c_str(), 0555), 0);
    const Outcome in_place = WriteFile("closed/index.txt", "new");
    ASSERT_FALSE(in_place.open || in_place.write || in_place.commit) << in_place.open.description;
    EXPECT_EQ(tree_.Read("closed/index.txt"), "new");
    EXPECT_EQ(ModeOf(tree_.Path("closed/index.txt")), 0640u);
    EXPECT_EQ(WriteFile("closed/new.txt", "new").open.number, EACCES);
    EXPECT_EQ(WriteFile("closed/link.txt", "new").open.number, EACCES);
    EXPECT_EQ(tree_.Read("victim.txt"), "victim");
    EXPECT_EQ(tree_.Names("closed"), (Names{"index.txt", "link.txt"}));

    // A shorter index in place leaves nothing of the longer one behind.
    tree_.Write("closed/index.txt", std::string(1000, 'o'));
    ASSERT_FALSE(WriteFile("closed/index.txt", "short").commit);
    EXPECT_EQ(tree_.Read("closed/index.txt"), "short");

    // No room for the new index (here the file size limit, as a full disk):
    // the earlier one survives whole.
    const std::string earlier(10000, 'e');
    tree_.Write("closed/index.txt", earlier);
    Outcome full;
    {
      FileSizeLimit limit(64 * 1024);
      ASSERT_TRUE(limit.ok());
      full = WriteFile("closed/index.txt", std::string(1 << 20, 'n'));
    }
    EXPECT_FALSE(full.open);
    EXPECT_EQ(full.commit.number, EFBIG);
    EXPECT_EQ(tree_.Read("closed/index.txt"), earlier);
  });
}

// A rewrite in place that fails after it has begun to overwrite the earlier
// index (here at the file size limit, as at a failing disk) puts the earlier
// index back byte for byte: when the first write fails, and when it fails
// part of the way. The copy kept aside meets the same limit in the temporary
// folder, and is kept in memory then.
TEST_P(OutputFileTest, FailedRewriteInPlaceLeavesTheEarlierIndex) {
  testing::RunUnprivileged(tree_, [&] {
    ASSERT_EQ(mkdir(tree_.Path("closed").c_str(), 0755), 0);
    std::string earlier;
    for (int i = 0; earlier.size() < 100000; ++i) earlier += std::to_string(i) + "\r\n";
    for (const rlim_t limit : {rlim_t(0), rlim_t(64 * 1024)}) {
      SCOPED_TRACE(limit);
      ASSERT_EQ(chmod(tree_.Path("closed").c_str(), 0755), 0);
      tree_.Write("closed/index.txt", earlier);
      ASSERT_EQ(chmod(tree_.Path("closed").c_str(), 0555), 0);
      Outcome failed;
      {
        FileSizeLimit small(limit);
        ASSERT_TRUE(small.ok());
        failed = WriteFile("closed/index.txt", std::string(90000, 'n'));
      }
      EXPECT_FALSE(failed.open || failed.write) << failed.open.description;
      EXPECT_EQ(failed.commit.number, EFBIG);
      EXPECT_TRUE(tree_.Read("closed/index.txt") == earlier);
      EXPECT_EQ(tree_.Names("closed"), Names{"index.txt"});
    }
  });
}

// A catchable signal at any moment of open, write and commit ends the
// process with 128 + the signal, and leaves the earlier index or the new one
// whole and no temporary.
TEST_P(OutputFileTest, SignalsAtRandomMomentsLeaveNoTemporary) {
  const std::string old_content = "old\r\n";
  const std::string new_content(300 * 1024, 'n');  // more than one buffer
  std::mt19937 random(std::random_device{}());
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(std::to_string(signal_number) + " round " + std::to_string(round));
      tree_.Write("index.txt", old_content);
      int ready[2];
      ASSERT_EQ(pipe(ready), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The signals sent reach it as from a terminal, even when the tests
        // run where they are ignored (a background job: SIGINT), which the
        // handlers would rightly go on ignoring.
        for (int sent : {SIGINT, SIGTERM, SIGHUP}) signal(sent, SIG_DFL);
        RemoveTemporariesOnSignals();
        if (write(ready[1], "r", 1) != 1) _exit(89);
        for (;;) {
          Error error;
          std::unique_ptr<OutputFile> file =
              RealFileSystem().OpenForOutput(tree_.Path("index.txt"), &error);
          if (!file) _exit(90);
          for (std::size_t at = 0; at < new_content.size(); at += 4096) {
            if (file->Write(std::string_view(new_content).substr(at, 4096))) _exit(91);
          }
          if (file->Commit()) _exit(92);
        }
      }
      char byte;
      ASSERT_EQ(read(ready[0], &byte, 1), 1);
      close(ready[0]);
      close(ready[1]);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
      kill(child, signal_number);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
      EXPECT_EQ(tree_.Names(), Names{"index.txt"});
      const std::string content = tree_.Read("index.txt");
      EXPECT_TRUE(content == old_content || content == new_content) << content.size();
    }
  }
}

}  // namespace
}  // namespace vellorin::platform
