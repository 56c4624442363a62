#include "engine/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "engine/test_host.h"
#include "platform/fake_file_system.h"
#include "platform/fake_thread_start.h"

namespace vellorin::engine {
namespace {

using namespace std::chrono_literals;

// A fake tree whose reads can be held at a gate, so that a test makes the
// interleavings of workers and walker happen on purpose rather than by luck.
class GatedFileSystem : public platform::FakeFileSystem {
 public:
  using FakeFileSystem::ReadFolder;

  // Reads of dir (as the read-ahead names it) wait until the gate opens.
  void Close(const std::string& dir) {
    std::lock_guard lock(mutex_);
    closed_.insert(Native(dir));
  }
  void Open(const std::string& dir) {
    {
      std::lock_guard lock(mutex_);
      closed_.erase(Native(dir));
    }
    changed_.notify_all();
  }
  // Waits until a read of dir has started, or has finished.
  void AwaitStarted(const std::string& dir) { Await(started_, dir); }
  void AwaitFinished(const std::string& dir) { Await(finished_, dir); }
  std::thread::id ReaderOf(const std::string& dir) {
    std::lock_guard lock(mutex_);
    return started_.at(Native(dir));
  }
  std::size_t Reads() {
    std::lock_guard lock(mutex_);
    return finished_.size();
  }

  platform::FolderRead ReadFolder(const std::string& dir, const platform::MaskList* mask,
                                  const std::stop_token& stop) override {
    {
      std::unique_lock lock(mutex_);
      started_[dir] = std::this_thread::get_id();
      changed_.notify_all();
      changed_.wait(lock, [&] { return !closed_.contains(dir); });
    }
    platform::FolderRead read = FakeFileSystem::ReadFolder(dir, mask, stop);
    {
      std::lock_guard lock(mutex_);
      finished_[dir] = std::this_thread::get_id();
    }
    changed_.notify_all();
    return read;
  }

 private:
  void Await(const std::map<std::string, std::thread::id>& seen, const std::string& dir) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return seen.contains(Native(dir)); });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> closed_;
  std::map<std::string, std::thread::id> started_, finished_;
};

std::vector<std::string> NamesOf(const platform::FolderRead& read) {
  std::vector<std::string> names;
  for (const auto& name : read.names) names.emplace_back(read.Name(name.name));
  return names;
}

class ReadAheadTest : public ::testing::Test {
 protected:
  ReadAheadTest() {
    fs.AddFile("/t/a/x/1.mp3", 1);
    fs.AddFile("/t/b/2.mp3", 2);
    fs.AddFolder("/t/c");
  }
  GatedFileSystem fs;
  const std::string root = Native("/t/");
};

// A folder no worker has started is read by the walking thread itself rather
// than waited for; one a worker is reading is waited for.
TEST_F(ReadAheadTest, WalkerReadsWhatNoWorkerHasStartedAndWaitsForTheRest) {
  fs.Close("/t/a/");
  ReadAhead reads(fs, nullptr, true, 1, {});
  ReadAhead::Taken top = reads.Take(reads.Root(root));
  ASSERT_EQ(top.children.size(), 3u);
  fs.AwaitStarted("/t/a/");  // the one worker is held there
  const ReadAhead::Taken b = reads.Take(top.children[1]);
  EXPECT_EQ(NamesOf(b.read), std::vector<std::string>{"2.mp3"});
  EXPECT_EQ(fs.ReaderOf("/t/b/"), std::this_thread::get_id());

  std::jthread opener([&] {
    std::this_thread::sleep_for(30ms);
    fs.Open("/t/a/");
  });
  const ReadAhead::Taken a = reads.Take(top.children[0]);
  EXPECT_EQ(NamesOf(a.read), std::vector<std::string>{"x"});
  EXPECT_NE(fs.ReaderOf("/t/a/"), std::this_thread::get_id());
  ASSERT_EQ(a.children.size(), 1u);
  EXPECT_EQ(ReadAhead::Folder(a.children[0]).Path(), Native("/t/a/x/"));
}

// A job discarded while a worker reads it is dropped when the read ends: its
// subfolders are never read.
TEST_F(ReadAheadTest, DiscardedWhileBeingReadQueuesNothingBelow) {
  fs.Close("/t/a/");
  {
    ReadAhead reads(fs, nullptr, true, 2, {});
    ReadAhead::Taken top = reads.Take(reads.Root(root));
    fs.AwaitStarted("/t/a/");
    std::vector<ReadAhead::Ticket> a{top.children[0]};
    reads.Discard(a);
    fs.Open("/t/a/");
    fs.AwaitFinished("/t/a/");
    const ReadAhead::Taken c = reads.Take(top.children[2]);
    EXPECT_TRUE(c.read.error.ok());
  }
  const std::vector<std::string> log = fs.ReadLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), Native("/t/a/x/")), 0);
}

