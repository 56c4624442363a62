#include "ui/win32/message_box_win.h"

#include "platform/wide_text_win.h"

namespace vellorin::ui {

namespace {

UINT IconFlag(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kNone:
      break;
    case MessageIcon::kCritical:
      return MB_ICONERROR;
    case MessageIcon::kQuestion:
      return MB_ICONQUESTION;
    case MessageIcon::kExclamation:
      return MB_ICONEXCLAMATION;
    case MessageIcon::kInformation:
      return MB_ICONINFORMATION;
  }
  return 0;
}

}  // namespace

Answer ShowMessageBox(HWND owner, const Message& message) {
  UINT flags = message.buttons == MessageButtons::kYesNo ? MB_YESNO : MB_OK;
  flags |= IconFlag(message.icon);
  if (message.default_button == 1) flags |= MB_DEFBUTTON2;
  // A box without an owner is brought to the front itself.
  if (!owner) flags |= MB_SETFOREGROUND | MB_TASKMODAL;
  switch (MessageBoxW(owner, platform::Widen(message.text).c_str(),
                      platform::Widen(message.caption).c_str(), flags)) {
    case IDYES:
      return Answer::kYes;
    case IDNO:
      return Answer::kNo;
    default:
      return Answer::kOk;
  }
}

}  // namespace vellorin::ui
