/*
 * Finds the XDG folders from environment variables, with a fallback for each. The two per-user
 * folders fall back to a path below the home folder, and the search list to one fixed folder.
 * Nothing is cached, and no folder is created or checked for existence.
 */
#include "platform/xdg_dirs_posix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vellorin::platform {

namespace {

std::string Home() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  // Reached when HOME is unset or empty; the user database then names the folder, and "/" is the
  // last resort.
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "/";
}

// The variable when it holds an absolute path (the rules ignore others),
// else HOME followed by fallback.
std::string HomeBased(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  return Home() + fallback;
}

}  // namespace

std::string ConfigHome() { return HomeBased("XDG_CONFIG_HOME", "/.config"); }

std::string DataHome() { return HomeBased("XDG_DATA_HOME", "/.local/share"); }

std::vector<std::string> ConfigDirs() {
  std::vector<std::string> dirs;
  const char* value = std::getenv("XDG_CONFIG_DIRS");
  std::string list = value ? value : "";
  std::size_t start = 0;
  // Running up to and including the size lets an empty list end after one empty part. "/a::rel:/b"
  // yields "/a" and "/b", in that order.
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
    start = end + 1;
  }
  if (dirs.empty()) dirs.push_back("/etc/xdg");
  return dirs;
}

}  // namespace vellorin::platform
