/*
 * Builds message boxes from integer flags, turns the clicked button back into an answer code, and
 * bundles these calls with the other desktop services into one WindowServices. Showing a box takes
 * three steps: MakeMessageBox decodes the flags, exec blocks until the box closes, and AnswerOf
 * reads the button. Building and reading stand apart from exec, so both work on a box that is
 * never shown.
 */
#include "ui/window_services.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <array>
#include <cstdlib>
#include <utility>

#include "platform/app_info.h"
#include "settings/settings.h"
#include "ui/folder_dialog.h"

namespace vellorin::ui {

namespace {

using Button = QMessageBox::StandardButton;

// The button sets of the low flag bits, in the order they stand in the box.
const std::array<std::vector<Button>, 6> kButtonSets = {{
    {QMessageBox::Ok},
    {QMessageBox::Ok, QMessageBox::Cancel},
    {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
    {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
    {QMessageBox::Yes, QMessageBox::No},
    {QMessageBox::Retry, QMessageBox::Cancel},
}};

// Must cover every button used in kButtonSets, because AnswerOf reports a button it does not find
// here as kAnswerNo.
const std::array<std::pair<Button, int>, 7> kAnswers = {{
    {QMessageBox::Ok, kAnswerOk},
    {QMessageBox::Cancel, 2},
    {QMessageBox::Abort, 3},
    {QMessageBox::Retry, 4},
    {QMessageBox::Ignore, 5},
    {QMessageBox::Yes, kAnswerYes},
    {QMessageBox::No, kAnswerNo},
}};

// Compares the masked bits as one value: kMbExclamation (48) is 16 + 32, so testing single bits
// would take it for kMbCritical.
QMessageBox::Icon IconOf(int flags) {
  switch (flags & 0x70) {
    case kMbCritical:
      return QMessageBox::Critical;
    case kMbQuestion:
      return QMessageBox::Question;
    case kMbExclamation:
      return QMessageBox::Warning;
    case kMbInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

// For example, flags 4 + 32 + 256 = 292 give set 4 (Yes, No), the question icon and default index
// 1, which is No.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text, int flags,
                                            const QString& caption) {
  auto box = std::make_unique<QMessageBox>(owner);
  box->setWindowTitle(caption.isEmpty() ? QString::fromUtf8(platform::kAppTitle) : caption);
  // Stops Qt from rendering a text that looks like markup as rich text.
  box->setTextFormat(Qt::PlainText);
  // The engine separates lines with CR LF; a lone CR would show as a box.
  box->setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  box->setIcon(IconOf(flags));
  const std::size_t set = static_cast<std::size_t>(flags & 0x7);
  // Sets 6 and 7 have no entry and fall back to a lone OK.
  const std::vector<Button>& buttons = kButtonSets[set < kButtonSets.size() ? set : 0];
  for (const Button b : buttons) box->addButton(b);
  const std::size_t default_index = static_cast<std::size_t>((flags >> 8) & 0x3);
  box->setDefaultButton(buttons[default_index < buttons.size() ? default_index : 0]);
  return box;
}

// With no clicked button, the lookup yields NoButton, which matches no entry and so counts as
// kAnswerNo.
int AnswerOf(const QMessageBox& box) {
  const Button pressed = box.standardButton(box.clickedButton());
  for (const auto& [button, answer] : kAnswers) {
    if (button == pressed) return answer;
  }
  return kAnswerNo;
}

int ShowMessageBox(QWidget* owner, const QString& text, int flags, const QString& caption) {
  const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, text, flags, caption);
  box->exec();
  return AnswerOf(*box);
}

void EndProgram() {
  // Must come first: _Exit skips static destructors and atexit handlers, so nothing later could
  // write the settings.
  settings::UserStore().Sync();
  std::_Exit(EXIT_SUCCESS);
}

WindowServices DesktopServices() {
  return WindowServices{
      .message_box = ShowMessageBox,
      .browse_for_folder = BrowseForFolder,
      .open_url = [](const QUrl& url) { QDesktopServices::openUrl(url); },
      .end_program = EndProgram,
  };
}

}  // namespace vellorin::ui
