// The current user's menu entry: the real key store, the running program and,
// where the file managers need them, the mirrors. One file per platform.
#pragma once

#include <memory>
#include <string>

#include "shell/registry.h"

namespace vellorin::shell {

struct UserMenu {
  std::unique_ptr<KeyStore> keys;
  std::unique_ptr<MenuMirror> mirror;  // null where the key store is all
  std::string program_path;

  MenuContext context() const { return MenuContext{keys.get(), program_path, mirror.get()}; }
};

// Made afresh at each call from the environment and the running program.
UserMenu OpenUserMenu();

}  // namespace vellorin::shell
