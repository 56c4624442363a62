#include "engine/walk_position.h"

#include <algorithm>

namespace vellorin::engine {

namespace {

// Each of the two numbers plus one (0 where the place ends) in one half. A
// first number too large to fit makes the head all ones, equal to that of
// every such place, so that the numbers themselves decide between them.
std::uint64_t HeadOf(const std::vector<std::uint32_t>& numbers) {
  constexpr std::uint64_t kFull = UINT32_MAX;
  const auto level = [&](std::size_t i) -> std::uint64_t {
    return i < numbers.size() ? std::min<std::uint64_t>(std::uint64_t{numbers[i]} + 1, kFull) : 0;
  };
  const std::uint64_t first = level(0);
  if (first == kFull) return UINT64_MAX;
  return first << 32 | level(1);
}

}  // namespace

WalkPosition WalkPosition::Child(std::uint32_t n) const {
  WalkPosition child;
  child.numbers_.reserve(numbers_.size() + 1);
  child.numbers_ = numbers_;
  child.numbers_.push_back(n);
  child.head_ = HeadOf(child.numbers_);
  return child;
}

bool WalkPosition::Before(const WalkPosition& other) const {
  if (head_ != other.head_) return head_ < other.head_;
  return std::lexicographical_compare(numbers_.begin(), numbers_.end(), other.numbers_.begin(),
                                      other.numbers_.end());
}

}  // namespace vellorin::engine
