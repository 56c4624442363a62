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

Total IndexFolder(const std::string& folder, IndexState& state, const RunContext& ctx,
                  platform::FileSystem& fs, Host& host, EntrySink& sink) {
  const bool files = ctx.mode == IndexMode::kFilesByMask;
  WalkOptions options = ctx.walk;
  if (!files) options.mask = nullptr;
  Walk walk(folder, options, fs);
  sink.RootListed();
  std::string shown;
  WalkEvent event;
  while (walk.Next(&event)) {
    switch (event.kind) {
      case WalkEvent::Kind::kSubfolder:
        if (!Increment(state.folder_count)) {
          walk.Refuse(platform::ErrorFromCode(platform::kErrorOverflow));
          continue;
        }
        shown.assign(event.folder);  // the subfolder's full path, no trailing separator
        shown += event.name;
        if (!files) {
          ListedEntry entry{event.prefix, event.name, true};
          if (ctx.folder_times) entry.mtime = fs.GetAttributes(shown).mtime;
          sink.Entry(entry);
        }
        host.CurrentObject(shown);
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
    if (ctx.walk.stop.stop_requested()) return {};
  }
  if (ctx.walk.stop.stop_requested()) return {};
  return walk.total();
}

}  // namespace vellorin::engine
