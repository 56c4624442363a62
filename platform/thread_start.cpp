/*
 * Moves the body into a std::jthread, whose destructor requests stop and joins.
 */
#include "platform/thread_start.h"

#include <utility>

namespace vellorin::platform {

std::jthread StartSystemThread(ThreadBody body) { return std::jthread(std::move(body)); }

}  // namespace vellorin::platform
