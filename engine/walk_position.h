// A folder's place in the walk: the child numbers from the root down to it
// (depth first, subfolders in listing order), and the order of two places.
//
// The first kExact levels are held, and ordered, exactly. Below them a place
// holds only its own number and when its parent was listed, so that a place
// costs the same at any depth: there the children of a later listing come
// first, each listing's children in their order. For a walk that lists one
// folder after another in walk order this is the walk's order too; with
// several readers it is about that.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vellorin::engine {

class WalkPosition {
 public:
  // Levels held exactly.
  static constexpr std::size_t kExact = 8;

  WalkPosition() = default;  // the root's

  // The place of this folder's subfolder number n; listing numbers this
  // folder's listing among all listings, a later one higher.
  WalkPosition Child(std::uint32_t n, std::uint64_t listing) const;

  // The first two numbers packed, so that most comparisons read one word:
  // places whose heads differ are in the order of their heads; places with
  // equal heads may still differ further down.
  std::uint64_t Head() const { return head_; }

  // True when this place comes before other in the walk.
  bool Before(const WalkPosition& other) const;

 private:
  std::uint64_t head_ = 0;
  std::uint64_t listing_ = 0;  // below kExact levels: the parent's listing
  std::uint32_t size_ = 0;     // the depth
  std::uint32_t last_ = 0;     // below kExact levels: its own number
  std::uint32_t numbers_[kExact] = {};
};

}  // namespace vellorin::engine
