// Each window is a dialog made from an empty in-memory template, so that the
// dialog manager keeps its default button, its focus across activations and
// its keyboard interface; the controls are made from the design and laid out
// by the window logic through Place().
#include "ui/win32/win32_view_win.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/wide_text_win.h"
#include "ui/win32/dpi_win.h"

namespace vellorin::ui {

namespace {

// Private messages start at WM_APP because dialogs use numbers from WM_USER for their own, such as
// DM_GETDEFID.
constexpr UINT kTaskMessage = WM_APP + 1;
constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL
constexpr wchar_t kViewProperty[] = L"Vellorin.View";
constexpr wchar_t kNameProperty[] = L"Vellorin.ObjectName";
// The drop-down list shows this many items before it scrolls.
constexpr int kComboListItems = 8;

using platform::Narrow;
using platform::Widen;

// Converts a length given for 96 DPI, rounding to the nearest pixel: 16 becomes 24 at 144 DPI.
int Scaled(int pixels_at_96, UINT dpi) { return MulDiv(pixels_at_96, static_cast<int>(dpi), 96); }

// The buffer has one character more than the reported length, for the terminating null. The
// reported length may exceed the real one, so the text is cut to the number of characters copied,
// which also drops the null.
std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The controls of the main window's dialog template: none, they are made
// afterwards. A DLGTEMPLATE followed by empty menu, class and title.
struct EmptyTemplate {
  DLGTEMPLATE header;
  WORD menu = 0;
  WORD window_class = 0;
  WORD title = 0;
};

// Does nothing on a Windows whose user32 lacks the function, so callers need no version check.
void CallIfPresent(const char* name, HWND hwnd, int mask, int values) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  using Fn = BOOL(WINAPI*)(HWND, int, int);
  if (const auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name))))
    fn(hwnd, mask, values);
}

// Pictures, labels, separators and links are all static controls; StyleOf() and the message
// handling make the difference between them.
const wchar_t* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kEdit:
    case ControlKind::kReadOnlyEdit:
    case ControlKind::kMultiLineEdit:
      return WC_EDITW;
    case ControlKind::kComboBox:
      return WC_COMBOBOXW;
    case ControlKind::kButton:
    case ControlKind::kOptionButton:
    case ControlKind::kCheckBox:
    case ControlKind::kGroupBox:
      return WC_BUTTONW;
    case ControlKind::kPicture:
    case ControlKind::kLabel:
    case ControlKind::kSeparator:
    case ControlKind::kLink:
      break;
  }
  return WC_STATICW;
}

DWORD StyleOf(const ControlDesign& c) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (c.visible) style |= WS_VISIBLE;
  if (!c.enabled) style |= WS_DISABLED;
  if (c.tab_index != kNoTabStop) style |= WS_TABSTOP;
  // Every control but an option button after its group's first starts a
  // group, so the arrow keys move only within the option buttons.
  if (c.kind != ControlKind::kOptionButton || c.group_start) style |= WS_GROUP;
  switch (c.kind) {
    case ControlKind::kPicture:
      // Owner drawing makes the control send WM_DRAWITEM, where Handle() paints the icon that
      // Place() loaded.
      return style | SS_OWNERDRAW;
    case ControlKind::kLabel:
      // SS_NOPREFIX shows "&" as itself. A label that does not wrap stays on one line and is cut
      // off at its edge, which matches the way TextFits() measures it.
      return style | SS_NOPREFIX | (c.centred ? SS_CENTER : c.wrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
    case ControlKind::kLink:
      // Without SS_NOTIFY a static control reports no clicks, and OnCommand() would never see
      // STN_CLICKED for a link.
      return style | SS_NOPREFIX | SS_NOTIFY | (c.centred ? SS_CENTER : SS_LEFTNOWORDWRAP);
    case ControlKind::kSeparator:
      return style | SS_ETCHEDHORZ;
    case ControlKind::kEdit:
      return style | ES_AUTOHSCROLL;
    case ControlKind::kReadOnlyEdit:
      return style | ES_AUTOHSCROLL | ES_READONLY;
    case ControlKind::kMultiLineEdit:
      // ES_WANTRETURN lets Enter start a new line here instead of pressing the dialog's default
      // button.
      return style | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN | WS_HSCROLL |
             WS_VSCROLL;
    case ControlKind::kComboBox:
      return style | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
    case ControlKind::kButton:
      return style | (c.role == ControlRole::kDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    case ControlKind::kOptionButton:
      return style | BS_AUTORADIOBUTTON;
    case ControlKind::kCheckBox:
      // Three states, so a stored grayed state can show; clicks toggle only
      // between checked and unchecked (OnCommand).
      return style | BS_3STATE;
    case ControlKind::kGroupBox:
      return style | BS_GROUPBOX;
  }
  return style;
}

bool IsEditKind(ControlKind kind) {
  return kind == ControlKind::kEdit || kind == ControlKind::kReadOnlyEdit ||
         kind == ControlKind::kMultiLineEdit;
}

void EnsureCommonControls() {
  static const bool done = [] {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&init) != FALSE;
  }();
  (void)done;
}

// GetMonitorInfoW fails unless cbSize is filled in beforehand.
MONITORINFO MonitorInfo() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  return info;
}

