// The per-user folders of the XDG base directory rules, read from the
// environment at each call so that tests and callers may point them elsewhere.
#pragma once

#include <string>
#include <vector>

namespace vellorin::shell {

std::string ConfigHome();               // $XDG_CONFIG_HOME, else ~/.config
std::string DataHome();                 // $XDG_DATA_HOME, else ~/.local/share
std::vector<std::string> ConfigDirs();  // $XDG_CONFIG_DIRS, else /etc/xdg

}  // namespace vellorin::shell
