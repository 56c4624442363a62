#include "platform/file_name_length.h"
#include "platform/utf8.h"

namespace vellorin::platform {

// Native names are UTF-8 here; the volume counts UTF-16 units.
std::size_t NameLength(std::string_view native) { return Utf16Length(native); }

}  // namespace vellorin::platform
