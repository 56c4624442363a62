// The index state: what the walk produces and the template parameters read.
#pragma once

#include <cstdint>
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
// Kept in one arena rather than a string each: a large tree holds millions.
// Entry numbers run from 1 to UpperBound(); there is no entry 0.
class EntryList {
 public:
  void Clear();
  void Append(std::string_view prefix, std::string_view name);
  std::int32_t UpperBound() const { return static_cast<std::int32_t>(ends_.size()); }
  std::string_view Entry(std::int32_t i) const;  // 1 <= i <= UpperBound()
  std::vector<std::string> ToVector() const;     // all entries, for tests

 private:
  std::string arena_;
  std::vector<std::size_t> ends_;  // end offset of each entry in arena_
};

// A folder total: empty, or a number of bytes.
using Total = std::optional<std::int64_t>;

struct IndexState {
  EntryList index_list;
  Total total_size;             // empty until a walk returns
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
