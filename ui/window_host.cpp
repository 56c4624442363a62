/*
 * Carries the engine's callbacks to widgets from inside the engine's own run, which gives the
 * event loop time only through Yield or YieldNow. Callbacks record what changed: object_changed_
 * stays set until ShowObject hands the text on, status_changed_ until RunEvents. Yield weighs
 * those flags against last_events_ and last_object_ to decide whether to paint. Reports and
 * questions go through Show, which restarts the event interval as well.
 */
#include "ui/window_host.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <utility>

#include "platform/encoding.h"

namespace vellorin::ui {

WindowHost::WindowHost(QWidget& window, QLabel& status,
                       std::function<void(const QString&)> show_object, MessageBoxFn message_box,
                       NowFn now)
    : window_(window),
      status_(status),
      show_object_(std::move(show_object)),
      message_box_(std::move(message_box)),
      now_(now) {}

namespace {

// The message box flags of a message's style.
int FlagsOf(engine::BoxStyle style) {
  switch (style) {
    case engine::BoxStyle::kQuestion:
      // The second button is the default, so pressing Enter straight away does not agree to the
      // question.
      return kMbYesNo | kMbQuestion | kMbDefaultButton2;
    case engine::BoxStyle::kCritical:
      return kMbCritical;
    case engine::BoxStyle::kInformation:
      break;
  }
  return kMbInformation;
}

}  // namespace

int WindowHost::Show(const engine::Message& message) {
  // No Yield from the walk comes while the box is open, so a text left pending would stay unseen
  // behind it.
  if (object_changed_) ShowObject(now_());
  const int answer = message_box_(&window_, QString::fromUtf8(message.text), FlagsOf(message.style),
                                  QString::fromUtf8(message.caption));
  // Read again after the box closes; otherwise the user's thinking time would count as elapsed and
  // the next Yield would run events at once.
  last_events_ = now_();
  return answer;
}

bool WindowHost::AskReplace(std::string_view path) {
  return Show(engine::ReplaceQuestion(platform::NativeToDisplay(path))) == kAnswerYes;
}

void WindowHost::FolderFailed(std::string_view, const platform::Error& error) {
  Show(engine::FolderFailure(error));
}

void WindowHost::FileFailed(std::string_view, const platform::Error& error) {
  Show(engine::FileFailure(error));
}

void WindowHost::Summary(std::int32_t files, std::int32_t folders, std::string_view path) {
  Show(engine::Summary(files, folders, platform::NativeToDisplay(path)));
}

void WindowHost::StatusChanged(engine::RunStatus status) {
  if (status == engine::RunStatus::kDone) SetBusy(false);
  SetStatus(status == engine::RunStatus::kSaving ? engine::kSavingStatus : engine::kDoneStatus);
}

void WindowHost::Yield() {
  // The one clock read per entry is the whole cost of a walk's yield.
  const Clock::time_point now = now_();
  if (!status_changed_ && now - last_events_ < kEventInterval) return;
  // A changed status brings the object along even within its 16 ms. An object held back here keeps
  // its flag and waits for a later Yield.
  if (object_changed_ && (status_changed_ || now - last_object_ >= kObjectInterval)) {
    ShowObject(now);
  }
  RunEvents();
}

void WindowHost::YieldNow() {
  if (object_changed_) ShowObject(now_());
  RunEvents();
}

void WindowHost::RunEvents() {
  // Cleared before the events run, so a status set by a handler during them still forces the next
  // Yield.
  status_changed_ = false;
  QCoreApplication::processEvents();
  // Measured after the events, so painting never takes more than its share.
  last_events_ = now_();
}

void WindowHost::SetStatus(const std::string& text) {
  status_.setText(QString::fromUtf8(text));
  status_changed_ = true;
}

// Conversion is left to ShowObject, so a name overwritten before it is shown costs only a copy.
void WindowHost::CurrentObject(std::string_view object) {
  object_.assign(object);
  object_changed_ = true;
}

void WindowHost::ShowObject(Clock::time_point now) {
  show_object_(QString::fromStdString(platform::NativeToDisplay(object_)));
  object_changed_ = false;
  last_object_ = now;
}

void WindowHost::SetBusy(bool busy) {
  if (busy) {
    window_.setCursor(Qt::WaitCursor);
  } else {
    window_.unsetCursor();
  }
}

}  // namespace vellorin::ui
