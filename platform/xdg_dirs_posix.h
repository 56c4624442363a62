// The per-user folders of the XDG base directory rules, read from the
// environment at each call so that tests and callers may point them elsewhere.
// A variable that does not hold an absolute path is ignored, as the rules
// say; the settings, the key store and the menu files all follow this one
// rule.
#pragma once

#include <string>
#include <vector>

namespace vellorin::platform {

std::string ConfigHome();               // $XDG_CONFIG_HOME, else ~/.config
std::string DataHome();                 // $XDG_DATA_HOME, else ~/.local/share
std::vector<std::string> ConfigDirs();  // $XDG_CONFIG_DIRS, else /etc/xdg

}  // namespace vellorin::platform
