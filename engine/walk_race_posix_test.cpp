// The walk while another process changes the tree under it: names of a
// folder that others may write to are swapped, over and over, between a
// plain folder and links to where the walk must not go. Whatever the timing,
// nothing the link rules exclude reaches the index.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/indexer.h"
#include "engine/test_host.h"
#include "platform/test_tree_posix.h"

namespace vellorin::engine {
namespace {

using platform::testing::TempTree;
using Strings = std::vector<std::string>;

// Swaps pairs of names of one folder, one pair after the other, with
// renameat2's exchange (each swap whole, as a reader sees it), until stopped
// or after a bound of swaps.
class NameSwapper {
 public:
  static constexpr int kMostSwaps = 2'000'000;

  NameSwapper(const std::string& folder, std::vector<std::pair<std::string, std::string>> pairs)
      : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), pairs_(std::move(pairs)) {}
  ~NameSwapper() {
    Stop();
    if (fd_ >= 0) close(fd_);
  }
  NameSwapper(const NameSwapper&) = delete;
  NameSwapper& operator=(const NameSwapper&) = delete;

  // Whether this file system swaps names: one swap there and back.
  bool Works() const {
    const auto& [a, b] = pairs_.front();
    return fd_ >= 0 && Swap(a, b) && Swap(a, b);
  }
  void Start() {
    thread_ = std::jthread([this](std::stop_token stop) {
      for (int i = 0; i < kMostSwaps && !stop.stop_requested(); ++i) {
        const auto& [a, b] = pairs_[static_cast<std::size_t>(i) % pairs_.size()];
        if (Swap(a, b)) swaps_.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  void Stop() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
  }
  int swaps() const { return swaps_.load(std::memory_order_relaxed); }

 private:
  bool Swap(const std::string& a, const std::string& b) const {
    return renameat2(fd_, a.c_str(), fd_, b.c_str(), RENAME_EXCHANGE) == 0;
  }

  int fd_;
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::atomic<int> swaps_{0};
  std::jthread thread_;  // last: stopped and joined before the rest goes
};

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

// A folder on another file system than the tree's with files of its own,
// removed when done: made in /dev/shm where that is another file system,
// else /proc. Empty when neither is.
class ForeignFolder {
 public:
  explicit ForeignFolder(const std::string& beside) {
    struct stat here {};
    struct stat there {};
    if (stat(beside.c_str(), &here) != 0) return;
    std::string pattern = "/dev/shm/vellorin-far.XXXXXX";
    if (stat("/dev/shm", &there) == 0 && there.st_dev != here.st_dev && mkdtemp(pattern.data())) {
      made_ = pattern;
      path_ = pattern;
      mkdir((path_ + "/etc").c_str(), 0755);
      for (const char* file : {"/far.mp3", "/etc/far.mp3"}) {
        close(open((path_ + file).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
      }
    } else if (stat("/proc", &there) == 0 && there.st_dev != here.st_dev) {
      path_ = "/proc";
    }
  }
  ~ForeignFolder() {
    if (!made_.empty()) platform::testing::RemoveTree(made_);
  }
  ForeignFolder(const ForeignFolder&) = delete;
  ForeignFolder& operator=(const ForeignFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string made_;
};

// Holds every anchor the file system gives, so that the walks meanwhile
// open each subfolder by its path, as where few files may be open.
std::vector<platform::FolderRead> HoldAllAnchors(const std::string& folder) {
  std::vector<platform::FolderRead> held;
  for (;;) {
    platform::FolderRead read =
        platform::RealFileSystem().ReadSubfolder(folder, {.keep_anchor = true}, nullptr, {});
    if (!read.anchor) return held;
    held.push_back(std::move(read));
  }
}

enum class Target { kSlash, kOtherDevice };
enum class Open { kRelativeToParent, kByPath };

// Where the swapped names lie: ten folders down, so that a subfolder opened
// by its path has a long way to go through names that may change.
constexpr char kShared[] = "l1/l2/l3/l4/l5/l6/l7/l8/l9/l10/";

// Every file of the tree, under each name it may be reached by.
std::set<std::string> TreeFiles() {
  const std::string shared = kShared;
  std::set<std::string> files{"top.mp3", "okdir/ok.mp3"};
  for (const char* name : {"sub/", "swap/"}) {
    files.insert(shared + name + "inner.mp3");
    files.insert(shared + name + "etc/mine.mp3");
  }
  for (const char* name : {"near/", "far/"}) files.insert(shared + name + "ok.mp3");
  return files;
}

class WalkRaceTest : public ::testing::TestWithParam<std::tuple<Target, Open, unsigned>> {};

// In the shared folder, "sub" (a plain folder) swaps places with "swap" (a
// link to the target), and "near" (a link to a folder the walk may enter)
// with "far" (a link to the target), while the walks run. The target is "/"
// (a folder the root lies in) or a folder on another device: whatever the
// walk enters, the index holds only the tree's own files.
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
  const std::string shared = tree.Path(kShared);
  std::string made;
  for (std::string_view rest = kShared; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    made += rest.substr(0, slash + 1);
    rest.remove_prefix(slash + 1);
    ASSERT_EQ(mkdir(tree.Path(made).c_str(), 0755), 0) << made;
  }
  const std::string in_shared = kShared;
  for (const std::string& dir : Strings{"okdir", in_shared + "sub", in_shared + "sub/etc"}) {
    ASSERT_EQ(mkdir(tree.Path(dir).c_str(), 0755), 0) << dir;
  }
  for (const std::string& file : Strings{"top.mp3", "okdir/ok.mp3", in_shared + "sub/inner.mp3",
                                         in_shared + "sub/etc/mine.mp3"}) {
    tree.Write(file, "x");
  }
  ASSERT_EQ(symlink(target_path.c_str(), (shared + "swap").c_str()), 0);
  ASSERT_EQ(symlink(target_path.c_str(), (shared + "far").c_str()), 0);
  ASSERT_EQ(symlink(tree.Path("okdir").c_str(), (shared + "near").c_str()), 0);
  NameSwapper swapper(shared, {{"sub", "swap"}, {"near", "far"}});
  if (!swapper.Works()) GTEST_SKIP() << "the temporary folder's file system cannot swap names";

  const std::vector<platform::FolderRead> held =
      open_by == Open::kByPath ? HoldAllAnchors(tree.root()) : std::vector<platform::FolderRead>{};
  RunInputs inputs;
  inputs.mode = IndexMode::kFilesByMask;
  inputs.mask = "*";
  inputs.recursive = true;
  RunOptions options = MakeRunOptions(inputs);
  options.read_ahead_threads = threads;
  const std::set<std::string> allowed = TreeFiles();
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
