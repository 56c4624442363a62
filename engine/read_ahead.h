// Reads folders ahead of the walk on worker threads, so the walk itself (its
// order, messages and progress) stays on the calling thread while the file
// system works in parallel.
//
// The workers go down the tree on their own: reading a folder queues its
// subfolders, and the queue is ordered by the position of each folder in the
// walk (depth first, in listing order), so the reads finish in about the order
// the walk takes them. Subfolders reached through a link are not read ahead:
// the walk decides whether to enter them. Nor does the read-ahead tell a
// folder that is one of those it lies in (a mount leading back up): the walk
// does, before it enters one, and below such a folder the workers read at
// most the bound of finished reads in vain.
//
// A job holds its folder's own name (platform::FolderPath), its place in the
// walk in a fixed size, and no lineage, so that a tree of any depth costs
// memory and time in proportion to its folders; the chains of jobs read ahead
// are freed one after another, never by recursion.
//
// A job is in one of four states, and goes only forward through them:
//   queued     waiting in the queue to be read;
//   running    a worker, or the walking thread, reads it;
//   done       its reader has published it (under the mutex): the walk may
//              take it, once;
//   discarded  the walk will not take it (set under the mutex from queued,
//              running or done; a running job's reader then drops its read).
// Who waits for whom, all on the one mutex:
// - The walking thread takes a done job without a lock and reads a queued one
//   itself. For a running one it reads the queued jobs after it meanwhile,
//   and with none left waits on read_done_, which a reader signals when it
//   publishes while the walking thread waits (walker_waits_).
// - A worker waits on work_ready_ while nothing is queued or the finished
//   reads held fill the bound; a read that queues subfolders wakes idle
//   workers for them, taking and discarding reads wakes paused ones (once a
//   quarter of the bound is taken), and the destructor wakes them all to end.
// Workers start as work appears, up to the number asked for: the walking
// thread starts one for each queued job no idle worker takes, when it reads
// one itself, or in Take once a worker has queued more than the idle ones
// take. So a walk of a folder without subfolders starts none.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <queue>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/read_pool.h"
#include "engine/walk_position.h"
#include "platform/file_system.h"
#include "platform/thread_start.h"

namespace vellorin::engine {

class ReadAhead {
 public:
  // Finished reads held for the walk before the workers pause.
  static constexpr std::size_t kMaxHeldReads = 4096;

  struct Job;
  using Ticket = std::shared_ptr<Job>;

  // What the walk takes of a job.
  struct Taken {
    platform::FolderRead read;
    // The jobs of its subfolders: one per name of kind kDirectory, in listing
    // order, each for the folder followed by the name.
    // Empty when not recursive or when the read failed.
    std::vector<Ticket> children;
  };

  // With recursive, every read queues the folder's subfolders, and up to
  // `threads` workers start to read them. threads == 0 reads every folder on
  // the caller's thread when it is taken. Workers the system refuses to
  // start are done without: with none at all, the caller's thread reads every
  // folder, as with threads == 0. Once stop is requested, the workers start
  // no further read.
  ReadAhead(platform::FileSystem& fs, const platform::MaskList* mask, bool recursive,
            unsigned threads, std::stop_token stop,
            const platform::ThreadStart& start_thread = platform::StartSystemThread);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The workers for `cpus` usable processors: one fewer, as the walking
  // thread reads folders too, so that each processor has one thread and
  // none take turns with another. A single processor gets none: the walking
  // thread reads every folder itself.
  static unsigned WorkersFor(unsigned cpus) { return cpus > 1 ? cpus - 1 : 0; }

  // The job of the walk's root folder (dir ends in the separator).
  Ticket Root(const std::string& dir);

  // Takes a job's read (each job once), reading it on this thread when no
  // worker has started it. Only the walking thread calls Take and Discard.
  Taken Take(const Ticket& job);

  // The walk will not take these jobs: frees their reads and those of the
  // folders below them. Empty tickets (jobs already taken) are passed over;
  // a job once taken is never discarded.
  void Discard(std::vector<Ticket>& jobs);

