#include "ui/text_elide.h"

#include <vector>

#include "platform/utf8.h"

namespace vellorin::ui {

namespace {

constexpr char kEllipsis[] = "\xE2\x80\xA6";

// The byte offset of every code point's start, and the text's end.
std::vector<std::size_t> Starts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); i += platform::DecodeUtf8(text, i).length) {
    starts.push_back(i);
  }
  starts.push_back(text.size());
  return starts;
}

}  // namespace

int CountCodePoints(std::string_view text) { return static_cast<int>(Starts(text).size()) - 1; }

std::string ElideMiddle(const std::string& text, int room,
                        const std::function<int(const std::string&)>& width) {
  if (width(text) <= room) return text;
  const std::vector<std::size_t> starts = Starts(text);
  const int count = static_cast<int>(starts.size()) - 1;
  const auto keep = [&](int n) {
    const int head = (n + 1) / 2;
    const int tail = n / 2;
    return text.substr(0, starts[head]) + kEllipsis + text.substr(starts[count - tail]);
  };
  // The widths grow with n, so the longest that fits is found by halving.
  int low = 0;
  int high = count - 1;
  while (low < high) {
    const int mid = (low + high + 1) / 2;
    if (width(keep(mid)) <= room) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return keep(low);
}

}  // namespace vellorin::ui
