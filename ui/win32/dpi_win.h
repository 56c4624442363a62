// Per-monitor DPI on every Windows the program runs on: the functions of
// Windows 10 where it has them, the system DPI before.
#pragma once

#include <windows.h>

namespace vellorin::ui {

// The DPI of the monitor the window is on (96 = 100 %).
UINT DpiOfWindow(HWND window);

// The system's message font (SPI_GETNONCLIENTMETRICS) at dpi.
LOGFONTW MessageFontAt(UINT dpi);

// The outer size of a window of style and ex_style whose client area is
// client, at dpi.
SIZE WindowSizeFor(SIZE client, DWORD style, DWORD ex_style, UINT dpi);

// A system metric (SM_CXVSCROLL, ...) at dpi.
int MetricAt(int index, UINT dpi);

}  // namespace vellorin::ui
