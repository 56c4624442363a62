// The directory walker.
#pragma once

#include <stop_token>
#include <string>

#include "engine/host.h"
#include "engine/index_state.h"
#include "platform/file_system.h"

namespace vellorin::engine {

// The run settings the walker sees at every level.
struct RunContext {
  std::string root;  // the run's folder, native, with a trailing separator
  IndexMode mode = IndexMode::kFilesByMask;
  bool recursive = false;
  unsigned read_ahead_threads = 0;  // 0: read folders on the calling thread only
  std::stop_token stop;             // once requested, the walk ends at the next entry
};

// Walks folder (native, separator added if missing) and, if ctx.recursive, the
// folders below it. Appends the entries to state.index_list, counts files and
// folders into state.file_count / state.folder_count, reports progress and
// failures through host, and returns the total length of the listed files.
// mask is UTF-8. A stopped walk returns early with what it gathered.
Total IndexFolder(const std::string& folder, const std::string& mask, IndexState& state,
                  const RunContext& ctx, platform::FileSystem& fs, Host& host);

}  // namespace vellorin::engine
