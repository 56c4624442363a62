// Feeds arbitrary masks and names to the mask matcher and mask lists.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/mask.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Changes ASCII letters only, so the bytes of longer UTF-8 characters stay intact.
std::string AsciiUpper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vellorin::platform::MaskMatcher;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string mask = split == std::string::npos ? input : input.substr(0, split);
  const std::string name = split == std::string::npos ? input : input.substr(split + 1);

  const bool matches = MaskMatcher(mask).Matches(name);
  // A list without ";" is that one mask; with one, any of its masks.
  using vellorin::platform::MaskList;
  if (mask.find(';') == std::string::npos) Check(MaskList(mask).Matches(name) == matches);
  Check(MaskList(mask + ";" + mask).Matches(name) == MaskList(mask).Matches(name) ||
        mask.find_first_of(" \t;") != std::string::npos);
  if (mask.find('/') != std::string::npos) Check(!matches);
  Check(MaskMatcher("*").Matches(name));
  Check(MaskMatcher("").Matches(name));
  // A name without wildcards matches itself, whatever its letter case.
  if (name.find_first_of("*?/") == std::string::npos) {
    Check(MaskMatcher(name).Matches(name));
    Check(MaskMatcher(AsciiUpper(name)).Matches(name));
  }
  return 0;
}
