// The INI-file store behind UserStore(), openable on any file (builds with
// Qt only): for tests and for tools that keep settings elsewhere.
#pragma once

#include <memory>
#include <string>

#include "settings/settings.h"

namespace vellorin::settings {

// A store in the INI file at path (native bytes). The file and its folder
// are created on the first write; a file that cannot be parsed reads as
// empty as far as it is damaged and never stops the program. A value that
// holds a comma without quotes (File=a, b, as written by hand) reads as the
// text it holds, not as a list.
std::unique_ptr<Store> OpenIniStore(const std::string& path);

}  // namespace vellorin::settings
