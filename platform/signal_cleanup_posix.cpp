/*
 * Keeps a fixed table of temporaries that a signal handler can unlink without allocating or
 * locking. Registering claims a free slot, fills it and publishes it; the handler removes the
 * published ones and ends the process, while forgetting a ticket frees its slot for reuse.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/signal_cleanup.h"
#include "platform/temporary_registry_posix.h"

namespace vellorin::platform {

namespace {

// A handful of slots is plenty: a run writes one index at a time.
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 registered
  int dir_fd = -1;
  char name[32] = {};
};
Slot slots[8];

// An atomic built on a lock could deadlock if the signal interrupted the thread holding it.
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

void EndOnSignal(int signal_number) {
  RemoveRememberedTemporaries();
  // Skips exit handlers and static destructors, which could meet state the signal interrupted
  // halfway; SIGINT (2) gives 130.
  _exit(128 + signal_number);
}

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM, SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

}  // namespace

int RememberTemporary(int dir_fd, std::string_view name) {
  // The terminating zero needs a byte: 31 fit, 32 are refused.
  if (name.size() >= sizeof Slot::name) return -1;
  for (int i = 0; i < int(std::size(slots)); ++i) {
    int expected = 0;
    if (!slots[i].state.compare_exchange_strong(expected, 1)) continue;
    slots[i].dir_fd = dir_fd;
    std::memcpy(slots[i].name, name.data(), name.size());
    slots[i].name[name.size()] = '\0';
    // Published last, so that a handler reading 2 also sees the descriptor and the whole name.
    slots[i].state.store(2, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetTemporary(int ticket) {
  if (ticket >= 0) slots[ticket].state.store(0, std::memory_order_release);
}

void RemoveRememberedTemporaries() {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == 2) unlinkat(slot.dir_fd, slot.name, 0);
  }
}

std::stop_token OutsideStop() { return {}; }

int StatusAfterRun(int status) { return status; }

void RemoveTemporariesOnSignals() {
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigfillset(&action.sa_mask);  // one handler at a time: a second signal waits for _exit
  for (int signal_number : kEndingSignals) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace vellorin::platform
