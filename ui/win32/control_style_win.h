// How a control of a window's design is made as a Win32 control: its window
// class, its styles and its dialog item id.
#pragma once

#include <windows.h>

#include "ui/window_design.h"

namespace vellorin::ui {

// The dialog item id of the design's control number 0; the others follow.
// Clear of IDOK and IDCANCEL, which the dialog manager sends for Enter and
// Esc.
constexpr int kFirstControlId = 100;

// The window class: an edit, combo box, button or static control.
const wchar_t* ClassOf(ControlKind kind);

// The window styles, the tab stop and the group start included.
DWORD StyleOf(const ControlDesign& control);

// The extended styles: the sunken edge of the edit fields.
DWORD ExStyleOf(ControlKind kind);

// An edit control of one of its kinds (single, read-only, multi-line).
bool IsEditKind(ControlKind kind);

}  // namespace vellorin::ui