// A control the user can see and use: shown and enabled itself, whether or
// not its window is shown yet.
bool Usable(HWND control) {
  // The control's own style bit is tested because IsWindowVisible() also asks the parents and
  // would say no while the window is hidden.
  return (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0 && IsWindowEnabled(control);
}

// Null for a window that is not a view's, such as a message box. A property can be read from any
// window, whereas DWLP_USER has a meaning for dialogs alone, and this is asked of whatever root
// window a message belongs to.
Win32View* ViewOf(HWND hwnd) { return static_cast<Win32View*>(GetPropW(hwnd, kViewProperty)); }

}  // namespace

// The steps build on each other: the window gives the DPI, the DPI gives the icon and font sizes,
// and the controls must exist before ApplyFonts() can send them their font. The window is created
// hidden and without a size; Place() sizes it and Show() positions it. If it cannot be created,
// the view is left without controls.
Win32View::Win32View(const WindowDesign& design, WindowEvents& events, Win32View* owner)
    : design_(design), events_(events), owner_(owner) {
  EnsureCommonControls();
  EmptyTemplate dialog{};
  // No WS_CLIPCHILDREN: the frames are transparent and the window paints
  // their inside.
  dialog.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_3DLOOK;
  dialog.header.dwExtendedStyle = WS_EX_CONTROLPARENT;
  // An unowned popup is not sure of a taskbar button; this style asks for one for the main window.
  if (design.kind == WindowKind::kMain) dialog.header.dwExtendedStyle |= WS_EX_APPWINDOW;
  HWND owner_window = owner ? owner->window_ : nullptr;
  // The last argument comes back in WM_INITDIALOG, during this call, and WindowProc() stores it
  // there. That is how messages find their view.
  window_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &dialog.header, owner_window,
                                       reinterpret_cast<DLGPROC>(&Win32View::WindowProc),
                                       reinterpret_cast<LPARAM>(this));
  if (!window_) return;
  // The view redoes its layout itself when the DPI changes (OnDpiChanged).
  CallIfPresent("SetDialogDpiChangeBehavior", window_, 3, 3);  // DDC_DISABLE_ALL
  dpi_ = DpiOfWindow(window_);
  SetWindowTextW(window_, Widen(design.caption).c_str());
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  SendMessageW(window_, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                   MetricAt(SM_CXICON, dpi_),
                                                   MetricAt(SM_CYICON, dpi_), 0)));
  SendMessageW(window_, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                   MetricAt(SM_CXSMICON, dpi_),
                                                   MetricAt(SM_CYSMICON, dpi_), 0)));
  CreateControls();
  ApplyFonts();
}

// Undoes the window before the things it uses: the controls must be gone before their fonts and
// icons are deleted. A window destroyed while modal enables its owner first, so that the owner can
// be activated in its place.
Win32View::~Win32View() {
  if (window_) {
    RemovePropW(window_, kViewProperty);
    // From here on WindowProc() finds no view, so the messages that DestroyWindow() sends do not
    // reach an object that is being destroyed.
    SetWindowLongPtrW(window_, DWLP_USER, 0);
    if (modal_ && owner_) EnableWindow(owner_->window_, TRUE);
    DestroyWindow(window_);
  }
  for (HICON icon : icons_) {
    if (icon) DestroyIcon(icon);
  }
  if (font_) DeleteObject(font_);
  if (link_font_) DeleteObject(link_font_);
}

// Controls are created in tab order but stored by their ControlId, so controls_, icons_ and
// design_.controls share one index. They have no size until Place() gives them one.
void Win32View::CreateControls() {
  const std::size_t n = design_.controls.size();
  controls_.assign(n, nullptr);
  icons_.assign(n, nullptr);
  // Creation order is the tab order (the dialog manager follows it): the tab
  // stops by their index, then the rest, the frames last so that the
  // controls inside them paint over them.
  std::vector<ControlId> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Pairs compare by their first number, then by their second. A tab stop with index 0 gives (0,
  // 0), a label with id 3 gives (1, 3) and a frame with id 1 gives (2, 1), so they are created in
  // that order although the frame has the lower id.
  const auto rank = [&](ControlId id) {
    const ControlDesign& c = design_.controls[id];
    if (c.tab_index != kNoTabStop) return std::pair(0, c.tab_index);
    return std::pair(c.kind == ControlKind::kGroupBox ? 2 : 1, id);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](ControlId a, ControlId b) { return rank(a) < rank(b); });
  for (ControlId id : order) {
    const ControlDesign& c = design_.controls[id];
    DWORD ex_style = WS_EX_NOPARENTNOTIFY;
    if (IsEditKind(c.kind)) ex_style |= WS_EX_CLIENTEDGE;
    // The control's number is its id plus 100, so control 4 becomes 104; OnCommand() and
    // WM_DRAWITEM subtract the same 100 to get back to the design.
    HWND control = CreateWindowExW(
        ex_style, ClassOf(c.kind), Widen(c.caption).c_str(), StyleOf(c), 0, 0, 0, 0, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + id)),
        GetModuleHandleW(nullptr), nullptr);
    controls_[id] = control;
    // The property holds the pointer and not a copy of the name, so the string must live as long
    // as the control.
    SetPropW(control, kNameProperty, const_cast<char*>(c.object_name));
    if (c.max_length > 0) SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(c.max_length), 0);
    if (c.kind == ControlKind::kComboBox) {
      for (const std::string& item : c.items)
        SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
    }
    if (c.checked) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
  }
  // Comes after the loop because it reads the check state of whole groups.
  UpdateRadioTabStops();
}

