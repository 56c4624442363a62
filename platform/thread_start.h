// Starting a thread, behind a seam: a system at its process limit refuses
// new threads, and tests refuse them at will to show what the callers do then.
#pragma once

#include <functional>
#include <stop_token>
#include <thread>

namespace vellorin::platform {

using ThreadBody = std::function<void(std::stop_token)>;

// Starts body on a new thread. Throws std::system_error when the system gives
// no thread (EAGAIN at a process limit), std::bad_alloc when memory runs out.
using ThreadStart = std::function<std::jthread(ThreadBody body)>;

// The system's own start.
std::jthread StartSystemThread(ThreadBody body);

}  // namespace vellorin::platform
