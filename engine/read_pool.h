// Reads the walk is done with, kept for their buffers, so that a later read,
// on whichever thread, fills them again rather than allocating its own, and
// the walking thread does not free what the workers allocated.
//
// Each read is kept in a holder (an Item, which has a platform::FolderRead
// member `read`) that an earlier listing came in; the holders the walk has
// emptied are kept as well, so that keeping a read allocates nothing.
//
// Bounded: at most kMaxKept reads on each side and as many empty holders, and
// only reads of at most kMaxBytes of buffers, so that what the pool holds
// stays small beside the reads in flight.
//
// Two sides: the walking thread's own (KeepHolder, Recycle, TakeOwn), used
// without a lock, and the workers' (TakeShared), which the owner calls with
// its lock held. HandOver, with that lock too, moves the walking thread's
// reads over to the workers' side; Recycle says when a batch of them has
// gathered, so that the walking thread takes the lock once per batch.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace vellorin::engine {

template <typename Item>
class ReadPool {
 public:
  static constexpr std::size_t kMaxKept = 256;
  static constexpr std::size_t kBatch = 16;
  static constexpr std::size_t kMaxBytes = 16 * 1024;

  ReadPool() {
    holders_.reserve(kMaxKept);
    own_.reserve(kMaxKept);
    shared_.reserve(kMaxKept);
  }

  // The walking thread: a holder the walk has emptied, kept while there is
  // room.
  void KeepHolder(std::unique_ptr<Item> holder) {
    if (holders_.size() < kMaxKept) holders_.push_back(std::move(holder));
  }

  // The walking thread: the walk is done with read. Its buffers are kept when
  // they are small, there is room and there is a holder for them, and freed
  // otherwise; either way read is left empty. True when a batch is due to be
  // handed over.
  bool Recycle(platform::FolderRead& read) {
    if (Bytes(read) > kMaxBytes || own_.size() == kMaxKept || holders_.empty()) {
      // Moved out to be freed: assigning an empty read would keep the
      // text's buffer.
      const platform::FolderRead freed = std::move(read);
      read = platform::FolderRead{};
      return false;
    }
    std::unique_ptr<Item> holder = std::move(holders_.back());
    holders_.pop_back();
    holder->read = std::exchange(read, platform::FolderRead{});
    own_.push_back(std::move(holder));
    return own_.size() >= kBatch;
  }

  // The walking thread: a kept read for a read of its own, or null.
  std::unique_ptr<Item> TakeOwn() { return Pop(own_); }

  // With the owner's lock held: the walking thread's kept reads go to the
  // workers' side, as many as there is room for.
  void HandOver() {
    while (!own_.empty() && shared_.size() < kMaxKept) shared_.push_back(Pop(own_));
  }

  // With the owner's lock held: a kept read for a worker, or null.
  std::unique_ptr<Item> TakeShared() { return Pop(shared_); }

 private:
  static std::size_t Bytes(const platform::FolderRead& read) {
    return read.text.capacity() + read.names.capacity() * sizeof(platform::ListedName) +
           read.files.capacity() * sizeof(platform::ListedFile);
  }
  static std::unique_ptr<Item> Pop(std::vector<std::unique_ptr<Item>>& items) {
    if (items.empty()) return nullptr;
    std::unique_ptr<Item> item = std::move(items.back());
    items.pop_back();
    return item;
  }

  std::vector<std::unique_ptr<Item>> holders_;  // emptied, for reads to keep
  std::vector<std::unique_ptr<Item>> own_;      // the walking thread's
  std::vector<std::unique_ptr<Item>> shared_;   // the workers'
};

}  // namespace vellorin::engine
