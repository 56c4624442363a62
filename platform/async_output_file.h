// An output file written on a thread of its own, so that whoever makes the
// file does not wait for the disk. What is written gathers in a buffer; each
// full buffer goes to a bounded queue, which the thread writes to the file
// beneath in order. Memory stays bounded: at most kQueued full buffers wait,
// besides the one the thread writes and the one being filled, and Write waits
// while the queue is full. The thread starts with the first full buffer, so
// a small file costs none; where none can be started, Write writes to the
// file beneath itself.
//
// The file beneath gets the same bytes in the same order. Its first failure
// sticks: it is what Write returns from the call after the thread met it (the
// buffers queued by then are dropped), and what Sync and Commit return. Sync
// and Commit wait until everything written before them is in the file
// beneath, then do its Sync and Commit. Destroying the file waits for the
// write under way only, drops what is queued and destroys the file beneath,
// which discards it unless it was committed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/thread_start.h"

namespace vellorin::platform {

class AsyncOutputFile final : public OutputFile {
 public:
  static constexpr std::size_t kBuffer = 1 << 20;
  static constexpr std::size_t kQueued = 2;

  explicit AsyncOutputFile(std::unique_ptr<OutputFile> file,
                           ThreadStart start_thread = StartSystemThread);
  ~AsyncOutputFile() override;
  AsyncOutputFile(const AsyncOutputFile&) = delete;
  AsyncOutputFile& operator=(const AsyncOutputFile&) = delete;

  Error Write(std::string_view bytes) override;
  Error Sync() override;
  Error Commit() override;

 private:
  // Hands the filled buffer on: to the queue, or to the file beneath when no
  // thread runs.
  Error Send();
  // Sends what is left and waits until the thread has written everything.
  Error Drain();
  // The thread: writes the queued buffers until the end.
  void Run();

  std::unique_ptr<OutputFile> file_;
  ThreadStart start_thread_;
  std::string filling_;
  bool started_ = false;  // the thread was asked for
  bool inline_ = false;   // none could start: Write writes itself
  std::mutex mutex_;
  std::condition_variable queued_;  // a buffer was queued, or the end
  std::condition_variable room_;    // a buffer was written
  // The rest under mutex_: full buffers, oldest first; written ones, to fill
  // again; the thread writes one; the end; the first failure.
  std::deque<std::string> queue_;
  std::vector<std::string> spare_;
  bool writing_ = false;
  bool closing_ = false;
  Error failure_;
  std::jthread thread_;
};

}  // namespace vellorin::platform
