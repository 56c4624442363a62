#include "engine/read_ahead.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vellorin::engine {

namespace {

// Reads held in memory before the workers pause: enough to keep them busy,
// small enough that a huge tree is never held twice.
constexpr std::size_t kMaxDoneReads = ReadAhead::kMaxHeldReads;
constexpr std::size_t kMaxDoneNames = 64 * 1024;
// Paused workers go on once this much of the bound has been taken.
constexpr std::size_t kResumeReads = kMaxDoneReads * 3 / 4;
constexpr std::size_t kResumeNames = kMaxDoneNames * 3 / 4;
// Reads the walk is done with go to the workers to be freed in batches.
constexpr std::size_t kRecycleBatch = 64;

enum JobState : int { kQueued, kRunning, kDone, kTaken, kDiscarded };

}  // namespace

// The identities of the folders a job lies in, for the cycle check. Kept apart
// from the jobs so that a child never owns its parent: a job that is read but
// never taken (a walk that stops early) is freed with its ticket.
struct ReadAhead::Lineage {
  platform::DirId self;
  std::shared_ptr<const Lineage> up;
};

struct ReadAhead::Job {
  std::string dir;
  std::vector<std::uint32_t> position;  // child numbers from the root: the walk's order
  std::shared_ptr<const Lineage> up;    // the folders it lies in
  bool through_link = false;            // read only when taken: the walk decides
  platform::DirId target;               // where the link leads
  bool loops = false;
  bool counted = false;  // read by a worker: held in done_reads_ until taken
  std::size_t names = 0;
  platform::FolderRead read;
  std::vector<Ticket> children;
  std::atomic<int> state{kQueued};
};

bool ReadAhead::Later::operator()(const Ticket& a, const Ticket& b) const {
  return std::lexicographical_compare(b->position.begin(), b->position.end(), a->position.begin(),
                                      a->position.end());
}

const std::string& ReadAhead::Dir(const Ticket& job) { return job->dir; }
bool ReadAhead::ThroughLink(const Ticket& job) { return job->through_link; }
platform::DirId ReadAhead::Target(const Ticket& job) { return job->target; }

ReadAhead::ReadAhead(platform::FileSystem& fs, const std::string* mask, bool recursive,
                     unsigned threads, std::stop_token stop)
    : fs_(fs), mask_(mask), recursive_(recursive), stop_(std::move(stop)) {
  workers_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back(&ReadAhead::Work, this);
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
  job->dir = dir;
  if (!workers_.empty()) {
    {
      std::lock_guard lock(mutex_);
      queue_.push(job);
    }
    work_ready_.notify_one();
  }
  return job;
}

bool ReadAhead::Full() const {
  return done_reads_.load(std::memory_order_relaxed) >= kMaxDoneReads ||
         done_names_.load(std::memory_order_relaxed) >= kMaxDoneNames;
}

void ReadAhead::Read(const Ticket& job, bool by_worker) {
  platform::FolderRead read;
  std::vector<Ticket> children;
  bool loops = false;
  try {
    read = fs_.ReadFolder(job->dir, mask_, stop_);
    // The one cycle check: a folder that is one of those the job lies in.
    for (const Lineage* up = job->up.get(); up && !loops; up = up->up.get()) {
      loops = read.error.ok() && up->self == read.self;
    }
    if (recursive_ && read.error.ok() && !loops) {
      const auto lineage = std::make_shared<const Lineage>(Lineage{read.self, job->up});
      std::uint32_t n = 0;
      for (const auto& name : read.names) {
        if (name.kind != platform::EntryKind::kDirectory) continue;
        auto child = std::make_shared<Job>();
        child->dir = job->dir + name.name + platform::PathSeparator();
        child->position = job->position;
        child->position.push_back(n++);
        child->up = lineage;
        child->through_link = name.through_link;
        child->target = name.target;
        children.push_back(std::move(child));
      }
    }
  } catch (const std::bad_alloc&) {
    // Out of memory while reading (possibly on a worker thread, where it must
    // not escape): the folder counts as one that could not be listed.
    read = platform::FolderRead{};
    read.error = platform::ErrorFromCode(platform::kErrorOutOfMemory);
    children.clear();
  }
  std::size_t queued = 0;
  {
    std::lock_guard lock(mutex_);
    job->loops = loops;
    if (job->state.load(std::memory_order_relaxed) == kDiscarded) {
      // Discarded while being read: nothing below it is wanted either.
      trash_.push_back(std::move(read));
      return;
    }
    job->names = read.names.size() + read.files.size();
    job->read = std::move(read);
    job->children = std::move(children);
    if (!workers_.empty()) {
      for (const auto& child : job->children) {
        if (child->through_link) continue;
        queue_.push(child);
        ++queued;
      }
    }
    if (by_worker) {
      job->counted = true;
      done_reads_.fetch_add(1, std::memory_order_relaxed);
      done_names_.fetch_add(job->names, std::memory_order_relaxed);
    }
    queued = std::min<std::size_t>(queued, idle_);
    job->state.store(kDone, std::memory_order_release);
  }
  if (by_worker) job->state.notify_one();
  for (std::size_t i = 0; i < queued; ++i) work_ready_.notify_one();
}

