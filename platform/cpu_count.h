// How many processors the process may run on.
#pragma once

namespace vellorin::platform {

// The processors this process may use, at least 1: those of its affinity
// mask (so taskset counts), fewer when a CPU quota of its container or
// control group allows less (on POSIX).
unsigned UsableCpuCount();

}  // namespace vellorin::platform