  // The walk is done with a read: its buffers serve a later read, on
  // whichever thread, rather than each read allocating its own and the
  // walking thread freeing what the workers allocated. read is left empty
  // (its buffers freed when none is wanted). Only the walking thread calls it.
  void Recycle(platform::FolderRead& read);

  // The folder of a job.
  static const platform::FolderPath& Folder(const Ticket& job);
  // Whether the job's folder is reached through a link, and the identity of
  // the folder that link leads to (as its parent's listing found it).
  static bool ThroughLink(const Ticket& job);
  static platform::DirId Target(const Ticket& job);

 private:
  // A queued job with the head of its position, so that most comparisons
  // of the queue read no job.
  struct Queued {
    std::uint64_t head;
    Ticket job;
  };
  struct Later {
    bool operator()(const Queued& a, const Queued& b) const;
  };
  static Queued ToQueue(Ticket job);

  void Work();
  // The walking thread: starts a worker for each of jobs, up to threads_.
  void StartWorkers(std::size_t jobs);
  // With lock (of mutex_) held: reads the first queued job, the lock let go
  // meanwhile, and publishes it as read ahead. False when no job is queued or
  // the finished reads fill the bound.
  bool ReadNext(std::unique_lock<std::mutex>& lock);
  // Reads a job's folder, into spare and its read's buffers if not null,
  // and makes the jobs of its subfolders; no lock.
  std::unique_ptr<Taken> List(const Ticket& job, std::unique_ptr<Taken> spare);
  // With mutex_ held: gives the job its read and queues its subfolders;
  // returns how many were queued. A null listing: memory ran out before the
  // folder was read, which Take reports as the folder's failure. A job
  // discarded meanwhile leaves the listing with the caller, to free.
  std::size_t Publish(const Ticket& job, std::unique_ptr<Taken>& listing, bool by_worker);
  // Take's steps: reads a job this thread has set running, and waits for a
  // job a worker reads.
  void ReadHere(const Ticket& job);
  void AwaitRead(const Ticket& job);
  // A read ahead that is taken or discarded no longer counts against the
  // bound; false when the job's read did not count (read when taken).
  bool Uncount(Job& job);
  // With mutex_ held: discards the jobs and those below them, their listings
  // moved to freed.
  void Release(const std::vector<Ticket>& jobs, std::vector<std::unique_ptr<Taken>>& freed);
  // Frees listings and those of the finished jobs below them, one after
  // another.
  static void FreeListings(std::vector<std::unique_ptr<Taken>> listings);
  // True when the finished reads held fill the bound.
  bool Full() const;

  platform::FileSystem& fs_;
  const platform::MaskList* mask_;
  const bool recursive_;
  const std::stop_token stop_;
  const platform::ThreadStart start_thread_;
  unsigned threads_;  // workers that may start (the walking thread's)
  std::mutex mutex_;
  unsigned wanted_;  // threads_, under mutex_: jobs are queued while it is not 0
  std::atomic<bool> more_wanted_{false};  // a worker queued more than the idle ones take
  std::condition_variable work_ready_;    // a job was queued, room was made, or the end
  std::condition_variable read_done_;     // a worker published a read
  bool walker_waits_ = false;             // the walking thread waits for one (mutex_)
  std::priority_queue<Queued, std::vector<Queued>, Later> queue_;
  std::atomic<std::size_t> done_reads_{0};  // finished reads not yet taken
  std::atomic<std::size_t> done_names_{0};  // names those reads hold
  std::atomic<bool> paused_{false};         // a worker waits for room
  unsigned idle_ = 0;                       // workers waiting for work (mutex_)
  std::atomic<std::uint64_t> listings_{0};  // folders listed with subfolders, for their places
  // Recycled reads, each in a listing the walk has taken; its workers' side
  // under mutex_.
  ReadPool<Taken> pool_;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;  // the walking thread's
};

}  // namespace vellorin::engine
