// What both windows work with: the settings store, the file services and
// the window services, shared for the whole program.
#pragma once

#include "ui/window_services.h"

class QWidget;

namespace vellorin::platform {
class FileSystem;
}
namespace vellorin::settings {
class Store;
}

namespace vellorin::ui {

struct WindowContext {
  settings::Store* store = nullptr;
  platform::FileSystem* fs = nullptr;
  WindowServices services;
  unsigned read_ahead_threads = 0;  // for the index run
  bool store_refusal_told = false;
};

// Tells the user, once per program, that the settings store refused a write
// (ok == false); does nothing when ok.
void NoteStoreResult(WindowContext& context, QWidget* owner, bool ok);

}  // namespace vellorin::ui
