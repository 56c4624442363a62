// What the window tests share: window services that record and answer in
// place of the desktop, and a temporary user environment per test.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <deque>
#include <ostream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ui/window_services.h"
#include "platform/file_system.h"
#include "settings/memory_store.h"
#include "ui/window_context.h"

class QWidget;

namespace vellorin::ui::testing {

struct ShownMessage {
  QWidget* owner = nullptr;
  QString text;
  int flags = 0;
  QString caption;
};

class WindowTest : public ::testing::Test {
 protected:
  // A fresh configuration and data folder (the context-menu entry lives
  // there) and a memory settings store.
  void SetUp() override;

  // Writes a file (and its folders) below the test's folder; returns its path.
  std::string MakeFile(const std::string& relative, const std::string& content = "");
  std::string MakeFolder(const std::string& relative);
  std::string Path(const std::string& relative) const;
  static std::string ReadFile(const std::string& path);

  settings::MemoryStore store;
  WindowContext context;
  std::vector<ShownMessage> messages;
  // Answers given to the message boxes in turn; kAnswerOk once they run out.
  std::deque<int> answers;
  // Runs inside each message box, before it answers (to look at the windows).
  std::function<void(const ShownMessage&)> on_message;
  QString picked_folder;  // what the folder picker returns
  QString picker_prompt;
  std::vector<QString> opened_urls;
  // end_program calls. The tests' end_program returns, so the handler that
  // called it goes on; nothing follows the end in any handler but a walk's
  // yield, which the tests end with the real EndProgram in a child process.
  int ends = 0;
  QTemporaryDir dir;  // the test's own folder tree
  QTemporaryDir home;
};

}  // namespace vellorin::ui::testing

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '"' << list.join(QStringLiteral("\", \"")).toStdString() << '"';
}
