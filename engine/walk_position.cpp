#include "engine/walk_position.h"

#include <algorithm>

namespace vellorin::engine {

namespace {

// Each of the two numbers plus one (0 where the place ends) in one half. A
// first number too large to fit makes the head all ones, equal to that of
// every such place, so that the numbers themselves decide between them.
std::uint64_t HeadOf(const std::uint32_t* numbers, std::size_t size) {
  constexpr std::uint64_t kFull = UINT32_MAX;
  const auto level = [&](std::size_t i) -> std::uint64_t {
    return i < size ? std::min<std::uint64_t>(std::uint64_t{numbers[i]} + 1, kFull) : 0;
  };
  const std::uint64_t first = level(0);
  if (first == kFull) return UINT64_MAX;
  return first << 32 | level(1);
}

}  // namespace

WalkPosition WalkPosition::Child(std::uint32_t n, std::uint64_t listing) const {
  WalkPosition child = *this;
  if (size_ < kExact) {
    child.numbers_[size_] = n;
    child.head_ = HeadOf(child.numbers_, size_ + 1);
  } else {
    child.listing_ = listing;
    child.last_ = n;
  }
  ++child.size_;
  return child;
}

bool WalkPosition::Before(const WalkPosition& other) const {
  if (head_ != other.head_) return head_ < other.head_;
  const std::size_t size = std::min<std::size_t>(size_, kExact);
  const std::size_t other_size = std::min<std::size_t>(other.size_, kExact);
  const auto [mine, theirs] =
      std::mismatch(numbers_, numbers_ + size, other.numbers_, other.numbers_ + other_size);
  if (mine != numbers_ + size && theirs != other.numbers_ + other_size) return *mine < *theirs;
  // One holds the other's exact levels: the shorter first, a place held
  // exactly before those below it.
  if (size_ <= kExact || other.size_ <= kExact) return size_ < other.size_;
  if (listing_ != other.listing_) return listing_ > other.listing_;
  return last_ < other.last_;
}

}  // namespace vellorin::engine
