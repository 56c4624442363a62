// On Windows native texts are UTF-8 (see wide_text_win.h) while the index
// file and the registry take the ANSI code page: every crossing converts.
#include "platform/encoding.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {

bool NativeIsSystemEncoding() { return false; }

std::string NativeToSystem(std::string_view native) { return WideToAnsi(Widen(native)); }

std::string SystemToNative(std::string_view system) { return Narrow(AnsiToWide(system)); }

}  // namespace vellorin::platform
