// The registry store behind UserStore() on Windows, openable at any key of
// the current user's part of the registry: for tests.
#pragma once

#include <memory>
#include <string>

#include "settings/settings.h"

namespace vellorin::settings {

// A store under HKEY_CURRENT_USER\<app_key>: the key "<section>/<name>" is
// the REG_SZ value <name> of the subkey <section>. app_key is UTF-8, its
// parts separated by "\". Keys are created on the first write.
std::unique_ptr<Store> OpenRegistryStore(const std::string& app_key);

}  // namespace vellorin::settings
