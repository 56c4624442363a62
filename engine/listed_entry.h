// One entry as the walk hands it on: what the index writes of a file or a
// folder.
#pragma once

#include <cstdint>
#include <string_view>

namespace vellorin::engine {

// Texts native, valid during the call they are given in only.
struct ListedEntry {
  std::string_view prefix;  // the folder below the root, each name followed by the separator
  std::string_view name;
  bool folder = false;
  std::int64_t size = 0;   // of a file
  std::int64_t mtime = 0;  // seconds since 1970 UTC; of a folder only with folder_times
};

}  // namespace vellorin::engine
