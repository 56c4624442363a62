/*
 * Turns the events of a walk into the results of a run, in the order the walk yields them. A
 * subfolder or file is counted in state first, then handed to sink, then shown through host;
 * subfolders reach sink in folder mode alone. A failure is counted and reported, and the walk goes
 * on. A stop request makes the result empty, whatever was added up so far.
 */
#include "engine/indexer.h"

#include <limits>

#include "engine/walk.h"

namespace vellorin::engine {

namespace {

// Adds one to a counter; false when it is at its limit.
bool Increment(std::int32_t& counter) {
  if (counter == std::numeric_limits<std::int32_t>::max()) return false;
  ++counter;
  return true;
}

}  // namespace

Total IndexFolder(const std::string& folder, IndexState& state, const RunOptions& options,
                  const std::stop_token& stop, platform::FileSystem& fs, Host& host,
                  EntrySink& sink) {
  const bool files = options.mode == IndexMode::kFilesByMask;
  const WalkOptions walk_options{options.mask ? &*options.mask : nullptr, options.recursive,
                                 options.read_ahead_threads, stop,
                                 [&host](std::string_view dir) { host.ReadingFolder(dir); }};
  Walk walk(folder, walk_options, fs);
  sink.RootListed();
  WalkEvent event;
  while (walk.Next(&event)) {
    switch (event.kind) {
      case WalkEvent::Kind::kSubfolder:
        // Counting comes first: at 2147483647 the entry is refused, neither listed nor shown, and
        // the counter keeps its value.
        if (!Increment(state.folder_count)) {
          walk.Refuse(platform::ErrorFromCode(platform::kErrorOverflow));
          continue;
        }
        if (!files) {
          ListedEntry entry{event.prefix, event.name, true};
          if (options.folder_times) entry.mtime = fs.GetAttributes(std::string(event.path)).mtime;
          sink.Entry(entry);
        }
        host.CurrentObject(event.path);
        break;
      case WalkEvent::Kind::kFile:
        if (!Increment(state.file_count)) {
          walk.Refuse(platform::ErrorFromCode(platform::kErrorOverflow));
          continue;
        }
        sink.Entry(ListedEntry{event.prefix, event.name, false, event.length, event.mtime});
        host.CurrentObject(event.name);
        break;
      case WalkEvent::Kind::kFailure:
        ++state.failed_folders;
        host.FolderFailed(event.folder, event.error);
        continue;
    }
    host.RefreshDisplay();
    if (stop.stop_requested()) return {};
  }
  // A failure skips the check inside the loop, so a stop requested during the last events is
  // noticed here.
  if (stop.stop_requested()) return {};
  return walk.total();
}

}  // namespace vellorin::engine
