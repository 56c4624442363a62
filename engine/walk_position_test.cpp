#include "engine/walk_position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vellorin::engine {
namespace {

// The place of numbers, each level's parent listed at the given listing
// number (by default one after another, as one reader going down lists them).
WalkPosition At(const std::vector<std::uint32_t>& numbers,
                const std::vector<std::uint64_t>& listings = {}) {
  WalkPosition position;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    position = position.Child(numbers[i], i < listings.size() ? listings[i] : i);
  }
  return position;
}

// Every pair of places is in the order of their numbers as sequences (a
// folder before the folders below it, siblings by number), whether the
// packed heads decide or the numbers below them: numbers too large to pack,
// at the first and the second level, places that differ only deeper, and
// places around the depth past which the numbers are no longer held inline.
TEST(WalkPositionTest, OrdersPlacesAsTheirNumbers) {
  constexpr std::uint32_t kMax = UINT32_MAX;
  const std::vector<std::vector<std::uint32_t>> places = {
      {},
      {0},
      {0, 0},
      {0, 0, 0},
      {0, 0, 1},
      {0, 1},
      {0, kMax - 1},
      {0, kMax},
      {0, kMax, 0},
      {0, kMax, 5},
      {1},
      {1, 2, 3, 4},
      {1, 2, 3, 5},
      {7, 0},
      {kMax - 2, 9},
      {kMax - 1},
      {kMax - 1, 0},
      {kMax - 1, 3},
      {kMax},
      {kMax, 0},
      {kMax, 2, 1},
      {kMax, kMax},
      {3, 1, 4, 1, 5},
      {3, 1, 4, 1, 5, 9},
      {3, 1, 4, 1, 5, 9, 0},
      {3, 1, 4, 1, 5, 9, 2},
      {3, 1, 4, 1, 5, 9, 2, 6},
      {3, 1, 4, 1, 5, 10},
      {3, 1, 4, 1, 6, 0, 0, 0},
      {3, 1, 4, 1, 5, 9, kMax, 0},
  };
  for (const auto& a : places) {
    for (const auto& b : places) {
      const bool expected = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
      EXPECT_EQ(At(a).Before(At(b)), expected)
          << ::testing::PrintToString(a) << " before " << ::testing::PrintToString(b);
    }
  }
}

// Below the levels held exactly, the children of a later listing come first,
// each listing's children in their order; above them, and between a place
// and those below it, the numbers still decide. The order stays strict and
// the same both ways round.
TEST(WalkPositionTest, BelowTheExactLevelsALaterListingComesFirst) {
  const std::vector<std::uint32_t> top(WalkPosition::kExact, 0);
  const auto deep = [&](std::vector<std::uint32_t> more, std::vector<std::uint64_t> listings) {
    std::vector<std::uint32_t> numbers = top;
    numbers.insert(numbers.end(), more.begin(), more.end());
    std::vector<std::uint64_t> all(WalkPosition::kExact, 0);
    all.insert(all.end(), listings.begin(), listings.end());
    return At(numbers, all);
  };
  // In walk order: the exact ancestor; the children of listing 9 (they are
  // met deeper, but their parent was listed last), then of listing 5; the
  // next place that differs in its exact levels.
  std::vector<std::uint32_t> next_top = top;
  next_top.back() = 1;
  const std::vector<WalkPosition> ordered = {
      At(top),
      deep({4, 0, 7, 0}, {1, 2, 9, 9}),
      deep({4, 0, 7, 3}, {1, 2, 9, 9}),
      deep({4, 2}, {1, 5}),
      deep({4, 3}, {1, 5}),
      deep({0}, {1}),
      At(next_top),
  };
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    for (std::size_t j = 0; j < ordered.size(); ++j) {
      EXPECT_EQ(ordered[i].Before(ordered[j]), i < j) << i << " before " << j;
    }
  }
}

}  // namespace
}  // namespace vellorin::engine
