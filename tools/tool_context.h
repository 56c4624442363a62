// What the tools give the windows to run on: the real files and clock, the
// settings in memory (nothing of the user's is read or changed), and a
// context-menu entry that does nothing and always succeeds.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "settings/memory_store.h"
#include "ui/program_context.h"

namespace vellorin::tools {

inline ui::ProgramContext ToolContext(settings::MemoryStore& store) {
  ui::ProgramContext context;
  context.store = &store;
  context.fs = &platform::RealFileSystem();
  context.clock = &platform::SystemClock();
  context.menu = {[](const std::string&) { return true; }, [] { return true; }, [] { return true; },
                  [] { return std::string(); }};
  return context;
}

}  // namespace vellorin::tools