// Makes the two fonts for dpi_, which must be set by then, and hands them to the window and its
// controls. WM_SETFONT does not pass on ownership, so the view deletes the fonts, here when they
// are replaced and in the destructor at the end.
void Win32View::ApplyFonts() {
  if (font_) DeleteObject(font_);
  if (link_font_) DeleteObject(link_font_);
  LOGFONTW font = MessageFontAt(dpi_);
  font_ = CreateFontIndirectW(&font);
  font.lfUnderline = TRUE;
  link_font_ = CreateFontIndirectW(&font);
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  for (std::size_t i = 0; i < controls_.size(); ++i)
    SendMessageW(controls_[i], WM_SETFONT,
                 reinterpret_cast<WPARAM>(FontOf(static_cast<ControlId>(i))), TRUE);
}

HFONT Win32View::FontOf(ControlId control) const {
  return design_.controls[control].kind == ControlKind::kLink ? link_font_ : font_;
}

// Measures one line without treating "&" as a shortcut mark. The old font is selected back before
// the device context is released, since a font still selected there could not be deleted properly
// later.
SIZE Win32View::TextExtent(HFONT font, const std::wstring& text) const {
  const HDC dc = GetDC(window_);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{0, 0};
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  if (!text.empty()) GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  // An empty text still gets the height of a line, so TextFits() can check the height of a field
  // without a caption.
  size.cy = std::max<LONG>(size.cy, metrics.tmHeight);
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
  return size;
}

// Adds to the text what the control draws around it, system metrics for edges and scroll bars and
// fixed paddings scaled from 96 DPI, and compares the sum with r. It measures the design's caption
// and items, not what the control holds at the moment.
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
        const HDC dc = GetDC(window_);
        const HGDIOBJ old = SelectObject(dc, FontOf(control));
        RECT bounds{0, 0, r.width, 0};
        // DT_CALCRECT draws nothing; it keeps the given width and moves the bottom edge down to
        // hold the wrapped lines. A single word wider than r.width pushes the right edge out, so
        // both directions are compared.
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &bounds,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(window_, dc);
        return bounds.right - bounds.left <= r.width && bounds.bottom - bounds.top <= r.height;
      }
      return text.cx <= r.width && text.cy <= r.height;
    case ControlKind::kEdit:
    case ControlKind::kReadOnlyEdit:
      // A field without a caption has no text to hold across, so its height alone decides.
      return (caption.empty() || text.cx + 2 * edge_x + px(4) <= r.width) &&
             text.cy + 2 * edge_y + px(1) <= r.height;
    case ControlKind::kMultiLineEdit:
      // Asks for two full lines above the horizontal scroll bar. The width is not checked, as
      // longer lines scroll.
      return 2 * text.cy + 2 * edge_y + MetricAt(SM_CYHSCROLL, dpi_) <= r.height;
    case ControlKind::kComboBox: {
      LONG widest = 0;
      for (const std::string& item : c.items)
        widest = std::max(widest, TextExtent(font_, Widen(item)).cx);
      // The drop-down arrow is taken to be as wide as a vertical scroll bar. With a widest item of
      // 80, a bar of 17 and edges of 2 at 96 DPI, the box needs 80 + 17 + 4 + 4 = 105 pixels.
      return widest + MetricAt(SM_CXVSCROLL, dpi_) + 2 * edge_x + px(4) <= r.width &&
             text.cy + 2 * edge_y + px(2) <= r.height;
    }
    case ControlKind::kButton:
      // At 96 DPI with edges of 2, a text of 50 x 13 needs a button of 50 + 2 * (2 + 3) = 60 by 13
      // + 4 + 2 = 19 pixels.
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

// The largest client area whose window still fits the work area of its screen. The owner's screen
// counts where there is an owner, because Show() centres the window over it. A work area of 1920 x
// 1040, a frame of 6 x 29 and bars of 17 leave 1897 x 994.
PixelSize Win32View::AvailableClientArea() {
  MONITORINFO monitor = MonitorInfo();
  GetMonitorInfoW(MonitorFromWindow(owner_ ? owner_->window_ : window_, MONITOR_DEFAULTTOPRIMARY),
                  &monitor);
  const RECT& work = monitor.rcWork;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
  // With an empty client area the outer size is the frame alone.
  const SIZE frame = WindowSizeFor({0, 0}, style & ~(WS_HSCROLL | WS_VSCROLL), ex_style, dpi_);
  // Room for the scroll bars that a window too large for its screen needs.
  return {work.right - work.left - frame.cx - MetricAt(SM_CXVSCROLL, dpi_),
          work.bottom - work.top - frame.cy - MetricAt(SM_CYHSCROLL, dpi_)};
}

// Turns a position relative to the design's parent into one in the window, because the controls
// are all direct children of the window, even those inside a frame. A control at (10, 20) in a
// frame at (5, 30), with the window scrolled down by 15, lands at (15, 35). The parents' entries
// in placement_ must be up to date.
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

