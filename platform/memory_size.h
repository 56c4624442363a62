// How much memory the machine has.
#pragma once

#include <cstdint>

namespace vellorin::platform {

// The machine's physical memory in bytes; 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes();

}  // namespace vellorin::platform
