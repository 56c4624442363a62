/*
 * Moves written bytes from the caller to a writer thread. The caller fills filling_ without a
 * lock, as the thread never touches it; Send queues it, Run writes it to the file beneath and
 * returns its memory through spare_. Calls on one object must therefore not overlap.
 */
#include "platform/async_output_file.h"

#include <new>
#include <system_error>
#include <utility>

namespace vellorin::platform {

AsyncOutputFile::AsyncOutputFile(std::unique_ptr<OutputFile> file, ThreadStart start_thread)
    : file_(std::move(file)), start_thread_(std::move(start_thread)) {}

AsyncOutputFile::~AsyncOutputFile() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    // Run leaves only once the queue is empty, so buffers left here would still be written.
    queue_.clear();
  }
  queued_.notify_all();
  if (thread_.joinable()) thread_.join();
}

Error AsyncOutputFile::Write(std::string_view bytes) {
  if (!inline_) {
    std::lock_guard lock(mutex_);
    if (failure_) return failure_;
  }
  filling_.append(bytes);
  // A buffer is sent whole and may exceed kBuffer: 1,000,000 bytes plus 100,000 go on as one of
  // 1,100,000.
  return filling_.size() >= kBuffer ? Send() : Error{};
}

Error AsyncOutputFile::Send() {
  if (!started_) {
    started_ = true;
    try {
      thread_ = start_thread_([this](std::stop_token) { Run(); });
    } catch (const std::system_error&) {
      inline_ = true;  // at the process limit: written here instead
    } catch (const std::bad_alloc&) {
      inline_ = true;
    }
  }
  if (inline_) {
    const Error error = file_->Write(filling_);
    filling_.clear();
    return error;
  }
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return queue_.size() < kQueued || failure_; });
  if (failure_) {
    filling_.clear();
    return failure_;
  }
  queue_.push_back(std::move(filling_));
  filling_.clear();
  if (!spare_.empty()) {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  queued_.notify_one();
  return {};
}

Error AsyncOutputFile::Drain() {
  // Nothing filled a buffer yet: the small rest is written here, and no
  // thread starts for it.
  if (!started_) started_ = inline_ = true;
  if (!filling_.empty()) {
    if (Error error = Send()) return error;
  }
  if (inline_) return {};
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: Run takes a buffer out before writing it.
  room_.wait(lock, [&] { return (queue_.empty() && !writing_) || failure_; });
  return failure_;
}

Error AsyncOutputFile::Sync() {
  if (Error error = Drain()) return error;
  // After a clean Drain the thread is idle, so file_ can be used here without the lock.
  return file_->Sync();
}

Error AsyncOutputFile::Commit() {
  if (Error error = Drain()) return error;
  return file_->Commit();
}

void AsyncOutputFile::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return !queue_.empty() || closing_; });
    if (queue_.empty()) return;  // closing
    std::string buffer = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    lock.unlock();
    // The slot is free once the buffer is taken, so a waiting Send can go on during the write.
    room_.notify_all();
    const Error error = file_->Write(buffer);
    buffer.clear();
    lock.lock();
    writing_ = false;
    if (error && !failure_) {
      failure_ = error;
      queue_.clear();
    }
    spare_.push_back(std::move(buffer));
    room_.notify_all();
  }
}

}  // namespace vellorin::platform
