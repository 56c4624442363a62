#include "platform/number_format.h"

namespace vellorin::platform {

std::string FormatGrouped(std::int64_t value, std::string_view separator) {
  // The magnitude as unsigned, so that the most negative value has one too.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char digits[20];
  int count = 0;
  do {
    digits[count++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::string text;
  text.reserve(1 + count + (count / 3) * separator.size());
  if (value < 0) text.push_back('-');
  for (int i = count - 1; i >= 0; --i) {
    text.push_back(digits[i]);
    if (i > 0 && i % 3 == 0) text.append(separator);
  }
  return text;
}

}  // namespace vellorin::platform
