// The directory walker as the index run uses it: the walk's events counted,
// listed, shown and reported.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>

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

// Takes the entries of a walk as they are met.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  // The root folder has been listed; no entry has come yet.
  virtual void RootListed() {}
  // One entry: prefix (the folder below the root, each name followed by the
  // separator) and the name; native bytes, valid during the call only.
  virtual void Entry(std::string_view prefix, std::string_view name) = 0;
};

// Walks folder (native, separator added if missing) and, if ctx.recursive, the
// folders below it. Gives each entry to sink, counts files and folders into
// state.file_count / state.folder_count, shows each subfolder and file through
// host and reports failed folders there, and returns the total length of the
// listed files. mask is UTF-8. A stopped walk returns early.
Total IndexFolder(const std::string& folder, const std::string& mask, IndexState& state,
                  const RunContext& ctx, platform::FileSystem& fs, Host& host, EntrySink& sink);

}  // namespace vellorin::engine
