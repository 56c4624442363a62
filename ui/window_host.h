// The engine's Host for the main window: message boxes over the window, the
// status line, the current-object line and the pointer, kept cheap enough to
// be called for every entry of a walk.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "engine/host.h"
#include "engine/messages.h"
#include "ui/window_services.h"

class QLabel;
class QWidget;

namespace vellorin::ui {

class WindowHost final : public engine::Host {
 public:
  using Clock = std::chrono::steady_clock;
  // Events are run at most this often by Yield...
  static constexpr Clock::duration kEventInterval = std::chrono::milliseconds(10);
  // ...and the current object is shown at most this often (about a frame).
  static constexpr Clock::duration kObjectInterval = std::chrono::milliseconds(16);

  using NowFn = Clock::time_point (*)();

  // window owns the message boxes and the pointer; status is the status line;
  // show_object puts a text on the current-object line; now reads the clock
  // (tests pass their own).
  WindowHost(QWidget& window, QLabel& status, std::function<void(const QString&)> show_object,
             MessageBoxFn message_box, NowFn now = &Clock::now);

  // Each question and report is a message box over the window, as
  // engine/messages.h words it; the pending current object is shown first.
  bool AskReplace(std::string_view path) override;
  void FolderFailed(std::string_view folder, const platform::Error& error) override;
  void FileFailed(std::string_view path, const platform::Error& error) override;
  void Summary(std::int32_t files, std::int32_t folders, std::string_view path) override;
  // Runs the pending events when kEventInterval has passed since the last
  // time, or when the status line has changed since; otherwise returns at
  // once.
  void Yield() override;
  // kDone also puts the pointer back to the default.
  void StatusChanged(engine::RunStatus status) override;
  // Keeps a copy of the text; it reaches the screen at the next Yield that
  // runs events, at most once every kObjectInterval.
  void CurrentObject(std::string_view object) override;

  // The hourglass over the window (true) or the default pointer.
  void SetBusy(bool busy);

  // Shows the latest texts and runs the pending events now.
  void YieldNow();

 private:
  // Shows a message box; returns the button pressed (kAnswer*).
  int Show(const engine::Message& message);
  void SetStatus(const std::string& text);
  void ShowObject(Clock::time_point now);
  void RunEvents();

  QWidget& window_;
  QLabel& status_;
  std::function<void(const QString&)> show_object_;
  MessageBoxFn message_box_;
  NowFn now_;
  std::string object_;  // native bytes, the latest current object
  bool object_changed_ = false;
  bool status_changed_ = false;
  Clock::time_point last_events_{};
  Clock::time_point last_object_{};
};

}  // namespace vellorin::ui
