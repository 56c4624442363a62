// Windows has neither the POSIX signals nor SIGXFSZ. The console's control
// events would end the process in the middle of a run, leaving its hidden
// temporary behind: the handler here stops the run instead and waits for it.
#include "platform/signal_cleanup.h"

#include "platform/console_stop_win.h"

namespace vellorin::platform {

int StatusOfConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return 128 + 2;
    case CTRL_BREAK_EVENT:
      return 128 + 3;
    case CTRL_CLOSE_EVENT:
      return 128 + 1;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return 128 + 15;
    default:
      return 0;
  }
}

bool ConsoleStop::OnEvent(DWORD event) {
  const int status = StatusOfConsoleEvent(event);
  if (status == 0) return false;
  std::unique_lock lock(mutex_);
  if (finished_) return false;
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (status_ != 0 && interrupt) return false;
  if (status_ == 0) status_ = status;
  stop_.request_stop();
  finished_changed_.wait(lock, [this] { return finished_; });
  return true;
}

int ConsoleStop::Finish(int status) {
  std::lock_guard lock(mutex_);
  finished_ = true;
  finished_changed_.notify_all();
  return status_ != 0 ? status_ : status;
}

namespace {

ConsoleStop& ProgramStop() {
  static ConsoleStop stop;
  return stop;
}

BOOL WINAPI OnConsoleEvent(DWORD event) { return ProgramStop().OnEvent(event) ? TRUE : FALSE; }

}  // namespace

void RemoveTemporariesOnSignals() {
  ProgramStop();  // made before any event can come
  SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
}

std::stop_token OutsideStop() { return ProgramStop().token(); }

int StatusAfterRun(int status) { return ProgramStop().Finish(status); }

}  // namespace vellorin::platform