ReadAhead::Taken ReadAhead::Take(const Ticket& job) {
  for (int state = job->state.load(std::memory_order_acquire);;) {
    if (state == kDone) break;
    if (state == kQueued) {
      // No worker has it: read it here rather than wait behind other reads.
      if (job->state.compare_exchange_strong(state, kRunning, std::memory_order_acquire)) {
        Read(job, /*by_worker=*/false);
        break;
      }
      continue;
    }
    job->state.wait(state, std::memory_order_acquire);
    state = job->state.load(std::memory_order_acquire);
  }
  if (job->counted) {
    done_reads_.fetch_sub(1, std::memory_order_relaxed);
    done_names_.fetch_sub(job->names, std::memory_order_relaxed);
    if (paused_.load(std::memory_order_relaxed) &&
        done_reads_.load(std::memory_order_relaxed) <= kResumeReads &&
        done_names_.load(std::memory_order_relaxed) <= kResumeNames) {
      {
        std::lock_guard lock(mutex_);
        paused_.store(false, std::memory_order_relaxed);
      }
      work_ready_.notify_all();
    }
  }
  job->state.store(kTaken, std::memory_order_relaxed);
  Taken taken{std::move(job->read), std::move(job->children), job->loops};
  return taken;
}

void ReadAhead::Release(const Ticket& job) {
  if (!job) return;  // already taken
  const int state = job->state.exchange(kDiscarded, std::memory_order_acq_rel);
  if (state != kDone) return;  // queued: nothing read yet; running: its reader drops it
  if (job->counted) {
    done_reads_.fetch_sub(1, std::memory_order_relaxed);
    done_names_.fetch_sub(job->names, std::memory_order_relaxed);
  }
  trash_.push_back(std::move(job->read));
  for (const auto& child : job->children) Release(child);
  job->children.clear();
}

void ReadAhead::Discard(std::vector<Ticket>& jobs) {
  bool any = false;
  for (const auto& job : jobs) any = any || job != nullptr;
  if (any) {
    {
      std::lock_guard lock(mutex_);
      for (const auto& job : jobs) Release(job);
      paused_.store(false, std::memory_order_relaxed);
    }
    work_ready_.notify_all();
  }
  jobs.clear();
}

void ReadAhead::Recycle(platform::FolderRead read) {
  if (workers_.empty()) return;  // freed here, as it goes
  recycled_.push_back(std::move(read));
  if (recycled_.size() < kRecycleBatch) return;
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    for (auto& done : recycled_) trash_.push_back(std::move(done));
    wake = idle_ == workers_.size();
  }
  recycled_.clear();
  if (wake) work_ready_.notify_one();
}

void ReadAhead::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!trash_.empty()) {
      std::vector<platform::FolderRead> trash;
      trash.swap(trash_);
      lock.unlock();
      trash.clear();
      lock.lock();
      continue;
    }
    if (stopping_ || stop_.stop_requested()) return;
    while (!queue_.empty() && queue_.top()->state.load(std::memory_order_relaxed) != kQueued) {
      queue_.pop();
    }
    if (queue_.empty() || Full()) {
      if (!queue_.empty()) paused_.store(true, std::memory_order_relaxed);
      ++idle_;
      work_ready_.wait(lock);
      --idle_;
      continue;
    }
    Ticket job = queue_.top();
    queue_.pop();
    int expected = kQueued;
    if (!job->state.compare_exchange_strong(expected, kRunning, std::memory_order_acquire))
      continue;
    lock.unlock();
    Read(job, /*by_worker=*/true);
    lock.lock();
  }
}

}  // namespace vellorin::engine
