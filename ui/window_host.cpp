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

int WindowHost::MessageBox(const std::string& text, int flags, const std::string& caption) {
  if (object_changed_) ShowObject(now_());
  const int answer =
      message_box_(&window_, QString::fromUtf8(text), flags, QString::fromUtf8(caption));
  last_events_ = now_();
  return answer;
}

void WindowHost::Yield() {
  // The one clock read per entry is the whole cost of a walk's yield.
  const Clock::time_point now = now_();
  if (!status_changed_ && now - last_events_ < kEventInterval) return;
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
  status_changed_ = false;
  QCoreApplication::processEvents();
  // Measured after the events, so painting never takes more than its share.
  last_events_ = now_();
}

void WindowHost::SetStatus(const std::string& text) {
  status_.setText(QString::fromUtf8(text));
  status_changed_ = true;
}

void WindowHost::SetCurrentObject(std::string_view native) {
  object_.assign(native);
  object_changed_ = true;
}

void WindowHost::ShowObject(Clock::time_point now) {
  show_object_(QString::fromStdString(platform::NativeToDisplay(object_)));
  object_changed_ = false;
  last_object_ = now;
}

void WindowHost::SetPointer(int pointer) {
  if (pointer == engine::kPointerHourglass) {
    window_.setCursor(Qt::WaitCursor);
  } else {
    window_.unsetCursor();
  }
}

}  // namespace vellorin::ui
