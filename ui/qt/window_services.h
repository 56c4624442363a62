// The desktop services the Qt windows call: message boxes, the folder picker,
// opening a web address and ending the event loop. Held as function objects
// so tests can answer, pick and observe in place of the desktop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/window_view.h"

class QMessageBox;
class QWidget;

namespace vellorin::ui {

struct WindowServices {
  // A modal message box over owner (may be null); the button pressed.
  std::function<Answer(QWidget* owner, const Message& message)> ask;
  // The folder picker (see BrowseForFolder): a local path, native bytes.
  std::function<std::optional<std::string>(QWidget* owner, const std::string& prompt,
                                           const std::string& start)>
      pick_folder;
  std::function<void(const std::string& url)> open_address;
  // Ends the program's event loop.
  std::function<void()> quit;
};

// The real services: QMessageBox, the desktop's folder chooser,
// QDesktopServices, and QCoreApplication::exit.
WindowServices DesktopServices();

// The message box that ShowMessageBox runs, built but not shown: the icon,
// the buttons and the default one of message; the caption "Vellorin" when it
// has none.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const Message& message);
// The button a message box closed with (kNo for a Yes/No box closed without one).
Answer AnswerOf(const QMessageBox& box);
Answer ShowMessageBox(QWidget* owner, const Message& message);

}  // namespace vellorin::ui
