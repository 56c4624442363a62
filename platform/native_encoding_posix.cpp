// On POSIX names are kept in the locale's codeset, which is also the system
// encoding of the index file: nothing to convert.
#include "platform/encoding.h"

namespace vellorin::platform {

bool NativeIsSystemEncoding() { return true; }

std::string NativeToSystem(std::string_view native) { return std::string(native); }

std::string NativeToSystemWithReferences(std::string_view native) { return std::string(native); }

std::string SystemToNative(std::string_view system) { return std::string(system); }

}  // namespace vellorin::platform
