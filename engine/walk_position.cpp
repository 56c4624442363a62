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

WalkPosition WalkPosition::Child(std::uint32_t n) const {
  WalkPosition child;
  child.size_ = size_ + 1;
  if (child.size_ <= kInline) {
    std::copy(inline_, inline_ + size_, child.inline_);
    child.inline_[size_] = n;
  } else {
    child.deep_.reserve(child.size_);
    child.deep_.assign(numbers(), numbers() + size_);
    child.deep_.push_back(n);
  }
  child.head_ = HeadOf(child.numbers(), child.size_);
  return child;
}

bool WalkPosition::Before(const WalkPosition& other) const {
  if (head_ != other.head_) return head_ < other.head_;
  return std::lexicographical_compare(numbers(), numbers() + size_, other.numbers(),
                                      other.numbers() + other.size_);
}

}  // namespace vellorin::engine
