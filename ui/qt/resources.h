// The pictures compiled into the program.
#pragma once

#include <QIcon>

namespace vellorin::ui {

// Makes the compiled-in pictures (":/vellorin/icons/...") available; safe to
// call any number of times.
void InitResources();

// The program's icon, for every window.
QIcon ProgramIcon();

}  // namespace vellorin::ui
