// The INI-file store behind UserStore() outside Windows, openable on any
// file: for tests and for tools that keep settings elsewhere.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "settings/settings.h"

namespace vellorin::settings {

// A store in the INI file at path (native bytes), in the form ini_format.h
// describes. The file and its folder are created on the first write (a new
// file with the mode open(0666) gives, an existing one keeps its own; a link
// at path is written through); a file that cannot be parsed reads as empty as
// far as it is damaged and never stops the program. A value that holds a
// comma without quotes (File=a, b, as written by hand) reads as the text it
// holds, not as a list. A write refused (also on a file that may not be
// written) stays pending: reads return it, and the next write or Sync tries
// it again.
//
// Writes lock the file's folder against other copies of the program. While
// another process holds that lock, a write tries it again wait.tries times,
// each after wait.pause(), then is refused with Busy() true and the change
// pending; once a write has waited so in vain, later writes of this store try
// the lock once without waiting, so that one stuck process costs a window at
// most one wait.
struct LockWait {
  int tries = 150;              // 150 pauses of 20 ms: 3 s
  std::function<void()> pause;  // empty: sleeps 20 ms
};
std::unique_ptr<Store> OpenIniStore(const std::string& path, LockWait wait = {});

}  // namespace vellorin::settings
