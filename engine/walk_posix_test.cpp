// The walk over real folders: permissions, links and depth as only a real
// file system has them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/indexer.h"
#include "engine/test_host.h"
#include "platform/test_tree_posix.h"

namespace vellorin::engine {
namespace {

using platform::testing::TempTree;
using Strings = std::vector<std::string>;

struct Result {
  Strings entries;
  IndexState state;
  TestHost host;
};

Result WalkReal(const std::string& root, IndexMode mode, unsigned threads) {
  Result result;
  EntryRecorder sink;
  RunInputs inputs;
  inputs.mode = mode;
  inputs.mask = "*.mp3";
  inputs.recursive = true;
  RunOptions options = MakeRunOptions(inputs);
  options.read_ahead_threads = threads;
  result.state.total_size =
      IndexFolder(root, result.state, options, {}, platform::RealFileSystem(), result.host, sink);
  result.entries = sink.entries;
  return result;
}

// A folder that can be listed but not entered fails once, at its first name
// that does not end in ".sys"; its subfolders are neither counted nor entered.
TEST(WalkPosixTest, ListableButNotEnterableFolderFailsOnce) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  platform::testing::RunUnprivileged(tree, [&] {
    for (const char* dir : {"ok", "shut", "shut/a.sys", "shut/b", "shut/c"}) {
      ASSERT_EQ(mkdir(tree.Path(dir).c_str(), 0755), 0) << dir;
    }
    tree.Write("ok/1.mp3", "1");
    tree.Write("shut/d.mp3", "2");
    ASSERT_EQ(chmod(tree.Path("shut").c_str(), 0644), 0);
    for (unsigned threads : {0u, 3u}) {
      const Result walk = WalkReal(tree.root(), IndexMode::kFilesByMask, threads);
      EXPECT_EQ(walk.entries, Strings{"ok/1.mp3"});
      EXPECT_EQ(walk.state.folder_count, 2) << "ok and shut, nothing inside shut";
      EXPECT_EQ(walk.host.failed_folders, Strings{tree.Path("shut/")});
      ASSERT_EQ(walk.host.messages.size(), 1u);
      EXPECT_EQ(walk.host.messages[0].text.rfind("Error: " + std::to_string(EACCES) + " - ", 0),
                0u);
    }
  });
}

// Links to folders: one back to the root is not entered, one off the root's
// file system is not entered, and of two links to one folder only the first.
TEST(WalkPosixTest, EveryWalkEndsWhateverTheLinks) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  ASSERT_EQ(mkdir(tree.Path("lib").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tree.Path("lib/sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink(tree.root().c_str(), tree.Path("lib/sub/root").c_str()), 0);
  ASSERT_EQ(symlink("lib", tree.Path("one").c_str()), 0);
  ASSERT_EQ(symlink("lib", tree.Path("two").c_str()), 0);
  ASSERT_EQ(symlink("/proc", tree.Path("proc").c_str()), 0);
  for (unsigned threads : {0u, 4u}) {
    const Result walk = WalkReal(tree.root(), IndexMode::kFoldersOnly, threads);
    EXPECT_EQ(walk.entries, (Strings{"lib", "one", "proc", "two", "lib/sub", "lib/sub/root",
                                     "one/sub", "one/sub/root"}));
    EXPECT_TRUE(walk.host.messages.empty());
  }
}

// Links that lead up out of the root are listed, counted and not entered:
// to its parent, to a folder further up, to "/", and to a folder above it on
// the path it was given by (the root is reached through a link to it).
TEST(WalkPosixTest, LinksUpOutOfTheRootAreNotEntered) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  for (const char* dir : {"top", "top/t", "top/t/sub", "via"}) {
    ASSERT_EQ(mkdir(tree.Path(dir).c_str(), 0755), 0) << dir;
  }
  tree.Write("top/outside.mp3", "1");
  tree.Write("via/beside.mp3", "2");
  tree.Write("top/t/in.mp3", "3");
  ASSERT_EQ(symlink("../top/t", tree.Path("via/t").c_str()), 0);
  for (const auto& [name, target] :
       {std::pair{"parent", ".."}, {"up", "../.."}, {"slash", "/"}, {"via", "../../../via"}}) {
    ASSERT_EQ(symlink(target, tree.Path(std::string("top/t/sub/") + name).c_str()), 0) << name;
  }
  for (unsigned threads : {0u, 4u}) {
    const Result walk = WalkReal(tree.Path("via/t/"), IndexMode::kFilesByMask, threads);
    EXPECT_EQ(walk.entries, Strings{"in.mp3"}) << threads;
    EXPECT_EQ(walk.state.folder_count, 5) << "sub and its four links";
    EXPECT_TRUE(walk.host.messages.empty());
  }
}

// A tree deeper than a path may be long is walked to the bottom.
TEST(WalkPosixTest, DepthHasNoPathLengthLimit) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  constexpr int kLevels = 3000;  // 9,000 bytes of path, past PATH_MAX
  const int fd = platform::testing::MakeFolderChain(tree.root(), "dd", kLevels);
  ASSERT_GE(fd, 0);
  const int file = openat(fd, "deep.mp3", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, "abc", 3), 3);
  close(file);
  close(fd);

  const Result walk = WalkReal(tree.root(), IndexMode::kFilesByMask, 2);
  std::string expected;
  for (int i = 0; i < kLevels; ++i) expected += "dd/";
  ASSERT_EQ(walk.entries.size(), 1u);
  EXPECT_TRUE(walk.entries[0] == expected + "deep.mp3");
  EXPECT_EQ(walk.state.folder_count, kLevels);
  EXPECT_EQ(walk.state.total_size, 3);
  EXPECT_TRUE(walk.host.messages.empty()) << walk.host.messages[0].text;
}

}  // namespace
}  // namespace vellorin::engine
