// Locales for tests: switches the process to a named locale for one scope,
// compiling it with localedef into a private folder when the system has not
// got it installed (a fresh machine has only C.UTF-8).
#pragma once

#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace vellorin::platform::testing {

// The folder of locales compiled for this process, made on first use.
inline const std::string& PrivateLocaleFolder() {
  static const std::string folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vellorin-locales.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    const std::string made = pattern;
    // Removed when the test program ends.
    static struct Remove {
      std::string path;
      ~Remove() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
      }
    } remove{made};
    return made;
  }();
  return folder;
}

// Makes "ll_CC.CHARSET" available to setlocale; false when it cannot be had.
inline bool ProvideLocale(const std::string& name) {
  if (setlocale(LC_ALL, name.c_str())) return true;
  const std::size_t dot = name.find('.');
  const std::string& folder = PrivateLocaleFolder();
  if (dot == std::string::npos || folder.empty()) return false;
  const std::string command = "localedef --no-archive -c -i '" + name.substr(0, dot) + "' -f '" +
                              name.substr(dot + 1) + "' '" + folder + "/" + name +
                              "' >/dev/null 2>&1";
  if (std::system(command.c_str()) == -1) return false;
  // Every later lookup searches our folder; names we did not make are
  // compiled there on demand as well.
  setenv("LOCPATH", folder.c_str(), 1);
  return setlocale(LC_ALL, name.c_str()) != nullptr;
}

// Restores the locale the scope began with.
class LocaleScope {
 public:
  LocaleScope() : saved_(setlocale(LC_ALL, nullptr)) {}
  ~LocaleScope() { setlocale(LC_ALL, saved_.c_str()); }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

  // Switches every category to name; false when the locale cannot be had.
  bool Use(const std::string& name) { return ProvideLocale(name); }

 private:
  std::string saved_;
};

}  // namespace vellorin::platform::testing
