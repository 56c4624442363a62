#include "engine/index_state.h"

namespace vellorin::engine {

void AddFileLength(Total& total, std::int64_t length) {
  // A length is never negative; one that were would count as 0.
  total = total.value_or(0);
  *total += static_cast<std::uint64_t>(length < 0 ? 0 : length);
}

void AddSubfolderTotal(Total& total, const Total& sub) {
  // empty + empty is the number 0: a folder that entered a subfolder always
  // reports a number.
  total = total.value_or(0);
  *total += sub.value_or(0);
}

}  // namespace vellorin::engine
