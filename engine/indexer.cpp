#include "engine/indexer.h"

#include <limits>

#include "engine/walk.h"

namespace vellorin::engine {

namespace {

std::string WithSeparator(std::string_view text) {
  std::string out(text);
  if (out.empty() || out.back() != platform::PathSeparator()) out += platform::PathSeparator();
  return out;
}

// Adds one to a counter; false when it is at its limit.
bool Increment(std::int32_t& counter) {
  if (counter == std::numeric_limits<std::int32_t>::max()) return false;
  ++counter;
  return true;
}

}  // namespace

Total IndexFolder(const std::string& folder, const std::string& mask, IndexState& state,
                  const RunContext& ctx, platform::FileSystem& fs, Host& host, EntrySink& sink) {
  const bool files = ctx.mode == IndexMode::kFilesByMask;
  WalkOptions options{files ? &mask : nullptr, ctx.recursive, ctx.read_ahead_threads, ctx.stop};
  Walk walk(WithSeparator(folder), options, fs);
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
        if (!files) sink.Entry(event.prefix, event.name);
        shown.assign(event.folder);  // the subfolder's full path, no trailing separator
        shown += event.name;
        host.CurrentObject(shown);
        break;
      case WalkEvent::Kind::kFile:
        if (!Increment(state.file_count)) {
          walk.Refuse(platform::ErrorFromCode(platform::kErrorOverflow));
          continue;
        }
        sink.Entry(event.prefix, event.name);
        host.CurrentObject(event.name);
        break;
      case WalkEvent::Kind::kFailure:
        ++state.failed_folders;
        host.FolderFailed(event.folder, event.error);
        continue;
    }
    host.RefreshDisplay();
    if (ctx.stop.stop_requested()) return {};
  }
  if (ctx.stop.stop_requested()) return {};
  return walk.total();
}

}  // namespace vellorin::engine