// Takes over a finished layout. placement_ is stored and the scroll position reset before any
// control moves, because Absolute() reads both. The scroll bar styles are set before
// SetWindowPos(), whose SWP_FRAMECHANGED makes Windows work out the frame again with them.
void Win32View::Place(const WindowPlacement& placement) {
  placement_ = placement;
  const bool scroll_x = placement.viewport.width < placement.client.width;
  const bool scroll_y = placement.viewport.height < placement.client.height;
  scroll_ = {0, 0};
  for (std::size_t i = 0; i < controls_.size(); ++i)
    SetGeometry(static_cast<ControlId>(i), placement.controls[i]);
  LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE) & ~(WS_HSCROLL | WS_VSCROLL);
  if (scroll_x) style |= WS_HSCROLL;
  if (scroll_y) style |= WS_VSCROLL;
  SetWindowLongPtrW(window_, GWL_STYLE, style);
  SIZE client{placement.viewport.width, placement.viewport.height};
  // The bars take their room from the client area and WindowSizeFor() does not count them. A
  // vertical bar costs width: a viewport of 600 x 400 with a bar of 17 asks for a client area of
  // 617 x 400.
  if (scroll_y) client.cx += MetricAt(SM_CXVSCROLL, dpi_);
  if (scroll_x) client.cy += MetricAt(SM_CYHSCROLL, dpi_);
  const SIZE outer =
      WindowSizeFor(client, static_cast<DWORD>(style & ~(WS_HSCROLL | WS_VSCROLL)),
                    static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)), dpi_);
  SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  UpdateScrollBars();
  // Pictures are drawn from icons made at their placed size.
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ControlDesign& c = design_.controls[i];
    if (c.kind != ControlKind::kPicture || !c.icon) continue;
    if (icons_[i]) DestroyIcon(icons_[i]);
    // The resource script names them PICTURE_ and the design's name.
    std::wstring name = L"PICTURE_" + Widen(c.icon);
    for (wchar_t& ch : name) ch = static_cast<wchar_t>(towupper(ch));
    const PixelRect& r = placement.controls[i];
    // If the resource cannot be loaded the entry stays null, and WM_DRAWITEM then paints nothing
    // for this control.
    icons_[i] = static_cast<HICON>(
        LoadImageW(instance, name.c_str(), IMAGE_ICON, r.width, r.height, LR_DEFAULTCOLOR));
  }
}

// r is relative to the design's parent. It is recorded first, so that controls placed later inside
// this one are offset from its new position. Moving a frame does not move the controls in it; they
// need a SetGeometry() of their own.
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
      // With a border of 1 the line is 2 high, so in a strip 10 high at top 40 it starts at 44.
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
      // Windows derives the closed height from the field's item height, so the field is corrected
      // by the difference. If 24 is wanted, 21 is shown and the field is 15, it becomes 15 + 24 -
      // 21 = 18. A field of zero or less means the height could not be read and is left alone.
      if (shown != a.height && field > 0)
        SendMessageW(hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                     std::max<LPARAM>(1, field + a.height - shown));
      return;
    }
    default:
      MoveWindow(hwnd, a.left, a.top, a.width, a.height, TRUE);
  }
}

void Win32View::SetTitle(const std::string& text) { SetWindowTextW(window_, Widen(text).c_str()); }

void Win32View::SetText(ControlId control, const std::string& text) {
  // Setting a text can raise the same notification as typing. While this flag is set OnCommand()
  // does not take a combo box's change for the user's. The marks cleared below make TextEdited()
  // false until the user types.
  setting_text_ = true;
  SetWindowTextW(controls_[control], Widen(text).c_str());
  setting_text_ = false;
  if (IsEditKind(design_.controls[control].kind))
    SendMessageW(controls_[control], EM_SETMODIFY, FALSE, 0);
  if (design_.controls[control].kind == ControlKind::kComboBox) combo_edited_ = false;
}

std::string Win32View::Text(ControlId control) const {
  return Narrow(WindowText(controls_[control]));
}

// Edit controls keep a modified mark of their own; for a combo box the view keeps combo_edited_ in
// its place.
bool Win32View::TextEdited(ControlId control) const {
  const ControlKind kind = design_.controls[control].kind;
  if (IsEditKind(kind)) return SendMessageW(controls_[control], EM_GETMODIFY, 0, 0) != 0;
  return kind == ControlKind::kComboBox && combo_edited_;
}

void Win32View::MoveFocusOffHidden(ControlId control) {
  // A hidden or disabled control keeps no focus: the keys would go nowhere.
  HWND focus = GetFocus();
  // A combo box's focus sits in the edit field inside it, which is why children are tested too.
  if (focus == controls_[control] || IsChild(controls_[control], focus)) ::SetFocus(window_);
}

void Win32View::SetEnabled(ControlId control, bool enabled) {
  // Done while the control is still enabled and holds the focus; once it is disabled the keyboard
  // would have nowhere to go.
  if (!enabled) MoveFocusOffHidden(control);
  EnableWindow(controls_[control], enabled);
}

void Win32View::SetVisible(ControlId control, bool visible) {
  if (!visible) MoveFocusOffHidden(control);
  // SW_SHOWNA shows the control without activating it.
  ShowWindow(controls_[control], visible ? SW_SHOWNA : SW_HIDE);
}

