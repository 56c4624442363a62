#include "platform/upper_case.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace vellorin::platform {

namespace {

// Code points first..last (every step-th one) map to themselves plus delta.
struct UpperRange {
  char32_t first;
  char32_t last;
  int step;
  int delta;
};

#include "platform/upper_case_table.inc"

constexpr bool InRange(const UpperRange& r, char32_t c) {
  return c >= r.first && c <= r.last && (c - r.first) % r.step == 0;
}

// Two-byte UTF-8 covers Latin, Greek and Cyrillic: those names are common, so
// they take a direct lookup instead of a search.
constexpr char32_t kDirectLimit = 0x800;

constexpr std::array<char32_t, kDirectLimit> BuildDirect() {
  std::array<char32_t, kDirectLimit> table{};
  for (char32_t c = 0; c < kDirectLimit; ++c) table[c] = c;
  for (const UpperRange& r : kUpperRanges) {
    for (char32_t c = r.first; c <= r.last && c < kDirectLimit; c += r.step) {
      table[c] = char32_t(int(c) + r.delta);
    }
  }
  return table;
}

constexpr std::array<char32_t, kDirectLimit> kDirect = BuildDirect();

}  // namespace

UnicodeVersion CaseTableVersion() { return kCaseTableVersion; }

char32_t SimpleUpperBeyondAscii(char32_t c) {
  if (c < kDirectLimit) return kDirect[c];
  // The ranges are sorted and disjoint: the first whose end is not below c is
  // the only one that can hold it.
  const auto it = std::lower_bound(std::begin(kUpperRanges), std::end(kUpperRanges), c,
                                   [](const UpperRange& r, char32_t v) { return r.last < v; });
  if (it != std::end(kUpperRanges) && InRange(*it, c)) return char32_t(int(c) + it->delta);
  return c;
}

}  // namespace vellorin::platform
