#include "platform/file_name_length.h"

#include "platform/utf8.h"

namespace vellorin::platform {

namespace {

// The longest start of text, cut between characters, at most limit units.
std::string_view FittingStart(std::string_view text, std::size_t limit) {
  std::size_t units = 0, at = 0;
  while (at < text.size()) {
    const std::size_t length = DecodeUtf8(text, at).length;
    const std::size_t cost = NameLength(text.substr(at, length));
    if (units + cost > limit) break;
    units += cost;
    at += length;
  }
  return text.substr(0, at);
}

}  // namespace

std::string FitName(std::string_view native, std::size_t limit) {
  if (NameLength(native) <= limit) return std::string(native);
  const std::size_t dot = native.rfind('.');
  const std::string_view extension =
      dot == std::string_view::npos || dot == 0 ? std::string_view() : native.substr(dot);
  const std::size_t extension_length = NameLength(extension);
  const std::string_view stem =
      extension_length < limit ? FittingStart(native.substr(0, native.size() - extension.size()),
                                              limit - extension_length)
                               : std::string_view();
  // Nothing of the name left before its extension: cut from the end instead,
  // rather than make it a hidden ".ext".
  if (stem.empty()) return std::string(FittingStart(native, limit));
  return std::string(stem) + std::string(extension);
}

}  // namespace vellorin::platform
