// The index state: what the walk produces and the template parameters read.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/number_format.h"

namespace vellorin::engine {

enum class IndexMode {
  kFilesByMask = 0,  // list the files that match the mask
  kFoldersOnly = 1,  // list the subfolders
};

// A folder total: empty, or a number of bytes (128 bits: never negative, exact
// for any tree).
using Total = std::optional<platform::Uint128>;

// The entries themselves are not kept: the run writes them out as the walk
// meets them.
struct IndexState {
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
