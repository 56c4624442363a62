#include "engine/read_ahead.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vellorin::engine {

namespace {

// Reads held in memory before the workers pause: enough to keep them busy,
// small enough to stay well below the size of the index itself.
constexpr std::size_t kMaxDoneReads = 4096;
constexpr std::size_t kMaxDoneNames = 64 * 1024;

enum class JobState { kQueued, kRunning, kDone, kTaken, kDiscarded };

}  // namespace

struct ReadAhead::Job {
  std::string dir;
  std::vector<std::uint32_t> position;  // child numbers from the root: the walk's order
  std::shared_ptr<Job> parent;
  platform::DirId self;  // set once, before any subfolder's job exists
  bool read_ok = false;
  JobState state = JobState::kQueued;
  platform::FolderRead read;
  std::vector<Ticket> children;
  std::size_t names = 0;  // names held in read, for the memory bound
};

bool ReadAhead::Later::operator()(const Ticket& a, const Ticket& b) const {
  return std::lexicographical_compare(b->position.begin(), b->position.end(), a->position.begin(),
                                      a->position.end());
}

const std::string& ReadAhead::Dir(const Ticket& job) { return job->dir; }

ReadAhead::ReadAhead(platform::FileSystem& fs, const std::string* mask, bool recursive,
                     unsigned threads)
    : fs_(fs), mask_(mask), recursive_(recursive) {
  workers_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back(&ReadAhead::Work, this);
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_ready_.notify_all();
  for (auto& worker : workers_) worker.join();
}

ReadAhead::Ticket ReadAhead::Root(const std::string& dir) {
  auto job = std::make_shared<Job>();
  job->dir = dir;
  if (!workers_.empty()) {
    std::lock_guard lock(mutex_);
    queue_.push(job);
  }
  work_ready_.notify_one();
  return job;
}

void ReadAhead::Read(const Ticket& job) {
  platform::FolderRead read;
  std::vector<Ticket> children;
  try {
    read = fs_.ReadFolder(job->dir, mask_);
    bool loops = false;
    for (const Job* up = job->parent.get(); up && !loops; up = up->parent.get()) {
      loops = read.error.ok() && up->read_ok && up->self == read.self;
    }
    if (recursive_ && read.error.ok() && !loops) {
      std::uint32_t n = 0;
      for (const auto& name : read.names) {
        if (name.kind != platform::EntryKind::kDirectory) continue;
        auto child = std::make_shared<Job>();
        child->dir = job->dir + name.name + platform::PathSeparator();
        child->position = job->position;
        child->position.push_back(n++);
        child->parent = job;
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
  std::lock_guard lock(mutex_);
  job->self = read.self;
  job->read_ok = read.error.ok();
  job->read = std::move(read);
  job->children = std::move(children);
  if (!workers_.empty()) {
    for (const auto& child : job->children) queue_.push(child);
  }
}

platform::FolderRead ReadAhead::Take(const Ticket& job, std::vector<Ticket>* children) {
  std::unique_lock lock(mutex_);
  bool wake_workers = false;
  if (job->state == JobState::kQueued) {
    // No worker has it: read it here rather than wait behind other reads.
    job->state = JobState::kRunning;
    lock.unlock();
    Read(job);
    lock.lock();
    wake_workers = !job->children.empty();
  } else {
    awaited_ = job.get();
    job_done_.wait(lock, [&] { return job->state == JobState::kDone; });
    awaited_ = nullptr;
    // Workers that paused at the memory bound may go on now.
    wake_workers = done_untaken_ >= kMaxDoneReads || done_names_ >= kMaxDoneNames;
    --done_untaken_;
    done_names_ -= job->names;
  }
  job->state = JobState::kTaken;
  *children = job->children;
  job->children.clear();
  platform::FolderRead read = std::move(job->read);
  job->read = platform::FolderRead{};
  lock.unlock();
  if (wake_workers && !workers_.empty()) work_ready_.notify_all();
  return read;
}

void ReadAhead::Release(const Ticket& job) {
  if (!job) return;  // already taken
  if (job->state == JobState::kDone) {
    --done_untaken_;
    done_names_ -= job->names;
  }
  const bool had_read = job->state == JobState::kDone;
  job->state = JobState::kDiscarded;
  if (had_read) {
    job->read.names.clear();
    job->read.files.clear();
  }
  for (const auto& child : job->children) Release(child);
  job->children.clear();
}

void ReadAhead::Discard(std::vector<Ticket>& jobs) {
  if (jobs.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (const auto& job : jobs) Release(job);
  }
  jobs.clear();
  work_ready_.notify_all();
}

void ReadAhead::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] {
      if (stop_) return true;
      while (!queue_.empty() && queue_.top()->state != JobState::kQueued) queue_.pop();
      return !queue_.empty() && done_untaken_ < kMaxDoneReads && done_names_ < kMaxDoneNames;
    });
    if (stop_) return;
    Ticket job = queue_.top();
    queue_.pop();
    job->state = JobState::kRunning;
    lock.unlock();
    Read(job);
    lock.lock();
    const std::size_t queued_children = job->children.size();
    if (job->state == JobState::kDiscarded) {
      // Discarded while being read: nothing below it is wanted either.
      Release(job);
      continue;
    }
    job->state = JobState::kDone;
    job->names = job->read.names.size() + job->read.files.size();
    ++done_untaken_;
    done_names_ += job->names;
    if (awaited_ == job.get()) job_done_.notify_one();
    // This worker takes one of the queued subfolders itself; wake others for
    // the rest.
    for (std::size_t i = 1; i < queued_children; ++i) work_ready_.notify_one();
  }
}

}  // namespace vellorin::engine
