#include "platform/arguments.h"

namespace vellorin::platform {

// argv holds the bytes as they were given: native already.
std::vector<std::string> NativeArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

}  // namespace vellorin::platform
