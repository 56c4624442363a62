// The window's messages: the dialog procedure, the commands of its controls,
// the modal loop and the program's message loop.
#include "ui/win32/win32_view_win.h"

#include "ui/win32/control_style_win.h"

namespace vellorin::ui {

namespace {

// A control the user can see and use: shown and enabled itself, whether or
// not its window is shown yet.
bool Usable(HWND control) {
  return (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0 && IsWindowEnabled(control);
}

Win32View* ViewOf(HWND hwnd) {
  return static_cast<Win32View*>(GetPropW(hwnd, Win32View::kViewProperty));
}

}  // namespace

void Win32View::RunModal() {
  modal_ = true;
  if (owner_) EnableWindow(owner_->Window(), FALSE);
  Show();
  MSG message;
  while (modal_ && IsWindowVisible(Window())) {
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
  if (modal_ && owner_) EnableWindow(owner_->Window(), TRUE);
  modal_ = false;
}

void Win32View::ClickRole(ControlRole role) {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (design_.controls[i].role != role) continue;
    if (Usable(controls_[i])) events_.OnClick(static_cast<ControlId>(i));
    return;
  }
}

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
      SendMessageW(controls_[index], BM_SETCHECK,
                   SendMessageW(controls_[index], BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED
                                                                                    : BST_CHECKED,
                   0);
      break;
    case ControlKind::kLink:
      if (code != STN_CLICKED) return;
      break;
    case ControlKind::kComboBox:
      if (code == CBN_EDITCHANGE && !setting_text_) combo_edited_ = true;
      return;
    default:
      return;
  }
  events_.OnClick(index);
}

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
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_CLOSE:
      events_.OnClose();
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<const NMHDR*>(lparam)->code != TTN_GETDISPINFOW) return FALSE;
      OnTipText(*reinterpret_cast<NMTTDISPINFOW*>(lparam));
      return Result(0);
    case kTaskMessage:
      RunTasks();
      return TRUE;
    case WM_ACTIVATE:
      return OnActivate(LOWORD(wparam));
    case WM_SETFOCUS:
      // The window passes the focus on to its control as SetFocus() does,
      // with the text not selected.
      RestoreFocus();
      return Result(0);
    case WM_SETCURSOR:
      return OnSetCursor(reinterpret_cast<HWND>(wparam));
    case WM_CTLCOLORSTATIC:
      return OnCtlColorStatic(reinterpret_cast<HWND>(lparam), reinterpret_cast<HDC>(wparam));
    case WM_DRAWITEM:
      return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return Result(0);
    case WM_HSCROLL:
    case WM_VSCROLL:
      return OnScroll(message, wparam, lparam);
    default:
      return FALSE;
  }
}

// A dialog procedure's result for the messages that have one.
INT_PTR Win32View::Result(LRESULT value) {
  SetWindowLongPtrW(Window(), DWLP_MSGRESULT, value);
  return TRUE;
}

void Win32View::RestoreFocus() {
  if (saved_focus_ && IsWindow(saved_focus_) && IsWindowVisible(saved_focus_))
    ::SetFocus(saved_focus_);
}

INT_PTR Win32View::OnActivate(WORD state) {
  // The focus comes back without the text selected that a dialog's default
  // handling would select (the folder field keeps its caret).
  if (state == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (IsChild(Window(), focus)) saved_focus_ = focus;
  } else {
    RestoreFocus();
  }
  return Result(0);
}

bool Win32View::IsLink(HWND control) const {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i] == control) return design_.controls[i].kind == ControlKind::kLink;
  }
  return false;
}

INT_PTR Win32View::OnSetCursor(HWND over) {
  if (!busy_ && !IsLink(over)) return FALSE;
  SetCursor(LoadCursorW(nullptr, busy_ ? IDC_WAIT : IDC_HAND));
  return Result(TRUE);
}

INT_PTR Win32View::OnCtlColorStatic(HWND control, HDC dc) {
  if (!IsLink(control)) return FALSE;
  SetTextColor(dc, GetSysColor(COLOR_HOTLIGHT));
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
}

INT_PTR Win32View::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const int index = static_cast<int>(item.CtlID) - kFirstControlId;
  if (index >= 0 && static_cast<std::size_t>(index) < icons_.size() && icons_[index]) {
    const RECT& r = item.rcItem;
    DrawIconEx(item.hDC, r.left, r.top, icons_[index].get(), r.right - r.left, r.bottom - r.top, 0,
               nullptr, DI_NORMAL);
  }
  return TRUE;
}

INT_PTR Win32View::OnScroll(UINT message, WPARAM wparam, LPARAM lparam) {
  if (lparam != 0) return FALSE;  // a scroll bar control's own
  Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wparam));
  return Result(0);
}

bool TranslateDialogMessage(MSG& message) {
  HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  Win32View* view = root ? ViewOf(root) : nullptr;
  if (!view || !IsDialogMessageW(root, &message)) return false;
  if (message.message == WM_KEYDOWN) view->ScrollIntoView(GetFocus());
  return true;
}

int RunMessageLoop() {
  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    if (!TranslateDialogMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return got < 0 ? 1 : static_cast<int>(message.wParam);
}

}  // namespace vellorin::ui
