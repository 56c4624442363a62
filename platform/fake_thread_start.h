// A thread start for tests that refuses threads as a system at its process
// limit does.
#pragma once

#include "platform/thread_start.h"

namespace vellorin::platform {

// Gives `allowed` threads in all, then refuses every further one with EAGAIN;
// its copies share the count.
ThreadStart LimitedThreadStart(unsigned allowed);

}  // namespace vellorin::platform