// Workers stop once the finished reads fill the bound, and go on as the walk
// takes them.
TEST_F(ReadAheadTest, FinishedReadsStayWithinTheBound) {
  constexpr std::size_t kFolders = ReadAhead::kMaxHeldReads + 2000;
  for (std::size_t i = 0; i < kFolders; ++i) fs.AddFolder("/wide/f" + std::to_string(i));
  constexpr unsigned kThreads = 3;
  ReadAhead reads(fs, nullptr, true, kThreads, {});
  ReadAhead::Taken top = reads.Take(reads.Root(Native("/wide/")));
  ASSERT_EQ(top.children.size(), kFolders);
  // Wait until the workers have filled the bound (polled: the fake has no
  // event for it; only a hang reaches the limit), then until they have
  // stopped reading.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (fs.Reads() < 1 + ReadAhead::kMaxHeldReads && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(1ms);
  }
  for (std::size_t before = SIZE_MAX; fs.Reads() != before;) {
    before = fs.Reads();
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_LE(fs.Reads(), 1 + ReadAhead::kMaxHeldReads + kThreads);
  EXPECT_GE(fs.Reads(), 1 + ReadAhead::kMaxHeldReads) << "the workers read ahead";
  for (auto& child : top.children) {
    EXPECT_TRUE(reads.Take(child).read.error.ok());
    child.reset();
  }
  EXPECT_EQ(fs.Reads(), 1 + kFolders);
}

// A subfolder reached through a link is not read ahead: the walk decides.
TEST_F(ReadAheadTest, LinksAreReadOnlyWhenTaken) {
  fs.AddFolderLink("/t/d", "/t/b");
  {
    ReadAhead reads(fs, nullptr, true, 2, {});
    ReadAhead::Taken top = reads.Take(reads.Root(root));
    ASSERT_EQ(top.children.size(), 4u);
    EXPECT_TRUE(ReadAhead::ThroughLink(top.children[3]));
    EXPECT_FALSE(ReadAhead::ThroughLink(top.children[1]));
    fs.AwaitFinished("/t/a/x/");
    fs.AwaitFinished("/t/c/");
  }
  const std::vector<std::string> log = fs.ReadLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), Native("/t/d/")), 0);
}

// Workers the system refuses to start (a process limit) are done without:
// every folder is still read, and with no worker at all on the walking thread.
TEST_F(ReadAheadTest, WorkersThatCannotStartAreDoneWithout) {
  for (const unsigned allowed : {0u, 1u}) {
    SCOPED_TRACE(allowed);
    GatedFileSystem tree;
    tree.AddFile("/t/a/x/1.mp3", 1);
    tree.AddFile("/t/b/2.mp3", 2);
    tree.AddFolder("/t/c");
    std::vector<std::string> walked;
    {
      ReadAhead reads(tree, nullptr, true, 4, {}, platform::LimitedThreadStart(allowed));
      std::vector<ReadAhead::Ticket> pending{reads.Root(root)};
      while (!pending.empty()) {
        const ReadAhead::Ticket job = pending.back();
        pending.pop_back();
        ReadAhead::Taken taken = reads.Take(job);
        EXPECT_TRUE(taken.read.error.ok()) << ReadAhead::Folder(job).Path();
        walked.push_back(ReadAhead::Folder(job).Path());
        pending.insert(pending.end(), taken.children.rbegin(), taken.children.rend());
      }
    }
    EXPECT_EQ(walked, (std::vector<std::string>{root, Native("/t/a/"), Native("/t/a/x/"),
                                                Native("/t/b/"), Native("/t/c/")}));
    if (allowed == 0) {
      for (const std::string& dir : walked) {
        EXPECT_EQ(tree.ReaderOf(dir), std::this_thread::get_id()) << dir;
      }
    }
  }
}

// Workers start as work appears: none for a folder without subfolders, no
// more than the folders below the root, and no more than asked for.
TEST_F(ReadAheadTest, WorkersStartAsWorkAppears) {
  fs.AddFolder("/empty");
  for (std::size_t i = 0; i < 20; ++i) fs.AddFolder("/wide/f" + std::to_string(i));
  struct Case {
    const char* root;
    unsigned threads;
    unsigned most;
  };
  for (const Case& c : {Case{"/empty/", 8, 0}, Case{"/t/", 8, 4}, Case{"/wide/", 4, 4}}) {
    SCOPED_TRACE(c.root);
    constexpr unsigned kGiven = 16;
    const platform::ThreadStart start = platform::LimitedThreadStart(kGiven);
    {
      ReadAhead reads(fs, nullptr, true, c.threads, {}, start);
      std::vector<ReadAhead::Ticket> pending{reads.Root(Native(c.root))};
      while (!pending.empty()) {
        const ReadAhead::Ticket job = pending.back();
        pending.pop_back();
        ReadAhead::Taken taken = reads.Take(job);
        ASSERT_TRUE(taken.read.error.ok());
        pending.insert(pending.end(), taken.children.rbegin(), taken.children.rend());
      }
    }
    unsigned left = 0;
    for (;; ++left) {
      try {
        start([](std::stop_token) {}).join();
      } catch (const std::system_error&) {
        break;
      }
    }
    EXPECT_LE(kGiven - left, c.most);
  }
}

}  // namespace
}  // namespace vellorin::engine
