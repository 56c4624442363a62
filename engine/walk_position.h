// A folder's place in the walk: the child numbers from the root down to it
// (depth first, subfolders in listing order), and the order of two places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellorin::engine {

class WalkPosition {
 public:
  WalkPosition() = default;  // the root's

  // The place of this folder's subfolder number n.
  WalkPosition Child(std::uint32_t n) const;

  // The first two numbers packed, so that most comparisons read one word:
  // places whose heads differ are in the order of their heads; places with
  // equal heads may still differ further down.
  std::uint64_t Head() const { return head_; }

  // True when this place comes before other in the walk.
  bool Before(const WalkPosition& other) const;

 private:
  // Most places are a few levels deep: their numbers are held inline, so
  // that a place costs no allocation of its own.
  static constexpr std::size_t kInline = 6;
  const std::uint32_t* numbers() const { return size_ > kInline ? deep_.data() : inline_; }

  std::uint64_t head_ = 0;
  std::uint32_t size_ = 0;
  std::uint32_t inline_[kInline] = {};
  std::vector<std::uint32_t> deep_;  // every number, when there are more than kInline
};

}  // namespace vellorin::engine