void Win32View::SetCheck(ControlId control, Check check) {
  const WPARAM state = check == Check::kChecked  ? BST_CHECKED
                       : check == Check::kGrayed ? BST_INDETERMINATE
                                                 : BST_UNCHECKED;
  SendMessageW(controls_[control], BM_SETCHECK, state, 0);
  // Checking one option button of a group clears the others, as a click does.
  const ControlDesign& c = design_.controls[control];
  if (c.kind == ControlKind::kOptionButton && check == Check::kChecked) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      if (static_cast<ControlId>(i) != control && SameGroup(control, static_cast<ControlId>(i)))
        SendMessageW(controls_[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  UpdateRadioTabStops();
}

Check Win32View::GetCheck(ControlId control) const {
  switch (SendMessageW(controls_[control], BM_GETCHECK, 0, 0)) {
    case BST_CHECKED:
      return Check::kChecked;
    case BST_INDETERMINATE:
      return Check::kGrayed;
    default:
      return Check::kUnchecked;
  }
}

void Win32View::SetItems(ControlId control, const std::vector<std::string>& items) {
  HWND combo = controls_[control];
  // Read before the list is emptied and put back at the end. combo_edited_ is left as it was, so a
  // text the user typed still counts as edited.
  const std::wstring text = WindowText(combo);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
  // Emptying the list empties the field too; its text is not the list's.
  setting_text_ = true;
  SetWindowTextW(combo, text.c_str());
  setting_text_ = false;
}

std::vector<std::string> Win32View::Items(ControlId control) const {
  HWND combo = controls_[control];
  std::vector<std::string> items;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // The reported length leaves out the terminating null, so one character is added for it, and
    // the resize to the copied length cuts it off again.
    std::wstring item(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1,
                      L'\0');
    item.resize(static_cast<std::size_t>(
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
    items.push_back(Narrow(item));
  }
  return items;
}

// An index of -1 clears the selection and the field. A text that comes from the list is not an
// edit, so the mark is reset.
void Win32View::SelectItem(ControlId control, int index) {
  SendMessageW(controls_[control], CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  combo_edited_ = false;
}

void Win32View::SetFocus(ControlId control) {
  if (IsWindowVisible(window_)) {
    ::SetFocus(controls_[control]);
  } else {
    // The dialog gives the focus back to this control when it is activated.
    pending_focus_ = controls_[control];
  }
}

void Win32View::SetCaret(ControlId control, int position) {
  const WPARAM at = static_cast<WPARAM>(position);
  if (design_.controls[control].kind == ControlKind::kComboBox) {
    // Equal start and end place the caret without selecting anything. The combo box takes both in
    // the 16-bit halves of one parameter, whereas an edit control takes them separately.
    SendMessageW(controls_[control], CB_SETEDITSEL, 0, MAKELPARAM(position, position));
  } else {
    SendMessageW(controls_[control], EM_SETSEL, at, static_cast<LPARAM>(at));
    SendMessageW(controls_[control], EM_SCROLLCARET, 0, 0);
  }
}

void Win32View::SetBusy(bool busy) {
  // Read by WM_SETCURSOR. Putting the pointer back where it already is makes Windows send that
  // message without waiting for the mouse to move.
  busy_ = busy;
  POINT cursor;
  GetCursorPos(&cursor);
  // Shows the new pointer at once when it is over the window.
  SetCursorPos(cursor.x, cursor.y);
}

// Centres the window over its owner, or on the work area when it has none, and moves it before
// showing it so that it does not jump. With an owner from 100 to 900 and a width of 300 the left
// edge is (100 + 900 - 300) / 2 = 350.
void Win32View::Show() {
  RECT area;
  if (owner_) {
    GetWindowRect(owner_->window_, &area);
  } else {
    MONITORINFO monitor = MonitorInfo();
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    area = monitor.rcWork;
  }
  RECT frame;
  GetWindowRect(window_, &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  int left = (area.left + area.right - width) / 2, top = (area.top + area.bottom - height) / 2;
  // Over its owner, but never off the owner's screen.
  MONITORINFO monitor = MonitorInfo();
  GetMonitorInfoW(MonitorFromRect(&area, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
  // requires. A window wider than the work area therefore starts at its left edge.
  left = std::clamp<int>(left, monitor.rcWork.left,
                         std::max<int>(monitor.rcWork.left, monitor.rcWork.right - width));
  top = std::clamp<int>(top, monitor.rcWork.top,
                        std::max<int>(monitor.rcWork.top, monitor.rcWork.bottom - height));
  SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The activation gives the focus to this control (WM_ACTIVATE).
  HWND focus = pending_focus_ ? pending_focus_ : GetNextDlgTabItem(window_, nullptr, FALSE);
  pending_focus_ = nullptr;
  if (focus) saved_focus_ = focus;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  if (focus) ::SetFocus(focus);
}

// Shows the window and runs a message loop of its own, returning once the window is hidden or the
// program is ending. The owner is disabled first, so it takes no input meanwhile, but its messages
// are still dispatched and it keeps painting and running posted tasks.
void Win32View::RunModal() {
  modal_ = true;
  if (owner_) EnableWindow(owner_->window_, FALSE);
  Show();
  MSG message;
  while (modal_ && IsWindowVisible(window_)) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // The program is ending: the outer loop must see the quit too.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (!TranslateDialogMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // After Hide() modal_ is already false and the owner enabled. This covers the other ways out of
  // the loop, such as a quit message.
  if (modal_ && owner_) EnableWindow(owner_->window_, TRUE);
  modal_ = false;
}

void Win32View::Hide() {
  // The owner is enabled before this window hides, so that it, and not
  // another program, is activated.
  if (modal_ && owner_) EnableWindow(owner_->window_, TRUE);
  // Ends the loop in RunModal(), which tests the flag once the message being handled returns.
  modal_ = false;
  ShowWindow(window_, SW_HIDE);
  if (owner_ && IsWindowVisible(owner_->window_)) SetActiveWindow(owner_->window_);
}

bool Win32View::Visible() const { return IsWindowVisible(window_) != FALSE; }

void Win32View::Quit() { PostQuitMessage(0); }

Answer Win32View::Ask(const Message& message) {
  UINT flags = message.buttons == MessageButtons::kYesNo ? MB_YESNO : MB_OK;
  switch (message.icon) {
    case MessageIcon::kNone:
      break;
    case MessageIcon::kCritical:
      flags |= MB_ICONERROR;
      break;
    case MessageIcon::kQuestion:
      flags |= MB_ICONQUESTION;
      break;
    case MessageIcon::kExclamation:
      flags |= MB_ICONEXCLAMATION;
      break;
    case MessageIcon::kInformation:
      flags |= MB_ICONINFORMATION;
      break;
  }
  // default_button counts from 0, so 1 makes the second button, No in a yes/no box, the one that
  // Enter presses.
  if (message.default_button == 1) flags |= MB_DEFBUTTON2;
  HWND owner = Visible() ? window_ : nullptr;
  // A box without an owner is brought to the front itself.
  if (!owner) flags |= MB_SETFOREGROUND | MB_TASKMODAL;
  switch (MessageBoxW(owner, Widen(message.text).c_str(), Widen(message.caption).c_str(), flags)) {
    case IDYES:
      return Answer::kYes;
    case IDNO:
      return Answer::kNo;
    // Also reached when the box could not be shown, so a failure reads as kOk, even for a yes/no
    // question.
    default:
      return Answer::kOk;
  }
}

// Needs COM initialised on the calling thread. A cancelled dialog, a failure and a choice without
// a path all give nullopt, so callers cannot tell them apart. Interfaces obtained here are
// released here, and the path is freed with CoTaskMemFree() after it is copied.
std::optional<std::string> Win32View::PickFolder(const std::string& prompt,
                                                 const std::string& start) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&dialog))))
    return std::nullopt;
  std::optional<std::string> chosen;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(Widen(prompt).c_str());
  if (!start.empty()) {
    IShellItem* folder = nullptr;
    // A start folder that cannot be found is passed over, and the dialog opens where it would by
    // default.
    if (SUCCEEDED(
            SHCreateItemFromParsingName(Widen(start).c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
      dialog->SetFolder(folder);
      folder->Release();
    }
  }
  IShellItem* result = nullptr;
  if (SUCCEEDED(dialog->Show(window_)) && SUCCEEDED(dialog->GetResult(&result))) {
    PWSTR path = nullptr;
    // Items without a file-system path (a virtual folder) give nothing.
    if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      chosen = Narrow(path);
      CoTaskMemFree(path);
    }
    result->Release();
  }
  dialog->Release();
  return chosen;
}

void Win32View::OpenAddress(const std::string& url) {
  ShellExecuteW(window_, L"open", Widen(url).c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

// Hands a task to the window's thread and returns without waiting for it; the mutex lets other
// threads call this. The task is queued before the message is posted, so the message cannot arrive
// ahead of it. Because the wake-up is a window message, tasks also run while a modal window or a
// message box has its own loop.
void Win32View::Post(std::function<void()> task) {
  {
    std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
  }
  PostMessageW(window_, kTaskMessage, 0, 0);
}

// Empties the queue in the order of posting. One message can thus run the tasks of several Post()
// calls, and the later messages find nothing left to do.
void Win32View::RunTasks() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(tasks_mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs outside the lock, so a task may call Post() itself without a deadlock; what it adds is
    // picked up by this same loop.
    task();
  }
}

// Two option buttons belong together when they have the same parent and walking back through the
// ids leads both to the same group start. If 4 and 7 start groups, 5 and 6 both lead to 4 and are
// one group, while 7 belongs to another. The design must therefore list a group's buttons one
// after another.
bool Win32View::SameGroup(ControlId a, ControlId b) const {
  const ControlDesign& ca = design_.controls[a];
  const ControlDesign& cb = design_.controls[b];
  if (ca.kind != ControlKind::kOptionButton || cb.kind != ControlKind::kOptionButton) return false;
  const auto start = [&](ControlId id) {
    while (id > 0 && !design_.controls[id].group_start) --id;
    return id;
  };
  return ca.parent == cb.parent && start(a) == start(b);
}

void Win32View::UpdateRadioTabStops() {
  // Tab goes to the group's checked option button, the arrows move within.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ControlDesign& c = design_.controls[i];
    if (c.kind != ControlKind::kOptionButton) continue;
    bool any_checked = false;
    for (std::size_t j = 0; j < controls_.size(); ++j) {
      if (SameGroup(static_cast<ControlId>(i), static_cast<ControlId>(j)) &&
          SendMessageW(controls_[j], BM_GETCHECK, 0, 0) == BST_CHECKED)
        any_checked = true;
    }
    // With no button checked the first of the group takes the stop, so Tab can still reach the
    // group. Call this after a change of checks, or Tab would go to the button that was checked
    // before.
    const bool stop = SendMessageW(controls_[i], BM_GETCHECK, 0, 0) == BST_CHECKED ||
                      (!any_checked && c.group_start);
    LONG_PTR style = GetWindowLongPtrW(controls_[i], GWL_STYLE);
    style = stop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
    SetWindowLongPtrW(controls_[i], GWL_STYLE, style);
  }
}

// The first control with the role decides: if it is hidden or disabled nothing is clicked, and no
// other is tried.
void Win32View::ClickRole(ControlRole role) {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (design_.controls[i].role != role) continue;
    if (Usable(controls_[i])) events_.OnClick(static_cast<ControlId>(i));
    return;
  }
}

// Turns a control's notification into OnClick(). IDOK and IDCANCEL, which the dialog manager can
// send for Enter and Esc, belong to no control here, since the numbers start at 100; they are
// passed to the control with the matching role.
void Win32View::OnCommand(WORD id, WORD code) {
  if (id == IDOK) return ClickRole(ControlRole::kDefault);
  if (id == IDCANCEL) return ClickRole(ControlRole::kCancel);
  const int index = id - kFirstControlId;
  if (index < 0 || static_cast<std::size_t>(index) >= controls_.size()) return;
  const ControlDesign& c = design_.controls[index];
  // Only a control the user can see and use is clicked (the dialog manager
  // would click a hidden default button).
  if (!Usable(controls_[index])) return;
  switch (c.kind) {
    case ControlKind::kButton:
    case ControlKind::kOptionButton:
      if (code != BN_CLICKED) return;
      if (c.kind == ControlKind::kOptionButton) UpdateRadioTabStops();
      break;
    case ControlKind::kCheckBox:
      if (code != BN_CLICKED) return;
      // A BS_3STATE box does not change by itself when clicked. Checked becomes unchecked, and
      // both unchecked and grayed become checked. This happens before OnClick(), so the handler
      // reads the new state.
      SendMessageW(controls_[index], BM_SETCHECK,
                   SendMessageW(controls_[index], BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED
                                                                                    : BST_CHECKED,
                   0);
      break;
    case ControlKind::kLink:
      if (code != STN_CLICKED) return;
      break;
    case ControlKind::kComboBox:
      // Typing is noted for TextEdited() but not reported as a click.
      if (code == CBN_EDITCHANGE && !setting_text_) combo_edited_ = true;
      return;
    default:
      return;
  }
  events_.OnClick(index);
}

// The order matters: the fonts are made from the new dpi_, and the layout measures its texts with
// those fonts. The layout decides the size, so only the position is taken from the rectangle
// Windows suggests.
void Win32View::OnDpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  ApplyFonts();
  LayOut(design_, *this);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0,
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
    // The range includes its last value, and a bar can reach nMax - nPage + 1. A client height of
    // 500 in a viewport of 300 gives 499 and 300, so the furthest position is 200, the same limit
    // that ScrollTo() computes. When everything fits, the range is empty.
    info.nMax = whole > shown ? whole - 1 : 0;
    info.nPage = whole > shown ? static_cast<UINT>(shown) : 0;
    info.nPos = horizontal ? scroll_.x : scroll_.y;
    SetScrollInfo(window_, bar, &info, TRUE);
  }
}

// Limits the target so that the viewport stays within the client area, which lets callers pass
// positions beyond either end.
void Win32View::ScrollTo(POINT target) {
  const POINT limit{std::max(0, placement_.client.width - placement_.viewport.width),
                    std::max(0, placement_.client.height - placement_.viewport.height)};
  target.x = std::clamp<LONG>(target.x, 0, limit.x);
  target.y = std::clamp<LONG>(target.y, 0, limit.y);
  if (target.x == scroll_.x && target.y == scroll_.y) return;
  // The contents move against the scrolling: going from 0 to 50 shifts them by -50. The child
  // windows are moved along, so no control needs placing again; scroll_ is updated so that
  // Absolute() agrees with where they now are.
  ScrollWindowEx(window_, scroll_.x - target.x, scroll_.y - target.y, nullptr, nullptr, nullptr,
                 nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  scroll_ = target;
  UpdateScrollBars();
}

// Works out the requested position and leaves the limits to ScrollTo(). The horizontal requests
// have the same values as these vertical names, so one switch serves both bars.
void Win32View::Scroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window_, bar, &info);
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
      // Read from the scroll bar because the message itself carries just 16 bits of the position.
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

// Scrolls as little as needed to show a control that the keyboard has reached. It does nothing
// when the whole client area is shown or the control is not in this window.
void Win32View::ScrollIntoView(HWND control) {
  if (placement_.viewport == placement_.client || !IsChild(window_, control)) return;
  RECT r;
  GetWindowRect(control, &r);
  // Relative to the window, the rectangle already includes the scrolling, so it compares directly
  // with the viewport: a bottom edge at 340 in a viewport 300 high scrolls down by 40.
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
  POINT target = scroll_;
  if (r.left < 0) target.x += r.left;
  if (r.right > placement_.viewport.width) target.x += r.right - placement_.viewport.width;
  if (r.top < 0) target.y += r.top;
  if (r.bottom > placement_.viewport.height) target.y += r.bottom - placement_.viewport.height;
  ScrollTo(target);
}

// Messages that come before WM_INITDIALOG find no view yet and get FALSE, which leaves them to the
// dialog's default handling. The same holds after the destructor has cleared the pointer.
INT_PTR CALLBACK Win32View::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
    SetPropW(hwnd, kViewProperty, reinterpret_cast<HANDLE>(lparam));
    return FALSE;  // the focus is set by Show()
  }
  auto* view = reinterpret_cast<Win32View*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  return view ? view->Handle(message, wparam, lparam) : FALSE;
}

