// What the Qt window tests share: window services that record and answer in
// place of the desktop, and the window logic's fixture (a memory store, a
// recorded context-menu entry, a folder per test) with Qt views.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/core_test_support.h"
#include "ui/qt/qt_window_view.h"
#include "ui/qt/window_services.h"

class QWidget;

namespace vellorin::ui::testing {

struct ShownBox {
  QWidget* owner = nullptr;
  Message message;
};

// WindowServices that record what the windows ask of the desktop.
class RecordedServices {
 public:
  WindowServices Services();

  std::vector<ShownBox> boxes;
  // Answers given to the message boxes in turn; kOk once they run out.
  std::deque<Answer> answers;
  // Runs inside each message box, before it answers (to look at the windows).
  std::function<void(const ShownBox&)> on_box;
  std::optional<std::string> picked;  // what the folder picker returns
  std::string picker_prompt;
  std::string picker_start;
  std::vector<std::string> opened;
  int quits = 0;
};

class QtWindowTest : public WindowCoreTest {
 protected:
  RecordedServices recorded;
  QtViewFactory qt_views{recorded.Services()};
};

}  // namespace vellorin::ui::testing

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '"' << list.join(QStringLiteral("\", \"")).toStdString() << '"';
}
