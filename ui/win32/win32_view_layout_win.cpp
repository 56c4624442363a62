// Measuring, placing and scrolling a window's controls, at the window's DPI.
#include "ui/win32/win32_view_win.h"

#include <algorithm>

#include "platform/wide_text_win.h"
#include "ui/win32/dpi_win.h"
#include "ui/win32/handles_win.h"

namespace vellorin::ui {

namespace {

// The drop-down list shows this many items before it scrolls.
constexpr int kComboListItems = 8;

using platform::Widen;

int Scaled(int pixels_at_96, UINT dpi) { return MulDiv(pixels_at_96, static_cast<int>(dpi), 96); }

MONITORINFO MonitorInfo() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  return info;
}

}  // namespace

SIZE Win32View::TextExtent(HFONT font, const std::wstring& text) const {
  WindowDc dc(Window());
  dc.Select(font);
  SIZE size{0, 0};
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  if (!text.empty())
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  size.cy = std::max<LONG>(size.cy, metrics.tmHeight);
  return size;
}

bool Win32View::TextFits(ControlId control, const PixelRect& r) {
  const ControlDesign& c = design_.controls[control];
  const std::wstring caption = Widen(c.caption);
  const SIZE text = TextExtent(FontOf(control), caption);
  const int edge_x = MetricAt(SM_CXEDGE, dpi_), edge_y = MetricAt(SM_CYEDGE, dpi_);
  const auto px = [&](int pixels) { return Scaled(pixels, dpi_); };
  switch (c.kind) {
    case ControlKind::kPicture:
    case ControlKind::kSeparator:
      return true;
    case ControlKind::kLabel:
    case ControlKind::kLink:
      if (caption.empty()) return true;
      if (c.wrap) {
        WindowDc dc(Window());
        dc.Select(FontOf(control));
        RECT bounds{0, 0, r.width, 0};
        DrawTextW(dc.get(), caption.c_str(), static_cast<int>(caption.size()), &bounds,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        return bounds.right - bounds.left <= r.width && bounds.bottom - bounds.top <= r.height;
      }
      return text.cx <= r.width && text.cy <= r.height;
    case ControlKind::kEdit:
    case ControlKind::kReadOnlyEdit:
      return (caption.empty() || text.cx + 2 * edge_x + px(4) <= r.width) &&
             text.cy + 2 * edge_y + px(1) <= r.height;
    case ControlKind::kMultiLineEdit:
      return 2 * text.cy + 2 * edge_y + MetricAt(SM_CYHSCROLL, dpi_) <= r.height;
    case ControlKind::kComboBox: {
      LONG widest = 0;
      for (const std::string& item : c.items)
        widest = std::max(widest, TextExtent(font_.get(), Widen(item)).cx);
      return widest + MetricAt(SM_CXVSCROLL, dpi_) + 2 * edge_x + px(4) <= r.width &&
             text.cy + 2 * edge_y + px(2) <= r.height;
    }
    case ControlKind::kButton:
      return text.cx + 2 * (edge_x + px(3)) <= r.width && text.cy + 2 * edge_y + px(2) <= r.height;
    case ControlKind::kOptionButton:
    case ControlKind::kCheckBox: {
      const int box = MetricAt(SM_CXMENUCHECK, dpi_);
      return box + px(5) + text.cx <= r.width && std::max<int>(text.cy, box) <= r.height;
    }
    case ControlKind::kGroupBox:
      return text.cx + px(16) <= r.width && text.cy <= r.height;
  }
  return true;
}

PixelSize Win32View::MeasureText(ControlId control, const std::string& text) {
  const SIZE size = TextExtent(FontOf(control), Widen(text));
  return {size.cx, size.cy};
}

PixelSize Win32View::AvailableClientArea() {
  MONITORINFO monitor = MonitorInfo();
  GetMonitorInfoW(MonitorFromWindow(owner_ ? owner_->Window() : Window(), MONITOR_DEFAULTTOPRIMARY),
                  &monitor);
  const RECT& work = monitor.rcWork;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(Window(), GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLongPtrW(Window(), GWL_EXSTYLE));
  const SIZE frame = WindowSizeFor({0, 0}, style & ~(WS_HSCROLL | WS_VSCROLL), ex_style, dpi_);
  // Room for the scroll bars that a window too large for its screen needs.
  return {work.right - work.left - frame.cx - MetricAt(SM_CXVSCROLL, dpi_),
          work.bottom - work.top - frame.cy - MetricAt(SM_CYHSCROLL, dpi_)};
}

PixelRect Win32View::Absolute(ControlId control, const PixelRect& r) const {
  PixelRect out = r;
  for (int parent = design_.controls[control].parent; parent != kNoParent;
       parent = design_.controls[parent].parent) {
    out.left += placement_.controls[parent].left;
    out.top += placement_.controls[parent].top;
  }
  out.left -= scroll_.x;
  out.top -= scroll_.y;
  return out;
}

void Win32View::Place(const WindowPlacement& placement) {
  placement_ = placement;
  const bool scroll_x = placement.viewport.width < placement.client.width;
  const bool scroll_y = placement.viewport.height < placement.client.height;
  scroll_ = {0, 0};
  for (std::size_t i = 0; i < controls_.size(); ++i)
    SetGeometry(static_cast<ControlId>(i), placement.controls[i]);
  LONG_PTR style = GetWindowLongPtrW(Window(), GWL_STYLE) & ~(WS_HSCROLL | WS_VSCROLL);
  if (scroll_x) style |= WS_HSCROLL;
  if (scroll_y) style |= WS_VSCROLL;
  SetWindowLongPtrW(Window(), GWL_STYLE, style);
  SIZE client{placement.viewport.width, placement.viewport.height};
  if (scroll_y) client.cx += MetricAt(SM_CXVSCROLL, dpi_);
  if (scroll_x) client.cy += MetricAt(SM_CYHSCROLL, dpi_);
  const SIZE outer =
      WindowSizeFor(client, static_cast<DWORD>(style & ~(WS_HSCROLL | WS_VSCROLL)),
                    static_cast<DWORD>(GetWindowLongPtrW(Window(), GWL_EXSTYLE)), dpi_);
  SetWindowPos(Window(), nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  UpdateScrollBars();
  LoadPictures();
}

void Win32View::LoadPictures() {
  // Pictures are drawn from icons made at their placed size.
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ControlDesign& c = design_.controls[i];
    if (c.kind != ControlKind::kPicture || !c.icon) continue;
    // The resource script names them PICTURE_ and the design's name.
    std::wstring name = L"PICTURE_" + Widen(c.icon);
    for (wchar_t& ch : name) ch = static_cast<wchar_t>(towupper(ch));
    const PixelRect& r = placement_.controls[i];
    icons_[i].reset(static_cast<HICON>(
        LoadImageW(instance, name.c_str(), IMAGE_ICON, r.width, r.height, LR_DEFAULTCOLOR)));
  }
}

void Win32View::SetGeometry(ControlId control, const PixelRect& r) {
  if (static_cast<std::size_t>(control) < placement_.controls.size())
    placement_.controls[control] = r;
  const ControlDesign& c = design_.controls[control];
  PixelRect a = Absolute(control, r);
  HWND hwnd = controls_[control];
  switch (c.kind) {
    case ControlKind::kSeparator: {
      // The etched line along the middle of the design's strip.
      const int line = 2 * MetricAt(SM_CYBORDER, dpi_);
      MoveWindow(hwnd, a.left, a.top + (a.height - line) / 2, a.width, line, TRUE);
      return;
    }
    case ControlKind::kComboBox: {
      // The closed box is as high as the design; its list drops below it.
      const LRESULT item = SendMessageW(hwnd, CB_GETITEMHEIGHT, 0, 0);
      MoveWindow(hwnd, a.left, a.top, a.width,
                 a.height + kComboListItems * static_cast<int>(std::max<LRESULT>(item, 1)), TRUE);
      RECT box;
      GetWindowRect(hwnd, &box);
      const LRESULT field = SendMessageW(hwnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
      const LONG shown = box.bottom - box.top;
      if (shown != a.height && field > 0)
        SendMessageW(hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                     std::max<LPARAM>(1, field + a.height - shown));
      return;
    }
    default:
      MoveWindow(hwnd, a.left, a.top, a.width, a.height, TRUE);
  }
}

void Win32View::CentreOnOwner() {
  RECT area;
  if (owner_) {
    GetWindowRect(owner_->Window(), &area);
  } else {
    MONITORINFO monitor = MonitorInfo();
    GetMonitorInfoW(MonitorFromWindow(Window(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    area = monitor.rcWork;
  }
  RECT frame;
  GetWindowRect(Window(), &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  int left = (area.left + area.right - width) / 2, top = (area.top + area.bottom - height) / 2;
  // Over its owner, but never off the owner's screen.
  MONITORINFO monitor = MonitorInfo();
  GetMonitorInfoW(MonitorFromRect(&area, MONITOR_DEFAULTTOPRIMARY), &monitor);
  left = std::clamp<int>(left, monitor.rcWork.left,
                         std::max<int>(monitor.rcWork.left, monitor.rcWork.right - width));
  top = std::clamp<int>(top, monitor.rcWork.top,
                        std::max<int>(monitor.rcWork.top, monitor.rcWork.bottom - height));
  SetWindowPos(Window(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void Win32View::Show() {
  CentreOnOwner();
  // The activation gives the focus to this control (WM_ACTIVATE).
  HWND focus = pending_focus_ ? pending_focus_ : GetNextDlgTabItem(Window(), nullptr, FALSE);
  pending_focus_ = nullptr;
  if (focus) saved_focus_ = focus;
  ShowWindow(Window(), SW_SHOW);
  SetForegroundWindow(Window());
  if (focus) ::SetFocus(focus);
}

void Win32View::OnDpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  ApplyFonts();
  LayOut(design_, *this);
  SetWindowPos(Window(), nullptr, suggested.left, suggested.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32View::UpdateScrollBars() {
  const int bars[] = {SB_HORZ, SB_VERT};
  for (int bar : bars) {
    const bool horizontal = bar == SB_HORZ;
    const int whole = horizontal ? placement_.client.width : placement_.client.height;
    const int shown = horizontal ? placement_.viewport.width : placement_.viewport.height;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = whole > shown ? whole - 1 : 0;
    info.nPage = whole > shown ? static_cast<UINT>(shown) : 0;
    info.nPos = horizontal ? scroll_.x : scroll_.y;
    SetScrollInfo(Window(), bar, &info, TRUE);
  }
}

void Win32View::ScrollTo(POINT target) {
  const POINT limit{std::max(0, placement_.client.width - placement_.viewport.width),
                    std::max(0, placement_.client.height - placement_.viewport.height)};
  target.x = std::clamp<LONG>(target.x, 0, limit.x);
  target.y = std::clamp<LONG>(target.y, 0, limit.y);
  if (target.x == scroll_.x && target.y == scroll_.y) return;
  ScrollWindowEx(Window(), scroll_.x - target.x, scroll_.y - target.y, nullptr, nullptr, nullptr,
                 nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  scroll_ = target;
  UpdateScrollBars();
}

void Win32View::Scroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(Window(), bar, &info);
  const int line = Scaled(16, dpi_);
  int pos = info.nPos;
  switch (request) {
    case SB_LINEUP:
      pos -= line;
      break;
    case SB_LINEDOWN:
      pos += line;
      break;
    case SB_PAGEUP:
      pos -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      pos += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      pos = info.nTrackPos;
      break;
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      pos = info.nMax;
      break;
    default:
      return;
  }
  ScrollTo(bar == SB_HORZ ? POINT{pos, scroll_.y} : POINT{scroll_.x, pos});
}

void Win32View::ScrollIntoView(HWND control) {
  if (placement_.viewport == placement_.client || !IsChild(Window(), control)) return;
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&r), 2);
  POINT target = scroll_;
  if (r.left < 0) target.x += r.left;
  if (r.right > placement_.viewport.width) target.x += r.right - placement_.viewport.width;
  if (r.top < 0) target.y += r.top;
  if (r.bottom > placement_.viewport.height) target.y += r.bottom - placement_.viewport.height;
  ScrollTo(target);
}

}  // namespace vellorin::ui
