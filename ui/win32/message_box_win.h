// The window logic's questions and notices as system message boxes.
#pragma once

#include <windows.h>

#include "ui/window_view.h"

namespace vellorin::ui {

// Shows message in a message box owned by owner (none: a box of its own,
// brought to the front) and waits for the answer.
Answer ShowMessageBox(HWND owner, const Message& message);

}  // namespace vellorin::ui
