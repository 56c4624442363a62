// The stop of a console program's run that the console's control events ask
// for (signal_cleanup.h says what the program sees of it). A class of its own
// so that tests can give it events without a console.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace vellorin::platform {

class ConsoleStop {
 public:
  // A control handler's answer to event, called on the thread the system
  // starts for it. For Ctrl+C, Ctrl+Break, close, logoff and shutdown: asks
  // the run to stop, waits until Finish() and returns true. Returns false at
  // once (the system's own handling: the process ends) for other events,
  // after Finish(), and for a second Ctrl+C or Ctrl+Break while one waits.
  bool OnEvent(DWORD event);
  // See StatusAfterRun.
  int Finish(int status);
  std::stop_token token() const { return stop_.get_token(); }

 private:
  std::stop_source stop_;
  std::mutex mutex_;
  std::condition_variable finished_changed_;
  int status_ = 0;  // the first event's; 0 while none came
  bool finished_ = false;
};

// The exit status that stands for event, 0 for an event that is none of the
// five.
int StatusOfConsoleEvent(DWORD event);

}  // namespace vellorin::platform
