// The current user's menu entry: the real key store and the running program.
#pragma once

#include <memory>
#include <string>

#include "shell/registry_win.h"

namespace vellorin::shell {

struct UserMenu {
  std::unique_ptr<KeyStore> keys;
  std::string program_path;

  MenuContext context() const { return MenuContext{keys.get(), program_path}; }
};

// Made afresh at each call from the environment and the running program.
UserMenu OpenUserMenu();

}  // namespace vellorin::shell
