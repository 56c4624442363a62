// The temporary files that exist under a name, for removal from a signal
// handler: each is kept as its folder's descriptor and a short name, so that
// removing it needs no memory and no path of any length.
#pragma once

#include <string_view>

namespace vellorin::platform {

// Registers the temporary `name` (at most 31 bytes) in the folder dir_fd,
// which must stay open until Forget. Returns a ticket for Forget, or -1 when
// every slot is taken (then nothing removes it on a signal).
int RememberTemporary(int dir_fd, std::string_view name);

// The temporary is gone or has become the file: a signal leaves it alone.
void ForgetTemporary(int ticket);

// Removes every registered temporary. Async-signal-safe.
void RemoveRememberedTemporaries();

}  // namespace vellorin::platform
