// What a run does when it is ended from outside: the temporaries it made are
// removed, whatever is interrupted.
#pragma once

namespace vellorin::platform {

// For a command-line program: on a signal that ends the process and can be
// caught (SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,
// SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF), the temporaries that output files
// have registered are removed and the process ends at once with status
// 128 + the signal. SIGXFSZ is ignored, so that a file-size limit makes the
// write fail (EFBIG) and is reported like any write error. Call once, early
// in main, before any thread starts. Signals ignored when the program was
// started (nohup) stay ignored.
void RemoveTemporariesOnSignals();

}  // namespace vellorin::platform
