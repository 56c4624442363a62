#include "engine/read_ahead.h"

#include <utility>

namespace vellorin::engine {

namespace {

// Reads held in memory before the workers pause: enough to keep them busy,
// small enough that a huge tree is never held twice.
constexpr std::size_t kMaxDoneReads = 512;
constexpr std::size_t kMaxDoneNames = 64 * 1024;

enum class JobState { kQueued, kRunning, kDone, kTaken };

}  // namespace

struct ReadAhead::Job {
  std::string dir;
  JobState state = JobState::kQueued;
  platform::FolderRead read;
};

ReadAhead::ReadAhead(platform::FileSystem& fs, const std::string* mask, unsigned threads)
    : fs_(fs), mask_(mask) {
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

std::vector<ReadAhead::Ticket> ReadAhead::Announce(const std::vector<std::string>& dirs) {
  std::vector<Ticket> tickets;
  tickets.reserve(dirs.size());
  for (const auto& dir : dirs) {
    auto job = std::make_shared<Job>();
    job->dir = dir;
    tickets.push_back(std::move(job));
  }
  if (!workers_.empty() && !tickets.empty()) {
    {
      std::lock_guard lock(mutex_);
      batches_.emplace_back(tickets.begin(), tickets.end());
    }
    work_ready_.notify_all();
  }
  return tickets;
}

platform::FolderRead ReadAhead::Take(const Ticket& job) {
  {
    std::unique_lock lock(mutex_);
    if (job->state == JobState::kQueued) {
      // No worker has it: read it here rather than wait behind other reads.
      job->state = JobState::kTaken;
      lock.unlock();
      return fs_.ReadFolder(job->dir, mask_);
    }
    job_done_.wait(lock, [&] { return job->state == JobState::kDone; });
    job->state = JobState::kTaken;
    --done_untaken_;
    done_names_ -= job->read.names.size();
  }
  work_ready_.notify_one();
  return std::move(job->read);
}

platform::FolderRead ReadAhead::ReadNow(const std::string& dir) { return fs_.ReadFolder(dir, mask_); }

bool ReadAhead::PopJob(Ticket* job) {
  while (!batches_.empty()) {
    auto& batch = batches_.back();
    while (!batch.empty()) {
      Ticket next = std::move(batch.front());
      batch.pop_front();
      if (next->state == JobState::kQueued) {
        *job = std::move(next);
        return true;
      }
    }
    batches_.pop_back();
  }
  return false;
}

void ReadAhead::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Ticket job;
    work_ready_.wait(lock, [&] {
      if (stop_) return true;
      if (done_untaken_ >= kMaxDoneReads || done_names_ >= kMaxDoneNames) return false;
      return PopJob(&job);
    });
    if (stop_) return;
    job->state = JobState::kRunning;
    lock.unlock();
    platform::FolderRead read = fs_.ReadFolder(job->dir, mask_);
    lock.lock();
    job->read = std::move(read);
    job->state = JobState::kDone;
    ++done_untaken_;
    done_names_ += job->read.names.size();
    job_done_.notify_all();
  }
}

}  // namespace vellorin::engine
