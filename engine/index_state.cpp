#include "engine/index_state.h"

#include <algorithm>

namespace vellorin::engine {

namespace {
constexpr std::size_t kBlockSize = 1 << 20;
}  // namespace

void EntryList::Clear() {
  blocks_.clear();
  refs_.clear();
  used_ = capacity_ = 0;
}

void EntryList::Append(std::string_view prefix, std::string_view name) {
  const std::size_t length = prefix.size() + name.size();
  if (capacity_ - used_ < length) {
    // An entry never straddles two blocks; a huge one gets a block of its own.
    capacity_ = std::max(kBlockSize, length);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  std::copy(prefix.begin(), prefix.end(), at);
  std::copy(name.begin(), name.end(), at + prefix.size());
  refs_.push_back(Ref{static_cast<std::uint32_t>(blocks_.size() - 1),
                      static_cast<std::uint32_t>(used_), static_cast<std::uint32_t>(length)});
  used_ += length;
}

std::string_view EntryList::Entry(std::int32_t i) const {
  const Ref& ref = refs_[static_cast<std::size_t>(i) - 1];
  return std::string_view(blocks_[ref.block].get() + ref.offset, ref.length);
}

std::vector<std::string> EntryList::ToVector() const {
  std::vector<std::string> out;
  out.reserve(refs_.size());
  for (std::int32_t i = 1; i <= UpperBound(); ++i) out.emplace_back(Entry(i));
  return out;
}

void AddFileLength(Total& total, std::int64_t length) { total = total.value_or(0) + length; }

void AddSubfolderTotal(Total& total, const Total& sub) {
  // empty + empty is the number 0: a folder that entered a subfolder always
  // reports a number.
  total = total.value_or(0) + sub.value_or(0);
}

}  // namespace vellorin::engine
