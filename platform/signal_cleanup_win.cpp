// Windows has neither the POSIX signals nor SIGXFSZ: a console's Ctrl+C or
// Ctrl+Break ends the process through the default console handler, and no
// handler is installed here.
#include "platform/signal_cleanup.h"

namespace vellorin::platform {

void RemoveTemporariesOnSignals() {}

}  // namespace vellorin::platform
