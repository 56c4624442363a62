// Test case names that stay readable and the same from run to run: bytes
// outside printable ASCII are shown as \xNN.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vellorin::platform::testing {

inline std::string Escaped(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out + "\"";
}

}  // namespace vellorin::platform::testing
