// Windows 10's DPI functions are looked up at run time, so the program still
// starts on older systems, where the system DPI holds for every monitor.
#include "ui/win32/dpi_win.h"

#include <cmath>

#include "ui/win32/handles_win.h"

namespace vellorin::ui {

namespace {

// Gives nullptr where user32 lacks the function. The module handle is borrowed, as
// GetModuleHandleW adds no reference. Callers keep the result in a static, so each name is looked
// up once.
template <class F>
F UserFunction(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

UINT SystemDpi() {
  const WindowDc screen(nullptr);
  const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

UINT DpiOfWindow(HWND window) {
  using Fn = UINT(WINAPI*)(HWND);
  static const Fn get_dpi = UserFunction<Fn>("GetDpiForWindow");
  if (get_dpi && window) {
    // Zero means that the window was not valid; the system DPI then stands in.
    if (const UINT dpi = get_dpi(window)) return dpi;
  }
  return SystemDpi();
}

LOGFONTW MessageFontAt(UINT dpi) {
  using Fn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const Fn for_dpi = UserFunction<Fn>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (for_dpi && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
    return metrics.lfMessageFont;
  // The system's metrics are for the system DPI.
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW font = metrics.lfMessageFont;
  // MulDiv keeps the sign of the height: -12 at a system DPI of 96 becomes -18 at 144.
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  return font;
}

SIZE WindowSizeFor(SIZE client, DWORD style, DWORD ex_style, UINT dpi) {
  using Fn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const Fn for_dpi = UserFunction<Fn>("AdjustWindowRectExForDpi");
  // The client area starts at the origin and the adjustment pushes its edges outwards, left and
  // top below zero, so the size is the difference of the edges. Scroll bars are not included; a
  // caller adds them.
  RECT r{0, 0, client.cx, client.cy};
  if (!for_dpi || !for_dpi(&r, style, FALSE, ex_style, dpi))
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
  return {r.right - r.left, r.bottom - r.top};
}

int MetricAt(int index, UINT dpi) {
  using Fn = int(WINAPI*)(int, UINT);
  static const Fn for_dpi = UserFunction<Fn>("GetSystemMetricsForDpi");
  if (for_dpi) return for_dpi(index, dpi);
  // A metric of 17 at a system DPI of 96 becomes 34 at 192.
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

}  // namespace vellorin::ui
