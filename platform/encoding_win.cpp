// The system encoding on Windows is the ANSI code page (GetACP).
#include <windows.h>

#include <string>

#include "platform/encoding.h"
#include "platform/utf8.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {

bool SystemEncodingIsUtf8() { return GetACP() == CP_UTF8; }

std::string SystemEncodingName() {
  switch (const UINT code_page = GetACP()) {
    case CP_UTF8:
      return "UTF-8";
    case 932:
      return "Shift_JIS";
    case 936:
      return "GBK";
    case 949:
      return "EUC-KR";
    case 950:
      return "Big5";
    default:
      return "windows-" + std::to_string(code_page);
  }
}

std::string ToSystemEncoding(std::string_view utf8) { return WideToAnsi(Widen(utf8)); }

std::string NativeToDisplay(std::string_view native) {
  std::wstring wide = Widen(native);
  // Unpaired surrogates are kept in native names but cannot be shown.
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const wchar_t u = wide[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      wide[i] = 0xFFFD;
    }
  }
  return Narrow(wide);
}

bool IsValidUtf8(std::string_view bytes) { return IsWellFormedUtf8(bytes); }

}  // namespace vellorin::platform
