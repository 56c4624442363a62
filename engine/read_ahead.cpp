#include "engine/read_ahead.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace vellorin::engine {

namespace {

// Reads held in memory before the workers pause: enough to keep them busy,
// small enough that a huge tree is never held twice.
constexpr std::size_t kMaxDoneReads = ReadAhead::kMaxHeldReads;
constexpr std::size_t kMaxDoneNames = 32 * 1024;
// Paused workers go on once this much of the bound has been taken.
constexpr std::size_t kResumeReads = kMaxDoneReads * 3 / 4;
constexpr std::size_t kResumeNames = kMaxDoneNames * 3 / 4;

platform::Error OutOfMemory() { return platform::ErrorFromCode(platform::kErrorOutOfMemory); }

enum JobState : int { kQueued, kRunning, kDone, kDiscarded };

}  // namespace

struct ReadAhead::Job {
  platform::FolderPath folder;
  // The folder it lies in, kept open until this job is read.
  std::shared_ptr<const platform::FolderAnchor> parent;
  WalkPosition position;        // the walk's order
  bool subfolder = false;       // not the root: what its parent's listing saw holds
  platform::DirId parent_self;  // the folder it lies in, as listed
  bool through_link = false;    // read only when taken: the walk decides
  platform::DirId target;       // where the link leads
  bool reparse_point = false;   // as the parent's listing saw it
  bool counted = false;         // read by a worker: held in done_reads_ until taken
  std::size_t names = 0;
  // The read and the jobs of its subfolders, once published (kept apart, so
  // that a job not yet read is small).
  std::unique_ptr<Taken> listing;
  std::atomic<int> state{kQueued};

  ~Job() {
    if (listing) FreeListings(MakeList(std::move(listing)));
  }
  static std::vector<std::unique_ptr<Taken>> MakeList(std::unique_ptr<Taken> listing) {
    std::vector<std::unique_ptr<Taken>> list;
    list.push_back(std::move(listing));
    return list;
  }
};

void ReadAhead::FreeListings(std::vector<std::unique_ptr<Taken>> listings) {
  // A finished job's listing is reached only through the listing that holds
  // its ticket, which is being freed: it is taken out before the ticket goes,
  // so that no job's destructor frees the listings below it.
  while (!listings.empty()) {
    const std::unique_ptr<Taken> next = std::move(listings.back());
    listings.pop_back();
    if (!next) continue;
    for (const Ticket& child : next->children) {
      if (child && child->state.load(std::memory_order_acquire) == kDone && child->listing) {
        listings.push_back(std::move(child->listing));
      }
    }
  }
}

ReadAhead::Queued ReadAhead::ToQueue(Ticket job) {
  const std::uint64_t head = job->position.Head();
  return Queued{head, std::move(job)};
}

bool ReadAhead::Later::operator()(const Queued& a, const Queued& b) const {
  if (a.head != b.head) return a.head > b.head;
  return b.job->position.Before(a.job->position);
}

const platform::FolderPath& ReadAhead::Folder(const Ticket& job) { return job->folder; }
bool ReadAhead::ThroughLink(const Ticket& job) { return job->through_link; }
platform::DirId ReadAhead::Target(const Ticket& job) { return job->target; }

ReadAhead::ReadAhead(platform::FileSystem& fs, const platform::MaskList* mask, bool recursive,
                     unsigned threads, std::stop_token stop,
                     const platform::ThreadStart& start_thread)
    : fs_(fs),
      mask_(mask),
      recursive_(recursive),
      stop_(std::move(stop)),
      start_thread_(start_thread),
      threads_(threads),
      wanted_(threads) {
  workers_.reserve(threads);
}

void ReadAhead::StartWorkers(std::size_t jobs) {
  for (; jobs > 0 && workers_.size() < threads_; --jobs) {
    try {
      workers_.push_back(start_thread_([this](std::stop_token) { Work(); }));
      continue;
    } catch (const std::system_error&) {
      // At the process limit: the walk goes on with the workers it has.
    } catch (const std::bad_alloc&) {
    }
    threads_ = static_cast<unsigned>(workers_.size());
    std::lock_guard lock(mutex_);
    wanted_ = threads_;
  }
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& worker : workers_) worker.join();
}

ReadAhead::Ticket ReadAhead::Root(const std::string& dir) {
  auto job = std::make_shared<Job>();
  job->folder = platform::FolderPath(dir);
  return job;
}

bool ReadAhead::Full() const {
  return done_reads_.load(std::memory_order_relaxed) >= kMaxDoneReads ||
         done_names_.load(std::memory_order_relaxed) >= kMaxDoneNames;
}

void ReadAhead::Recycle(platform::FolderRead& read) {
  if (!pool_.Recycle(read) || workers_.empty()) return;
  std::lock_guard lock(mutex_);
  pool_.HandOver();
}

