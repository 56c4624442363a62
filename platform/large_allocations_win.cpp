// The Windows heap gives blocks this large straight from the system already.
#include "platform/large_allocations.h"

namespace vellorin::platform {

void ReturnLargeBlocksToTheSystem() {}

}  // namespace vellorin::platform
