// The file pass's mask rule: a name matches a mask ignoring letter case
// (simple uppercase of both); "*" matches any run of characters (empty and
// dots included), "?" exactly one character, every other character stands
// for itself ("[", "]" and "\" too). A mask ending in ".*" also matches the
// names that the mask without those two characters matches ("*.*" matches
// every name, "readme.*" matches "readme"). An empty mask matches every name;
// a mask holding "/" matches none.
//
// Mask and names are UTF-8; a byte that does not start a well-formed sequence
// is one character of its own, matched only by itself, "?" or "*".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellorin::platform {

class MaskMatcher {
 public:
  // Compiles the mask once; Matches is then cheap and safe to call from
  // several threads at once.
  explicit MaskMatcher(std::string_view mask_utf8);

  bool Matches(std::string_view name) const;

 private:
  enum class Kind : unsigned char {
    kAll,     // matches every name
    kNone,    // matches no name
    kSuffix,  // "*" followed by ASCII literals only, the common "*.mp3"
    kGeneral,
  };
  using Units = std::vector<char32_t>;

  static Units Compile(std::string_view mask);
  static bool MatchUnits(const Units& pattern, std::string_view name);
  bool MatchSuffix(std::string_view name) const;

  Kind kind_ = Kind::kGeneral;
  Units pattern_;
  Units without_dot_star_;  // the mask less a final ".*"; empty when none
  bool has_dot_star_ = false;
};

// A mask as typed, compiled once for a whole run: several masks separated by
// ";" ("*.mp3; *.flac"), blanks around each trimmed and empty ones dropped; a
// name matches when it matches any of them. A text without ";" is one mask,
// exactly as typed.
class MaskList {
 public:
  explicit MaskList(std::string_view typed_utf8);

  bool Matches(std::string_view name) const;
  // Each mask's text, for a listing the system filters mask by mask.
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
  std::vector<MaskMatcher> matchers_;
};

}  // namespace vellorin::platform
