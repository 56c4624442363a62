// The group separator of the user's numeric locale.
#include <langinfo.h>
#include <locale.h>

#include "platform/codeset_posix.h"
#include "platform/number_format.h"

namespace vellorin::platform {

std::string LocaleGroupSeparator() {
  // LC_NUMERIC may name another locale than LC_CTYPE, with another codeset:
  // read the separator together with the codeset it is written in.
  const char* numeric_name = setlocale(LC_NUMERIC, nullptr);
  locale_t numeric = newlocale(LC_CTYPE_MASK | LC_NUMERIC_MASK, numeric_name ? numeric_name : "C",
                               static_cast<locale_t>(nullptr));
  if (numeric == static_cast<locale_t>(nullptr)) {
    const std::string separator = nl_langinfo(THOUSEP);
    return separator.empty() ? "," : separator;
  }
  const std::string separator = nl_langinfo_l(THOUSEP, numeric);
  const std::string numeric_codeset = nl_langinfo_l(CODESET, numeric);
  freelocale(numeric);
  if (separator.empty()) return ",";
  const std::string system_codeset = CurrentCodeset();
  const bool numeric_utf8 = CodesetIsUtf8(numeric_codeset);
  if (numeric_utf8 == CodesetIsUtf8(system_codeset) &&
      (numeric_utf8 || numeric_codeset == system_codeset)) {
    return separator;
  }
  std::string converted;
  if (!ConvertCodeset(separator, numeric_utf8 ? "UTF-8" : numeric_codeset,
                      CodesetIsUtf8(system_codeset) ? "UTF-8" : system_codeset, "?", &converted)) {
    return ",";
  }
  return converted;
}

}  // namespace vellorin::platform
