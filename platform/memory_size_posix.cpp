/*
 * Multiplies the physical page count by the page size, in 64 bits even where long has 32.
 */
#include <unistd.h>

#include "platform/memory_size.h"

namespace vellorin::platform {

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return std::uint64_t(pages) * std::uint64_t(page_size);
}

}  // namespace vellorin::platform
