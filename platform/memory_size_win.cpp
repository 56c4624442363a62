/*
 * Asks GlobalMemoryStatusEx for the total; the call fails unless dwLength holds the structure's
 * size first.
 */
#include <windows.h>

#include "platform/memory_size.h"

namespace vellorin::platform {

std::uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return status.ullTotalPhys;
}

}  // namespace vellorin::platform
