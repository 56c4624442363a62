// The order in which a listing returns a folder's names, the same on every
// machine and in every locale: names compared by their simple-uppercased form
// code point by code point, ties broken by plain code-point order; names that
// are not valid UTF-8 come after all valid ones, ordered by their bytes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vellorin::platform {

// True when a comes before b.
bool NameLess(std::string_view a, std::string_view b);

// The positions of names in that order, into *order (its buffer reused):
// the i-th name is names[(*order)[i]].
void SortedOrder(const std::vector<std::string_view>& names, std::vector<std::uint32_t>* order);

}  // namespace vellorin::platform
