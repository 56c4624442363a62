#include "ui/win32/control_style_win.h"

#include <commctrl.h>

namespace vellorin::ui {

namespace {

DWORD KindStyle(const ControlDesign& c) {
  switch (c.kind) {
    case ControlKind::kPicture:
      return SS_OWNERDRAW;
    case ControlKind::kLabel:
      return SS_NOPREFIX | (c.centred ? SS_CENTER : c.wrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
    case ControlKind::kLink:
      return SS_NOPREFIX | SS_NOTIFY | (c.centred ? SS_CENTER : SS_LEFTNOWORDWRAP);
    case ControlKind::kSeparator:
      return SS_ETCHEDHORZ;
    case ControlKind::kEdit:
      return ES_AUTOHSCROLL;
    case ControlKind::kReadOnlyEdit:
      return ES_AUTOHSCROLL | ES_READONLY;
    case ControlKind::kMultiLineEdit:
      return ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN | WS_HSCROLL |
             WS_VSCROLL;
    case ControlKind::kComboBox:
      return CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
    case ControlKind::kButton:
      return c.role == ControlRole::kDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    case ControlKind::kOptionButton:
      return BS_AUTORADIOBUTTON;
    case ControlKind::kCheckBox:
      // Three states, so a stored grayed state can show; clicks toggle only
      // between checked and unchecked (the view's command handling).
      return BS_3STATE;
    case ControlKind::kGroupBox:
      return BS_GROUPBOX;
  }
  return 0;
}

}  // namespace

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
  return style | KindStyle(c);
}

DWORD ExStyleOf(ControlKind kind) {
  return WS_EX_NOPARENTNOTIFY | (IsEditKind(kind) ? WS_EX_CLIENTEDGE : 0);
}

bool IsEditKind(ControlKind kind) {
  return kind == ControlKind::kEdit || kind == ControlKind::kReadOnlyEdit ||
         kind == ControlKind::kMultiLineEdit;
}

}  // namespace vellorin::ui
