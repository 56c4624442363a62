// Reads folders ahead of the walk on worker threads, so the walk itself (its
// order, messages and progress) stays on the calling thread while the file
// system works in parallel.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"

namespace vellorin::engine {

class ReadAhead {
 public:
  struct Job;
  using Ticket = std::shared_ptr<Job>;

  // threads == 0 reads every folder on the caller's thread when it is taken.
  ReadAhead(platform::FileSystem& fs, const std::string* mask, unsigned threads);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Announces folders the walk will take next, in the order it will take
  // them. Later announcements are read first: the walk is depth-first, so the
  // newest folders are the ones it needs soonest.
  std::vector<Ticket> Announce(const std::vector<std::string>& dirs);

  // The read of an announced folder (each ticket is taken once). Reads it on
  // this thread when no worker has started it yet, so the walk never waits
  // behind reads it does not need yet.
  platform::FolderRead Take(const Ticket& ticket);

  // Reads a folder that was not announced.
  platform::FolderRead ReadNow(const std::string& dir);

 private:
  void Work();
  bool PopJob(Ticket* job);  // with mutex_ held

  platform::FileSystem& fs_;
  const std::string* mask_;
  std::mutex mutex_;
  std::condition_variable work_ready_;  // a job was announced or room freed
  std::condition_variable job_done_;
  std::vector<std::deque<Ticket>> batches_;  // newest last
  std::size_t done_untaken_ = 0;             // finished reads held in memory
  std::size_t done_names_ = 0;               // names those reads hold
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vellorin::engine