INT_PTR Win32View::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  // A dialog procedure's return value just says whether the message was handled; a result for its
  // sender has to be stored in DWLP_MSGRESULT.
  const auto result = [this](LRESULT value) {
    SetWindowLongPtrW(window_, DWLP_MSGRESULT, value);
    return TRUE;
  };
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_CLOSE:
      // The window is not closed here: OnClose() decides what happens.
      events_.OnClose();
      return TRUE;
    case kTaskMessage:
      RunTasks();
      return TRUE;
    case WM_ACTIVATE:
      // The focus comes back without the text selected that a dialog's
      // default handling would select (the folder field keeps its caret).
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // The focus may already be outside this window; it is then not remembered, and the earlier
        // control stays the one to return to.
        if (IsChild(window_, focus)) saved_focus_ = focus;
      } else if (saved_focus_ && IsWindow(saved_focus_) && IsWindowVisible(saved_focus_)) {
        ::SetFocus(saved_focus_);
      }
      return result(0);
    case WM_SETFOCUS:
      // The window passes the focus on to its control as SetFocus() does,
      // with the text not selected.
      if (saved_focus_ && IsWindow(saved_focus_) && IsWindowVisible(saved_focus_))
        ::SetFocus(saved_focus_);
      return result(0);
    case WM_SETCURSOR: {
      HWND over = reinterpret_cast<HWND>(wparam);
      // Tested first, so the wait pointer also shows over links. The result TRUE keeps Windows
      // from setting another pointer afterwards.
      if (busy_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return result(TRUE);
      }
      for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i] == over && design_.controls[i].kind == ControlKind::kLink) {
          SetCursor(LoadCursorW(nullptr, IDC_HAND));
          return result(TRUE);
        }
      }
      return FALSE;
    }
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lparam);
      for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i] == control && design_.controls[i].kind == ControlKind::kLink) {
          HDC dc = reinterpret_cast<HDC>(wparam);
          SetTextColor(dc, GetSysColor(COLOR_HOTLIGHT));
          SetBkMode(dc, TRANSPARENT);
          // WM_CTLCOLORSTATIC is an exception among dialog messages: its brush is returned
          // directly and not through DWLP_MSGRESULT. System brushes are shared and must not be
          // deleted.
          return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
      }
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const int index = static_cast<int>(item->CtlID) - kFirstControlId;
      if (index >= 0 && static_cast<std::size_t>(index) < icons_.size() && icons_[index]) {
        const RECT& r = item->rcItem;
        DrawIconEx(item->hDC, r.left, r.top, icons_[index], r.right - r.left, r.bottom - r.top, 0,
                   nullptr, DI_NORMAL);
      }
      return TRUE;
    }
    case WM_DPICHANGED:
      // The rectangle belongs to the system and is valid during this message, so it is used at
      // once and not kept.
      OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return result(0);
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lparam != 0) return FALSE;  // a scroll bar control's own
      Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wparam));
      return result(0);
    default:
      return FALSE;
  }
}

