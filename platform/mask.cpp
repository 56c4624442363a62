#include "platform/mask.h"

#include <algorithm>

#include "platform/upper_case.h"
#include "platform/utf8.h"

namespace vellorin::platform {

namespace {

// Pattern units: an uppercased code point, a byte that is not UTF-8 (moved
// past the code point range so it equals only itself), or a wildcard.
constexpr char32_t kInvalidByteBase = 0x110000;
constexpr char32_t kAnyOne = 0xFFFFFFFE;
constexpr char32_t kAnyRun = 0xFFFFFFFF;

// The unit of the name at pos, as patterns compare it; *length gets its size.
inline char32_t NameUnit(std::string_view name, std::size_t pos, std::size_t* length) {
  const auto byte = static_cast<unsigned char>(name[pos]);
  if (byte < 0x80) {
    *length = 1;
    return SimpleUpper(byte);
  }
  const Utf8Unit unit = DecodeUtf8(name, pos);
  *length = unit.length;
  return unit.valid ? SimpleUpper(unit.value) : kInvalidByteBase + unit.value;
}

bool AllRuns(const std::vector<char32_t>& units) {
  return std::all_of(units.begin(), units.end(), [](char32_t u) { return u == kAnyRun; });
}

}  // namespace

MaskMatcher::Units MaskMatcher::Compile(std::string_view mask) {
  Units units;
  units.reserve(mask.size());
  for (std::size_t pos = 0; pos < mask.size();) {
    std::size_t length = 0;
    const char c = mask[pos];
    if (c == '*') {
      length = 1;
      // A run of stars is one star.
      if (units.empty() || units.back() != kAnyRun) units.push_back(kAnyRun);
    } else if (c == '?') {
      length = 1;
      units.push_back(kAnyOne);
    } else {
      units.push_back(NameUnit(mask, pos, &length));
    }
    pos += length;
  }
  return units;
}

MaskMatcher::MaskMatcher(std::string_view mask) {
  if (mask.find('/') != std::string_view::npos) {
    kind_ = Kind::kNone;
    return;
  }
  pattern_ = Compile(mask);
  has_dot_star_ = mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*";
  if (has_dot_star_) without_dot_star_ = Compile(mask.substr(0, mask.size() - 2));
  if (AllRuns(pattern_) || (has_dot_star_ && AllRuns(without_dot_star_))) {
    kind_ = Kind::kAll;
  } else if (!has_dot_star_ && pattern_.size() >= 2 && pattern_[0] == kAnyRun &&
             std::all_of(pattern_.begin() + 1, pattern_.end(),
                         [](char32_t u) { return u < 0x80; })) {
    kind_ = Kind::kSuffix;
  }
}

bool MaskMatcher::Matches(std::string_view name) const {
  switch (kind_) {
    case Kind::kAll:
      return true;
    case Kind::kNone:
      return false;
    case Kind::kSuffix:
      return MatchSuffix(name);
    case Kind::kGeneral:
      break;
  }
  return MatchUnits(pattern_, name) || (has_dot_star_ && MatchUnits(without_dot_star_, name));
}

bool MaskMatcher::MatchSuffix(std::string_view name) const {
  const std::size_t tail = pattern_.size() - 1;
  if (name.size() < tail) return false;
  const std::size_t start = name.size() - tail;
  for (std::size_t i = 0; i < tail; ++i) {
    const auto byte = static_cast<unsigned char>(name[start + i]);
    // A character beyond ASCII can still uppercase to an ASCII letter ("ı"
    // to "I"), and the tail may end inside one: the general rule decides.
    if (byte >= 0x80) return MatchUnits(pattern_, name);
    if (SimpleUpper(byte) != pattern_[1 + i]) return false;
  }
  return true;
}

// Wildcard matching with backtracking to the last star only: when a literal
// fails after a star, the star takes one more character and the rest is
// tried again. An earlier star never needs to be revisited, so the work is
// bounded by the product of the lengths, never exponential.
bool MaskMatcher::MatchUnits(const Units& pattern, std::string_view name) {
  const std::size_t m = pattern.size();
  std::size_t p = 0;
  std::size_t s = 0;
  std::size_t star = std::string_view::npos;  // pattern position after the last star
  std::size_t resume = 0;                     // name position that star took up to
  while (s < name.size()) {
    std::size_t length = 0;
    const char32_t unit = NameUnit(name, s, &length);
    if (p < m && pattern[p] == kAnyRun) {
      star = ++p;
      resume = s;
      continue;
    }
    if (p < m && (pattern[p] == kAnyOne || pattern[p] == unit)) {
      ++p;
      s += length;
      continue;
    }
    if (star == std::string_view::npos) return false;
    std::size_t skipped = 0;
    NameUnit(name, resume, &skipped);
    resume += skipped;
    s = resume;
    p = star;
  }
  while (p < m && pattern[p] == kAnyRun) ++p;
  return p == m;
}

MaskList::MaskList(std::string_view typed) {
  if (typed.find(';') == std::string_view::npos) {
    texts_.emplace_back(typed);
  } else {
    for (std::size_t start = 0; start <= typed.size();) {
      std::size_t end = std::min(typed.find(';', start), typed.size());
      std::string_view mask = typed.substr(start, end - start);
      const std::size_t first = mask.find_first_not_of(" \t");
      mask = first == std::string_view::npos
                 ? std::string_view()
                 : mask.substr(first, mask.find_last_not_of(" \t") - first + 1);
      if (!mask.empty()) texts_.emplace_back(mask);
      start = end + 1;
    }
    // Only separators and blanks: the empty mask, which matches every name.
    if (texts_.empty()) texts_.emplace_back();
  }
  for (const std::string& text : texts_) matchers_.emplace_back(text);
}

bool MaskList::Matches(std::string_view name) const {
  return std::any_of(matchers_.begin(), matchers_.end(),
                     [&](const MaskMatcher& m) { return m.Matches(name); });
}

}  // namespace vellorin::platform
