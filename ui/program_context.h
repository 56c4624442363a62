// What both windows work with for the whole program: the settings store, the
// file services, the context-menu entry and the run's thread. Plain C++.
#pragma once

#include <functional>
#include <string>

#include "platform/thread_start.h"

namespace vellorin::platform {
class Clock;
class FileSystem;
}  // namespace vellorin::platform
namespace vellorin::settings {
class Store;
}

namespace vellorin::ui {

class WindowView;

// The folder context-menu entry's operations; tests pass their own.
struct MenuEntry {
  std::function<bool(const std::string& caption)> create;
  std::function<bool()> remove;
  std::function<bool()> update_command;
  std::function<std::string()> caption;
};

// The current user's entry, for the running program. One source per
// platform: the registry's keys on Windows (menu_entry_win.cpp, through
// shell/registry_win.h); on Linux the caption in the settings store and the
// file managers' menu files (menu_entry_posix.h).
MenuEntry UserMenuEntry();

struct ProgramContext {
  settings::Store* store = nullptr;
  platform::FileSystem* fs = nullptr;
  platform::Clock* clock = nullptr;
  MenuEntry menu;
  platform::ThreadStart start_thread = platform::StartSystemThread;  // the run's own thread
  bool store_refusal_told = false;
};

// The running program's context: the current user's settings store, the
// system's file services and clock, and UserMenuEntry().
ProgramContext UserProgramContext();

// Tells the user over owner, once per program, that the settings store
// refused a write of what ("список масок": the object in the accusative),
// and why: another process holding the store (Store::Busy) or a store that
// cannot be written. Does nothing when ok.
void NoteStoreResult(ProgramContext& context, WindowView& owner, bool ok, const char* what);

}  // namespace vellorin::ui
