// Through iconv, which knows every offered encoding by its name.
#include <algorithm>

#include "platform/codeset_posix.h"
#include "platform/legacy_encoding.h"

namespace vellorin::platform {

std::string LegacyToUtf8(std::string_view bytes, const LegacyEncoding& encoding) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string out;
  if (ascii || !ConvertCodeset(bytes, std::string(encoding.name), "UTF-8", "\xEF\xBF\xBD", &out))
    return std::string(bytes);
  return out;
}

}  // namespace vellorin::platform
