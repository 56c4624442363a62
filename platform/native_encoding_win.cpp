// On Windows native texts are UTF-8 (see wide_text_win.h) while the index
// file and the registry take the ANSI code page: every crossing converts.
#include <windows.h>

#include <cstdint>

#include "platform/encoding.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {

bool NativeIsSystemEncoding() { return false; }

std::string NativeToSystem(std::string_view native) { return WideToAnsi(Widen(native)); }

std::string NativeToSystemWithReferences(std::string_view native) {
  const std::wstring wide = Widen(native);
  const UINT code_page = GetACP();
  if (code_page == CP_UTF8) return WideToAnsi(wide);
  std::string out;
  for (std::size_t i = 0; i < wide.size();) {
    // One character: a surrogate pair is two units.
    const bool pair = i + 1 < wide.size() && wide[i] >= 0xD800 && wide[i] <= 0xDBFF &&
                      wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
    const int units = pair ? 2 : 1;
    char bytes[8];
    BOOL lost = FALSE;
    const int got = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data() + i, units,
                                        bytes, sizeof bytes, nullptr, &lost);
    if (got > 0 && !lost) {
      out.append(bytes, static_cast<std::size_t>(got));
    } else {
      const std::uint32_t code =
          pair ? 0x10000 + ((wide[i] - 0xD800u) << 10) + (wide[i + 1] - 0xDC00u) : wide[i];
      out += "&#" + std::to_string(code) + ";";
    }
    i += static_cast<std::size_t>(units);
  }
  return out;
}

std::string SystemToNative(std::string_view system) { return Narrow(AnsiToWide(system)); }

}  // namespace vellorin::platform
