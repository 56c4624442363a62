// What a run does when it is ended from outside: the temporaries it made are
// removed, whatever is interrupted.
#pragma once

#include <stop_token>

namespace vellorin::platform {

// For a command-line program: on a signal that ends the process and can be
// caught (SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,
// SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF), the temporaries that output files
// have registered are removed and the process ends at once with status
// 128 + the signal. SIGXFSZ is ignored, so that a file-size limit makes the
// write fail (EFBIG) and is reported like any write error. Call once, early
// in main, before any thread starts. Signals ignored when the program was
// started (nohup) stay ignored.
//
// On Windows the console's control events take the signals' place: Ctrl+C,
// Ctrl+Break, the console closed, logoff and shutdown request OutsideStop(),
// and the event waits until StatusAfterRun() says the run has ended, which
// has then removed its temporaries itself (the system ends the process once
// the last three have been handled). A second Ctrl+C or Ctrl+Break while the
// first waits ends the process at once.
void RemoveTemporariesOnSignals();

// The stop the program's run is given. On POSIX it is never requested: the
// signals end the process themselves.
std::stop_token OutsideStop();

// The program's exit status once its run has returned status: when an event
// from outside has asked the run to stop, 128 + the POSIX signal it stands for
// (Ctrl+C SIGINT 2, Ctrl+Break SIGQUIT 3 as Ctrl+\ sends it, the console
// closed SIGHUP 1, logoff or shutdown SIGTERM 15); else status. Lets the
// waiting event go on. Call once, after the run.
int StatusAfterRun(int status);

}  // namespace vellorin::platform
