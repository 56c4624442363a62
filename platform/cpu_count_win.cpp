/*
 * Counts the set bits of the process's affinity mask, falling back to the hardware thread count,
 * and to 1 when that is unknown too.
 */
#include <windows.h>

#include <bitset>
#include <thread>

#include "platform/cpu_count.h"

namespace vellorin::platform {

unsigned UsableCpuCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

}  // namespace vellorin::platform
