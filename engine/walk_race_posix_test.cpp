// The walk while another process changes the tree under it: names of a
// folder that others may write to are swapped, over and over, between a
// plain folder and links to where the walk must not go. Whatever the timing,
// nothing the link rules exclude reaches the index.
#include <gtest/gtest.h>

#include <set>
#include <stop_token>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/indexer.h"
#include "engine/test_host.h"
#include "platform/test_swapped_tree_posix.h"

namespace vellorin::engine {
namespace {

using platform::testing::ForeignFolder;
using platform::testing::kSwappedFolder;
using platform::testing::MakeSwappedTree;
using platform::testing::NameSwapper;
using platform::testing::SwappedPairs;
using platform::testing::SwappedTreeFiles;
using platform::testing::TempTree;

// Keeps the entries of a walk; at the first that the allowed set lacks, it
// keeps that one and stops the walk (which otherwise might go through a
// whole disk).
class CheckingSink : public EntrySink {
 public:
  CheckingSink(const std::set<std::string>& allowed, std::stop_source& stop)
      : allowed_(allowed), stop_(stop) {}
  void Entry(const ListedEntry& entry) override {
    std::string path = std::string(entry.prefix) + std::string(entry.name);
    if (!allowed_.contains(path)) {
      stop_.request_stop();
      escaped = path;
    }
    met.insert(std::move(path));
  }
  std::set<std::string> met;
  std::string escaped;  // the first entry the rules exclude, if any

 private:
  const std::set<std::string>& allowed_;
  std::stop_source& stop_;
};

// Holds every anchor the file system gives, so that the walks meanwhile
// open each subfolder by its path, as where few files may be open.
std::vector<platform::FolderRead> HoldAllAnchors(const std::string& folder) {
  std::vector<platform::FolderRead> held;
  for (;;) {
    platform::FolderRead read = platform::RealFileSystem().ReadSubfolder(
        platform::FolderPath(folder), {.keep_anchor = true}, nullptr, {});
    if (!read.anchor) return held;
    held.push_back(std::move(read));
  }
}

enum class Target { kSlash, kOtherDevice };
enum class Open { kRelativeToParent, kByPath };

class WalkRaceTest : public ::testing::TestWithParam<std::tuple<Target, Open, unsigned>> {};

// In the swapped tree (see MakeSwappedTree), "sub" (a plain folder) trades
// places with "swap" (a link to the target), and "near" (a link to a folder
// the walk may enter) with "far" (a link to the target), while the walks
// run. The target is "/" (a folder the root lies in) or a folder on another
// device: whatever the walk enters, the index holds only the tree's own
// files.
TEST_P(WalkRaceTest, NothingBehindASwappedInLinkIsIndexed) {
  const auto [target, open_by, threads] = GetParam();
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  ForeignFolder foreign(tree.root());
  std::string target_path = "/";
  if (target == Target::kOtherDevice) {
    if (foreign.path().empty()) GTEST_SKIP() << "no folder on another device than the tree's";
    target_path = foreign.path();
  }
  MakeSwappedTree(tree, target_path);
  if (HasFatalFailure()) return;
  NameSwapper swapper(tree.Path(kSwappedFolder), SwappedPairs());
  if (!swapper.Works()) GTEST_SKIP() << "the temporary folder's file system cannot swap names";

  const std::vector<platform::FolderRead> held =
      open_by == Open::kByPath ? HoldAllAnchors(tree.root()) : std::vector<platform::FolderRead>{};
  RunInputs inputs;
  inputs.mode = IndexMode::kFilesByMask;
  inputs.mask = "*";
  inputs.recursive = true;
  RunOptions options = MakeRunOptions(inputs);
  options.read_ahead_threads = threads;
  const std::set<std::string> allowed = SwappedTreeFiles();
  constexpr int kWalks = 500;
  swapper.Start();
  int failed_folders = 0;
  for (int walk = 0; walk < kWalks; ++walk) {
    std::stop_source stop;
    CheckingSink sink(allowed, stop);
    IndexState state;
    TestHost host;
    IndexFolder(tree.root(), state, options, stop.get_token(), platform::RealFileSystem(), host,
                sink);
    failed_folders += static_cast<int>(host.failed_folders.size());
    ASSERT_EQ(sink.escaped, "") << "walk " << walk << " of " << kWalks << ", " << swapper.swaps()
                                << " swaps so far";
    ASSERT_TRUE(sink.met.contains("top.mp3") && sink.met.contains("okdir/ok.mp3"))
        << "walk " << walk;
  }
  swapper.Stop();
  EXPECT_GT(swapper.swaps(), 0) << "the names were swapped while the walks ran";
  RecordProperty("swaps", swapper.swaps());
  RecordProperty("failed_folders", failed_folders);
}

std::string CaseName(const ::testing::TestParamInfo<WalkRaceTest::ParamType>& info) {
  const auto [target, open_by, threads] = info.param;
  return std::string(target == Target::kSlash ? "Slash" : "OtherDevice") +
         (open_by == Open::kByPath ? "ByPath" : "Relative") + std::to_string(threads) + "Threads";
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkRaceTest,
                         ::testing::Combine(::testing::Values(Target::kSlash, Target::kOtherDevice),
                                            ::testing::Values(Open::kRelativeToParent,
                                                              Open::kByPath),
                                            ::testing::Values(0u, 3u)),
                         CaseName);

}  // namespace
}  // namespace vellorin::engine
