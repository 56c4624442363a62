// Through the system's code page tables.
#include "platform/legacy_encoding.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {

std::string LegacyToUtf8(std::string_view bytes, const LegacyEncoding& encoding) {
  return Narrow(CodePageToWide(encoding.code_page, bytes));
}

}  // namespace vellorin::platform
