// The runtime services the windows call: message boxes, the folder picker,
// opening a web address and ending the program. Held as function objects so
// tests can answer, pick and observe in place of the desktop.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QUrl;
class QWidget;

namespace vellorin::ui {

// Message box flags, as the runtime's message boxes combine them.
inline constexpr int kMbOk = 0;
inline constexpr int kMbYesNo = 4;
inline constexpr int kMbCritical = 16;
inline constexpr int kMbQuestion = 32;
inline constexpr int kMbExclamation = 48;
inline constexpr int kMbInformation = 64;
inline constexpr int kMbDefaultButton2 = 256;

// Message box answers.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Shows text with the buttons and icon of flags (kMb*) under
// caption ("Vellorin" when empty), owned by owner (may be null); returns the
// button pressed (kAnswer*).
using MessageBoxFn =
    std::function<int(QWidget* owner, const QString& text, int flags, const QString& caption)>;
// Asks for a folder (see BrowseForFolder); "" when none was chosen.
using BrowseFn = std::function<QString(QWidget* owner, const QString& prompt)>;
using OpenUrlFn = std::function<void(const QUrl& url)>;
// Ends the program at once. Never returns to its caller.
using EndProgramFn = std::function<void()>;

struct WindowServices {
  MessageBoxFn message_box;
  BrowseFn browse_for_folder;
  OpenUrlFn open_url;
  EndProgramFn end_program;
};

// The real services: QMessageBox, the desktop's folder chooser,
// QDesktopServices, and EndProgram.
WindowServices DesktopServices();

// The message box that ShowMessageBox runs, built but not shown.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text, int flags,
                                            const QString& caption);
// The answer code (kAnswer*) of the button a message box closed with.
int AnswerOf(const QMessageBox& box);
int ShowMessageBox(QWidget* owner, const QString& text, int flags, const QString& caption);

// Writes the settings to disk and leaves the process with status 0 without
// running any further code of the program: no destructor runs, so an index
// file being written is never committed.
[[noreturn]] void EndProgram();

}  // namespace vellorin::ui
