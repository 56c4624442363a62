// The directory walker as the index run uses it: the walk's events counted,
// listed, shown and reported.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>

#include "engine/host.h"
#include "engine/index_state.h"
#include "engine/listed_entry.h"
#include "engine/run_options.h"
#include "platform/file_system.h"

namespace vellorin::engine {

// Takes the entries of a walk as they are met.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  // The root folder has been listed; no entry has come yet.
  virtual void RootListed() {}
  virtual void Entry(const ListedEntry& entry) = 0;
};

// Walks folder (native, ending in the separator) by options (its mode, mask
// and recursion) and, when recursive, the folders below it. Gives each entry
// to sink, counts files and folders into state.file_count /
// state.folder_count, shows each subfolder and file through host and reports
// failed folders there, and returns the total length of the listed files.
// Once stop is requested, the walk ends at the next entry and returns {}.
Total IndexFolder(const std::string& folder, IndexState& state, const RunOptions& options,
                  const std::stop_token& stop, platform::FileSystem& fs, Host& host,
                  EntrySink& sink);

}  // namespace vellorin::engine
