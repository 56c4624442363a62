#include "engine/index_state.h"

namespace vellorin::engine {

void EntryList::Clear() {
  arena_.clear();
  ends_.clear();
}

void EntryList::Append(std::string_view prefix, std::string_view name) {
  arena_.append(prefix);
  arena_.append(name);
  ends_.push_back(arena_.size());
}

std::string_view EntryList::Entry(std::int32_t i) const {
  const std::size_t index = static_cast<std::size_t>(i) - 1;
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(arena_).substr(begin, ends_[index] - begin);
}

std::vector<std::string> EntryList::ToVector() const {
  std::vector<std::string> out;
  out.reserve(ends_.size());
  for (std::int32_t i = 1; i <= UpperBound(); ++i) out.emplace_back(Entry(i));
  return out;
}

void AddFileLength(Total& total, std::int64_t length) {
  total = total.value_or(0) + length;
}

void AddSubfolderTotal(Total& total, const Total& sub) {
  // empty + empty is the number 0: a folder that entered a subfolder always
  // reports a number.
  total = total.value_or(0) + sub.value_or(0);
}

}  // namespace vellorin::engine
