// Reads folders ahead of the walk on worker threads, so the walk itself (its
// order, messages and progress) stays on the calling thread while the file
// system works in parallel.
//
// The workers go down the tree on their own: reading a folder queues its
// subfolders, and the queue is ordered by the position of each folder in the
// walk (depth first, in listing order), so the reads finish in about the order
// the walk takes them. How far ahead they may run is bounded, so a huge tree
// is never held in memory twice.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"

namespace vellorin::engine {

class ReadAhead {
 public:
  struct Job;
  using Ticket = std::shared_ptr<Job>;

  // With recursive, every read queues the folder's subfolders (except a link
  // back to an ancestor). threads == 0 reads every folder on the caller's
  // thread when it is taken.
  ReadAhead(platform::FileSystem& fs, const std::string* mask, bool recursive, unsigned threads);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The job of the walk's root folder (dir ends in the separator).
  Ticket Root(const std::string& dir);

  // The read of a job (each is taken once), reading it on this thread when no
  // worker has started it. children gets the jobs of its subfolders: one per
  // name of kind kDirectory, in listing order, each for the folder path
  // followed by the name and a separator (empty when not recursive, or for a
  // link back to an ancestor).
  platform::FolderRead Take(const Ticket& job, std::vector<Ticket>* children);

  // The walk will not take these jobs: frees their reads and those of the
  // folders below them. Empty tickets (jobs already taken) are passed over.
  void Discard(std::vector<Ticket>& jobs);

  // The folder path of a job.
  static const std::string& Dir(const Ticket& job);

 private:
  struct Later {
    bool operator()(const Ticket& a, const Ticket& b) const;
  };

  void Work();
  // Reads a job's folder and queues its subfolders; mutex_ not held.
  void Read(const Ticket& job);
  void Release(const Ticket& job);  // with mutex_ held

  platform::FileSystem& fs_;
  const std::string* mask_;
  const bool recursive_;
  std::mutex mutex_;
  std::condition_variable work_ready_;  // a job was queued or room freed
  std::condition_variable job_done_;    // only the walking thread waits here
  std::priority_queue<Ticket, std::vector<Ticket>, Later> queue_;
  std::size_t done_untaken_ = 0;  // finished reads held in memory
  std::size_t done_names_ = 0;    // names those reads hold
  const Job* awaited_ = nullptr;  // the job the walking thread waits for
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vellorin::engine
