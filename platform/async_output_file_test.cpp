#include "platform/async_output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/fake_thread_start.h"

namespace vellorin::platform {
namespace {

// What the file beneath saw, shared with the test (the file itself is owned,
// and destroyed, by the AsyncOutputFile). Writes may be held at a gate.
struct Seen {
  std::mutex mutex;
  std::condition_variable changed;
  std::string bytes;
  std::set<std::thread::id> writers;
  int writes_started = 0;
  int syncs = 0, commits = 0;
  bool destroyed = false;
  bool gate_open = true;
  std::size_t fail_after = std::string::npos;  // the write that would pass this fails

  void Open() {
    {
      std::lock_guard lock(mutex);
      gate_open = true;
    }
    changed.notify_all();
  }
  void AwaitWritesStarted(int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return writes_started >= n; });
  }
};

class RecordingFile : public OutputFile {
 public:
  explicit RecordingFile(Seen& seen) : seen_(seen) {}
  ~RecordingFile() override {
    std::lock_guard lock(seen_.mutex);
    seen_.destroyed = true;
  }
  Error Write(std::string_view bytes) override {
    std::unique_lock lock(seen_.mutex);
    ++seen_.writes_started;
    seen_.changed.notify_all();
    // A hang here is a fault of the code under test: minutes, not a timing.
    if (!seen_.changed.wait_for(lock, std::chrono::minutes(2), [&] { return seen_.gate_open; })) {
      ADD_FAILURE() << "a write was held at the gate for good";
    }
    seen_.writers.insert(std::this_thread::get_id());
    if (seen_.bytes.size() + bytes.size() > seen_.fail_after) return ErrorFromCode(ENOSPC);
    seen_.bytes.append(bytes);
    return {};
  }
  Error Sync() override {
    std::lock_guard lock(seen_.mutex);
    ++seen_.syncs;
    return {};
  }
  Error Commit() override {
    std::lock_guard lock(seen_.mutex);
    ++seen_.commits;
    return {};
  }

 private:
  Seen& seen_;
};

// Pieces of every size around the buffer's, each a different byte.
std::string Piece(int i) {
  const std::size_t sizes[] = {1,
                               1000,
                               AsyncOutputFile::kBuffer - 1,
                               AsyncOutputFile::kBuffer,
                               3 * AsyncOutputFile::kBuffer + 7,
                               4096};
  return std::string(sizes[i % 6], static_cast<char>('a' + i % 26));
}

// The file beneath gets the same bytes in the same order, written on another
// thread, and its Sync and Commit come after all of them.
TEST(AsyncOutputFileTest, TheSameBytesInOrderOnAThreadOfItsOwn) {
  Seen seen;
  std::string expected;
  {
    AsyncOutputFile file(std::make_unique<RecordingFile>(seen));
    for (int i = 0; i < 40; ++i) {
      expected += Piece(i);
      ASSERT_FALSE(file.Write(Piece(i)));
    }
    ASSERT_FALSE(file.Sync());
    EXPECT_EQ(seen.syncs, 1);
    EXPECT_TRUE(seen.bytes == expected) << seen.bytes.size() << " bytes of " << expected.size();
    ASSERT_FALSE(file.Write("tail"));
    ASSERT_FALSE(file.Commit());
  }
  EXPECT_TRUE(seen.bytes == expected + "tail");
  EXPECT_EQ(seen.commits, 1);
  EXPECT_TRUE(seen.destroyed);
  EXPECT_FALSE(seen.writers.contains(std::this_thread::get_id()));
}

// While the disk is held up, the caller goes on: the full buffers wait in the
// queue, and are all written once the disk is free.
TEST(AsyncOutputFileTest, TheCallerDoesNotWaitForTheDisk) {
  Seen seen;
  seen.gate_open = false;
  AsyncOutputFile file(std::make_unique<RecordingFile>(seen));
  const std::string full(AsyncOutputFile::kBuffer, 'x');
  for (std::size_t i = 0; i < AsyncOutputFile::kQueued + 1; ++i) ASSERT_FALSE(file.Write(full));
  seen.AwaitWritesStarted(1);
  EXPECT_TRUE(seen.bytes.empty());
  seen.Open();
  ASSERT_FALSE(file.Commit());
  EXPECT_EQ(seen.bytes.size(), (AsyncOutputFile::kQueued + 1) * AsyncOutputFile::kBuffer);
}

// A file that never fills a buffer starts no thread; where no thread can be
// had, the caller writes everything itself. The bytes are the same.
TEST(AsyncOutputFileTest, WithoutAThreadTheCallerWrites) {
  struct Case {
    const char* what;
    unsigned threads;
    int pieces;
  };
  for (const Case& c : {Case{"small", 1, 2}, Case{"no thread to be had", 0, 12}}) {
    SCOPED_TRACE(c.what);
    Seen seen;
    const ThreadStart start = LimitedThreadStart(c.threads);
    std::string expected;
    {
      AsyncOutputFile file(std::make_unique<RecordingFile>(seen), start);
      for (int i = 0; i < c.pieces; ++i) {
        expected += Piece(i);
        ASSERT_FALSE(file.Write(Piece(i)));
      }
      ASSERT_FALSE(file.Commit());
    }
    EXPECT_TRUE(seen.bytes == expected);
    EXPECT_EQ(seen.writers, std::set<std::thread::id>{std::this_thread::get_id()});
    if (c.threads > 0) {
      EXPECT_NO_THROW(start([](std::stop_token) {}).join()) << "the thread was not taken";
    }
  }
}

// The first failure of the file beneath sticks: later writes return it, and
// Sync and Commit return it without reaching the file beneath.
TEST(AsyncOutputFileTest, TheFirstFailureSticks) {
  Seen seen;
  seen.fail_after = AsyncOutputFile::kBuffer + 10;
  {
    AsyncOutputFile file(std::make_unique<RecordingFile>(seen));
    const std::string full(AsyncOutputFile::kBuffer, 'x');
    Error later;
    for (int i = 0; i < 4 && !later; ++i) later = file.Write(full);
    const Error sync = file.Sync();
    EXPECT_EQ(sync.number, ENOSPC);
    if (later) {
      EXPECT_EQ(later.number, ENOSPC);
    }
    EXPECT_EQ(file.Write("more").number, ENOSPC);
    EXPECT_EQ(file.Commit().number, ENOSPC);
  }
  EXPECT_EQ(seen.bytes.size(), AsyncOutputFile::kBuffer);
  EXPECT_EQ(seen.syncs + seen.commits, 0);
  EXPECT_TRUE(seen.destroyed);
}

// Destroyed before its commit (a stop), it waits for the write under way,
// drops the rest and leaves the file beneath uncommitted, to be discarded.
TEST(AsyncOutputFileTest, DestroyedUncommittedDropsTheRest) {
  Seen seen;
  seen.gate_open = false;
  {
    AsyncOutputFile file(std::make_unique<RecordingFile>(seen));
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(file.Write(Piece(3)));
    seen.AwaitWritesStarted(1);
    seen.Open();
  }
  EXPECT_TRUE(seen.destroyed);
  EXPECT_EQ(seen.commits, 0);
  EXPECT_LE(seen.bytes.size(), 3 * AsyncOutputFile::kBuffer);
  EXPECT_EQ(seen.bytes.find_first_not_of(Piece(3)[0]), std::string::npos);
}

}  // namespace
}  // namespace vellorin::platform
