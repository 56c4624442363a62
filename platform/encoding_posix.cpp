// The system encoding on POSIX is the locale's codeset.
#include "platform/codeset_posix.h"
#include "platform/encoding.h"
#include "platform/utf8.h"

namespace vellorin::platform {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// Each byte that does not start a well-formed sequence becomes U+FFFD.
std::string RepairUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Utf8Unit unit = DecodeUtf8(bytes, pos);
    if (unit.valid) {
      out.append(bytes.substr(pos, unit.length));
    } else {
      out.append(kReplacementUtf8);
    }
    pos += unit.length;
  }
  return out;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) { return IsWellFormedUtf8(bytes); }

bool SystemEncodingIsUtf8() { return CodesetIsUtf8(CurrentCodeset()); }

std::string SystemEncodingName() {
  const std::string codeset = CurrentCodeset();
  return CodesetIsUtf8(codeset) ? "UTF-8" : codeset;
}

std::string ToSystemEncoding(std::string_view utf8) {
  const std::string codeset = CurrentCodeset();
  std::string out;
  if (CodesetIsUtf8(codeset) || !ConvertCodeset(utf8, "UTF-8", codeset, "?", &out)) {
    // Our own texts are UTF-8 already; a codeset that iconv does not know
    // leaves them as they are rather than losing them.
    return std::string(utf8);
  }
  return out;
}

std::string NativeToDisplay(std::string_view native) {
  const std::string codeset = CurrentCodeset();
  std::string out;
  if (CodesetIsUtf8(codeset) || !ConvertCodeset(native, codeset, "UTF-8", kReplacementUtf8, &out)) {
    return IsWellFormedUtf8(native) ? std::string(native) : RepairUtf8(native);
  }
  return out;
}

}  // namespace vellorin::platform
