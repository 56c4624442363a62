/*
 * Measures a name in bytes, so a two-byte UTF-8 letter counts two.
 */
#include "platform/file_name_length.h"

namespace vellorin::platform {

std::size_t NameLength(std::string_view native) { return native.size(); }

}  // namespace vellorin::platform
