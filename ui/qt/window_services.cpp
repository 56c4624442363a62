/*
 * Carries out the windows' requests to the desktop through Qt. MakeMessageBox turns a Message into
 * a QMessageBox, ShowMessageBox runs it modally, and AnswerOf maps the clicked button back to an
 * Answer. DesktopServices bundles this with the folder picker, the URL opener and the exit call.
 * Messages and prompts are converted as UTF-8, folder paths with QFile's file name encoding.
 */
#include "ui/qt/window_services.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QUrl>
#include <vector>

#include "platform/app_info.h"
#include "ui/qt/folder_dialog.h"
#include "ui/qt/text_fit.h"

namespace vellorin::ui {

namespace {

using Button = QMessageBox::StandardButton;

QMessageBox::Icon IconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kCritical:
      return QMessageBox::Critical;
    case MessageIcon::kQuestion:
      return QMessageBox::Question;
    case MessageIcon::kExclamation:
      return QMessageBox::Warning;
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

std::vector<Button> ButtonsOf(MessageButtons buttons) {
  if (buttons == MessageButtons::kYesNo) return {QMessageBox::Yes, QMessageBox::No};
  return {QMessageBox::Ok};
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const Message& message) {
  auto box = std::make_unique<QMessageBox>(owner);
  box->setWindowTitle(message.caption.empty() ? QString::fromUtf8(platform::kAppTitle)
                                              : QString::fromStdString(message.caption));
  // Without this Qt guesses the format, and a message holding tags would be shown as rich text.
  box->setTextFormat(Qt::PlainText);
  // Lines come separated by CR LF; a lone CR would show as a box.
  const QString text =
      QString::fromStdString(message.text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
  box->setText(message.blanks_only ? WithBreaksAtBlanksOnly(text) : text);
  box->setIcon(IconOf(message.icon));
  const std::vector<Button> buttons = ButtonsOf(message.buttons);
  for (const Button b : buttons) box->addButton(b);
  // default_button counts from 0 in the order of ButtonsOf: 1 picks No out of Yes and No, but is
  // out of range for a lone OK and falls back to index 0.
  const std::size_t index = static_cast<std::size_t>(message.default_button);
  box->setDefaultButton(buttons[index < buttons.size() ? index : 0]);
  return box;
}

Answer AnswerOf(const QMessageBox& box) {
  // With no button clicked, clickedButton() is null and standardButton() gives NoButton, which
  // lands in the default case.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
      return Answer::kOk;
    case QMessageBox::Yes:
      return Answer::kYes;
    default:
      return Answer::kNo;
  }
}

Answer ShowMessageBox(QWidget* owner, const Message& message) {
  const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, message);
  box->exec();
  return AnswerOf(*box);
}

WindowServices DesktopServices() {
  return WindowServices{
      .ask = ShowMessageBox,
      .pick_folder = [](QWidget* owner, const std::string& prompt,
                        const std::string& start) -> std::optional<std::string> {
        const QString chosen = BrowseForFolder(owner, QString::fromStdString(prompt),
                                               QFile::decodeName(start.c_str()));
        // An empty choice becomes nullopt, so a caller can tell "nothing picked" from a path.
        if (chosen.isEmpty()) return std::nullopt;
        return QFile::encodeName(chosen).toStdString();
      },
      .open_address =
          [](const std::string& url) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
          },
      .quit = [] { QCoreApplication::exit(0); },
  };
}

}  // namespace vellorin::ui
