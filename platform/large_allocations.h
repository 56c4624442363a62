// How the C library gives memory for large blocks (a cover picture read
// whole): each taken from the system and given back when freed, so that
// threads that read one after another do not each keep one.
#pragma once

namespace vellorin::platform {

// glibc by default raises its threshold for that to the largest block freed
// so far, after which such blocks stay in each thread's pool once freed;
// this fixes the threshold at its default. Process-wide; idempotent.
void ReturnLargeBlocksToTheSystem();

}  // namespace vellorin::platform