std::unique_ptr<WindowView> Win32ViewFactory::MakeView(const WindowDesign& design,
                                                       WindowEvents& events, WindowView* owner) {
  // The cast is unchecked, so owner must be null or a view made by this factory.
  return std::make_unique<Win32View>(design, events, static_cast<Win32View*>(owner));
}

// True means that the message has been dealt with and must not be dispatched again. Messages for
// windows without a view give false and take the ordinary way. Both message loops ask here first;
// without it Tab, Enter and Esc would not work as in a dialog.
bool TranslateDialogMessage(MSG& message) {
  HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  Win32View* view = root ? ViewOf(root) : nullptr;
  if (!view || !IsDialogMessageW(root, &message)) return false;
  // Comes after IsDialogMessageW(), which may have moved the focus to a control outside the
  // visible part.
  if (message.message == WM_KEYDOWN) view->ScrollIntoView(GetFocus());
  return true;
}

int RunMessageLoop() {
  MSG message;
  BOOL got;
  // GetMessageW returns 0 for the quit message and -1 for an error, so a plain test for non-zero
  // would keep looping on an error. The quit message's code becomes the result, and an error gives
  // 1.
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    if (!TranslateDialogMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return got < 0 ? 1 : static_cast<int>(message.wParam);
}

}  // namespace vellorin::ui