std::unique_ptr<ReadAhead::Taken> ReadAhead::List(const Ticket& job, std::unique_ptr<Taken> spare) {
  std::unique_ptr<Taken> listing = std::move(spare);
  try {
    if (!listing) listing = std::make_unique<Taken>();
    listing->children.clear();
    platform::ReadHints hints;
    hints.parent = job->parent.get();
    if (job->subfolder) {
      hints.subfolder = true;
      hints.parent_self = job->parent_self;
      hints.through_link = job->through_link;
      hints.target = job->target;
      hints.reparse_point = job->reparse_point;
    }
    hints.keep_anchor = recursive_;
    hints.reuse = &listing->read;
    listing->read = fs_.ReadSubfolder(job->folder, hints, mask_, stop_);
    job->parent.reset();
    const std::shared_ptr<const platform::FolderAnchor> anchor = std::move(listing->read.anchor);
    const platform::FolderRead& read = listing->read;
    const std::size_t subfolders = static_cast<std::size_t>(
        std::count_if(read.names.begin(), read.names.end(), [](const platform::ListedName& name) {
          return name.kind == platform::EntryKind::kDirectory;
        }));
    if (recursive_ && read.error.ok() && subfolders > 0) {
      const std::uint64_t listed = listings_.fetch_add(1, std::memory_order_relaxed);
      listing->children.reserve(subfolders);
      std::uint32_t n = 0;
      for (const auto& name : read.names) {
        if (name.kind != platform::EntryKind::kDirectory) continue;
        auto child = std::make_shared<Job>();
        child->folder = platform::FolderPath(job->folder, read.Name(name.name));
        child->parent = anchor;
        child->subfolder = true;
        child->parent_self = read.self;
        child->position = job->position.Child(n++, listed);
        child->through_link = name.through_link;
        child->target = name.target;
        child->reparse_point = name.reparse_point;
        listing->children.push_back(std::move(child));
      }
    }
  } catch (const std::bad_alloc&) {
    // Out of memory while reading (possibly on a worker thread, where it must
    // not escape): the folder counts as one that could not be listed.
    if (listing) {
      *listing = Taken{};
      listing->read.error = OutOfMemory();
    }
  }
  return listing;
}

std::size_t ReadAhead::Publish(const Ticket& job, std::unique_ptr<Taken>& listing, bool by_worker) {
  // Discarded while being read: nothing below it is wanted either, and the
  // caller frees the listing once the lock is let go.
  if (job->state.load(std::memory_order_relaxed) == kDiscarded) return 0;
  if (listing) job->names = listing->read.names.size() + listing->read.files.size();
  job->listing = std::move(listing);
  std::size_t queued = 0;
  if (wanted_ > 0 && job->listing) {
    for (const auto& child : job->listing->children) {
      if (child->through_link) continue;
      queue_.push(ToQueue(child));
      ++queued;
    }
  }
  if (by_worker) {
    job->counted = true;
    done_reads_.fetch_add(1, std::memory_order_relaxed);
    done_names_.fetch_add(job->names, std::memory_order_relaxed);
  }
  job->state.store(kDone, std::memory_order_release);
  return queued;
}

void ReadAhead::ReadHere(const Ticket& job) {
  std::unique_ptr<Taken> listing = List(job, pool_.TakeOwn());
  std::size_t queued = 0, wake = 0;
  {
    std::lock_guard lock(mutex_);
    queued = Publish(job, listing, false);
    wake = std::min<std::size_t>(queued, idle_);
  }
  for (std::size_t i = 0; i < wake; ++i) work_ready_.notify_one();
  StartWorkers(queued - wake);
}

void ReadAhead::AwaitRead(const Ticket& job) {
  // Meanwhile this thread reads the queued jobs after it, rather than sleep
  // and be woken for every such folder where the workers share the
  // processors with it. With none to read it waits. The state is published
  // under the mutex, so this wait cannot miss it (an atomic wait can, in
  // libstdc++ 12 on systems without a futex, such as MinGW's). The worker
  // signals only when walker_waits_ says someone waits.
  std::unique_lock lock(mutex_);
  pool_.HandOver();
  while (job->state.load(std::memory_order_relaxed) == kRunning) {
    if (!stop_.stop_requested() && ReadNext(lock)) continue;
    walker_waits_ = true;
    read_done_.wait(lock, [&] { return job->state.load(std::memory_order_relaxed) != kRunning; });
    walker_waits_ = false;
  }
}

bool ReadAhead::Uncount(Job& job) {
  if (!job.counted) return false;
  job.counted = false;
  done_reads_.fetch_sub(1, std::memory_order_relaxed);
  done_names_.fetch_sub(job.names, std::memory_order_relaxed);
  return true;
}

