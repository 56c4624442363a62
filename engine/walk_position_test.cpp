#include "engine/walk_position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vellorin::engine {
namespace {

WalkPosition At(const std::vector<std::uint32_t>& numbers) {
  WalkPosition position;
  for (std::uint32_t n : numbers) position = position.Child(n);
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

}  // namespace
}  // namespace vellorin::engine
