// The user's number grouping, as the regional settings define it.
#include <windows.h>

#include "platform/number_format.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {

std::string LocaleGroupSeparator() {
  wchar_t buffer[8] = {};  // LOCALE_STHOUSAND holds at most four characters
  const int len = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, 8);
  if (len <= 1) return ",";
  return WideToAnsi(std::wstring_view(buffer, static_cast<std::size_t>(len - 1)));
}

}  // namespace vellorin::platform
