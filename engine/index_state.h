// The index state: what the walk produces and the template parameters read.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellorin::engine {

enum class IndexMode {
  kFilesByMask = 0,  // list the files that match the mask
  kFoldersOnly = 1,  // list the subfolders
};

// The listed entries, paths relative to the indexed folder, in walk order.
// Kept in fixed blocks rather than a string each, and never moved once
// written: a large tree holds millions, and growing one buffer by copying
// would double the peak memory. Entry numbers run from 1 to UpperBound();
// there is no entry 0.
class EntryList {
 public:
  void Clear();
  void Append(std::string_view prefix, std::string_view name);
  std::int32_t UpperBound() const { return static_cast<std::int32_t>(refs_.size()); }
  std::string_view Entry(std::int32_t i) const;  // 1 <= i <= UpperBound()
  std::vector<std::string> ToVector() const;     // all entries, for tests

 private:
  struct Ref {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;      // bytes used in the last block
  std::size_t capacity_ = 0;  // size of the last block
  std::deque<Ref> refs_;
};

// A folder total: empty, or a number of bytes.
using Total = std::optional<std::int64_t>;

struct IndexState {
  EntryList index_list;
  Total total_size;  // empty until a walk returns
  std::int32_t file_count = 0;
  std::int32_t folder_count = 0;
  // Folders whose walk ended early on an error (each cost one message).
  std::int32_t failed_folders = 0;
};

// Adds a file's length to a total (empty + n = n).
void AddFileLength(Total& total, std::int64_t length);
// Adds a subfolder's returned total (empty + empty = 0).
void AddSubfolderTotal(Total& total, const Total& sub);

}  // namespace vellorin::engine
