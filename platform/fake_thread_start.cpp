/*
 * Passes thread bodies on to StartSystemThread while a shared count lasts, then throws.
 */
#include "platform/fake_thread_start.h"

#include <atomic>
#include <memory>
#include <system_error>
#include <utility>

namespace vellorin::platform {

ThreadStart LimitedThreadStart(unsigned allowed) {
  auto left = std::make_shared<std::atomic<unsigned>>(allowed);
  return [left](ThreadBody body) {
    for (unsigned n = left->load(); n > 0;) {
      // A failed exchange, even a spurious one, reloads n, so racing callers never take the count
      // below zero.
      if (left->compare_exchange_weak(n, n - 1)) return StartSystemThread(std::move(body));
    }
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
}

}  // namespace vellorin::platform