ReadAhead::Taken ReadAhead::Take(const Ticket& job) {
  if (more_wanted_.load(std::memory_order_relaxed)) {
    more_wanted_.store(false, std::memory_order_relaxed);
    std::size_t waiting = 0;
    {
      std::lock_guard lock(mutex_);
      waiting = queue_.size() > idle_ ? queue_.size() - idle_ : 0;
    }
    StartWorkers(waiting);
  }
  for (int state = job->state.load(std::memory_order_acquire); state != kDone;) {
    if (state == kQueued) {
      // No worker has it: read it here rather than wait behind other reads.
      if (job->state.compare_exchange_strong(state, kRunning, std::memory_order_acquire)) {
        ReadHere(job);
        break;
      }
      continue;
    }
    AwaitRead(job);
    state = job->state.load(std::memory_order_acquire);
  }
  if (Uncount(*job) && paused_.load(std::memory_order_relaxed) &&
      done_reads_.load(std::memory_order_relaxed) <= kResumeReads &&
      done_names_.load(std::memory_order_relaxed) <= kResumeNames) {
    {
      std::lock_guard lock(mutex_);
      paused_.store(false, std::memory_order_relaxed);
    }
    work_ready_.notify_all();
  }
  if (!job->listing) {
    Taken failed;
    failed.read.error = OutOfMemory();
    return failed;
  }
  // What stays with the job is empty: a discarded ticket finds nothing.
  // The emptied listing is kept to hold a recycled read.
  Taken taken = std::move(*job->listing);
  pool_.KeepHolder(std::move(job->listing));
  return taken;
}

void ReadAhead::Release(const std::vector<Ticket>& jobs,
                        std::vector<std::unique_ptr<Taken>>& freed) {
  // Level by level through the finished jobs below, each listing moved to
  // freed once its children are queued here.
  std::vector<Ticket> pending(jobs.begin(), jobs.end());
  while (!pending.empty()) {
    const Ticket job = std::move(pending.back());
    pending.pop_back();
    if (!job) continue;  // already taken
    const int state = job->state.exchange(kDiscarded, std::memory_order_acq_rel);
    if (state != kDone) continue;  // queued: nothing read yet; running: its reader drops it
    Uncount(*job);
    if (!job->listing) continue;
    pending.insert(pending.end(), job->listing->children.begin(), job->listing->children.end());
    freed.push_back(std::move(job->listing));
  }
}

void ReadAhead::Discard(std::vector<Ticket>& jobs) {
  bool any = false;
  for (const auto& job : jobs) any = any || job != nullptr;
  if (any) {
    // Freed once the lock is let go, so that the workers do not wait for it.
    std::vector<std::unique_ptr<Taken>> freed;
    {
      std::lock_guard lock(mutex_);
      Release(jobs, freed);
      paused_.store(false, std::memory_order_relaxed);
    }
    work_ready_.notify_all();
    FreeListings(std::move(freed));
  }
  jobs.clear();
}

void ReadAhead::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_ || stop_.stop_requested()) return;
    if (ReadNext(lock)) continue;
    if (!queue_.empty()) paused_.store(true, std::memory_order_relaxed);
    ++idle_;
    work_ready_.wait(lock);
    --idle_;
  }
}

bool ReadAhead::ReadNext(std::unique_lock<std::mutex>& lock) {
  while (!queue_.empty() && queue_.top().job->state.load(std::memory_order_relaxed) != kQueued) {
    queue_.pop();
  }
  if (queue_.empty() || Full()) return false;
  Ticket job = queue_.top().job;
  queue_.pop();
  int expected = kQueued;
  if (!job->state.compare_exchange_strong(expected, kRunning, std::memory_order_acquire)) {
    return true;
  }
  std::unique_ptr<Taken> spare = pool_.TakeShared();
  lock.unlock();
  std::unique_ptr<Taken> listing = List(job, std::move(spare));
  lock.lock();
  // Published under the lock the next job is taken with, so that a read
  // costs one round of the lock. The reader takes one of the queued
  // subfolders itself; idle workers are woken for the rest.
  const std::size_t queued = Publish(job, listing, true);
  if (walker_waits_) read_done_.notify_one();
  const std::size_t others = queued > 0 ? queued - 1 : 0;
  const std::size_t wake = std::min<std::size_t>(others, idle_);
  for (std::size_t i = 0; i < wake; ++i) work_ready_.notify_one();
  // More work than idle workers: the walking thread starts more.
  if (others > wake) more_wanted_.store(true, std::memory_order_relaxed);
  if (listing) {
    // Its job was discarded: freed without the lock.
    lock.unlock();
    listing.reset();
    lock.lock();
  }
  return true;
}

}  // namespace vellorin::engine
