// Number texts of the template parameters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellorin::platform {

// The user's locale group separator in the system encoding; "," where the
// locale defines none (C, POSIX, C.UTF-8).
std::string LocaleGroupSeparator();

// value with its digits grouped in threes by separator, at least one digit,
// a leading "-" when negative: 1234567 -> "1,234,567".
std::string FormatGrouped(std::int64_t value, std::string_view separator);

}  // namespace vellorin::platform
