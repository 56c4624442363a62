#include "engine/indexer.h"

#include <limits>
#include <new>
#include <vector>

#include "engine/read_ahead.h"

namespace vellorin::engine {

namespace {

using platform::DirId;
using platform::EntryKind;
using platform::Error;
using platform::FolderRead;

bool EndsWithSys(std::string_view name) {
  return name.size() >= 4 && name.substr(name.size() - 4) == ".sys";
}

std::string WithSeparator(std::string_view text) {
  std::string out(text);
  if (out.empty() || out.back() != platform::PathSeparator()) out += platform::PathSeparator();
  return out;
}

// A failure inside one folder's walk: raised by the steps, handled by that
// folder's guard.
struct WalkFailure {
  Error error;
};

class Walker {
 public:
  Walker(const std::string& mask, IndexState& state, const RunContext& ctx,
         platform::FileSystem& fs, Host& host)
      : mask_(mask),
        state_(state),
        ctx_(ctx),
        host_(host),
        reads_(fs, ctx.mode == IndexMode::kFilesByMask ? &mask_ : nullptr, ctx.read_ahead_threads) {}

  Total WalkRoot(const std::string& folder) {
    // The root is always entered, whatever it is.
    return Walk(folder, reads_.ReadNow(WithSeparator(folder)), /*check_cycle=*/false).total;
  }

 private:
  struct Result {
    Total total;
    bool entered = true;
  };


  Result Walk(const std::string& folder_in, FolderRead read, bool check_cycle) {
    // The entry prefix is cut from the path as passed in, by the root's length.
    const std::string prefix = folder_in.substr(std::min(folder_in.size(), ctx_.root.size()));
    const std::string folder = WithSeparator(folder_in);
    Result result;

    // A link back to the root or an ancestor: listed by the folder pass of its
    // parent, never entered, so the walk cannot loop.
    if (check_cycle && read.error.ok()) {
      for (const DirId& id : ancestors_) {
        if (id == read.self) return Result{Total{}, false};
      }
    }

    const Error failure = Guarded([&] {
      if (read.error) throw WalkFailure{read.error};
      const DirId self = read.self;
      std::vector<std::string> subfolders;
      FolderPass(folder, prefix, read, subfolders);
      if (ctx_.mode == IndexMode::kFilesByMask) FilePass(prefix, read, result.total);
      read = FolderRead{};  // the names are no longer needed during the descent
      if (ctx_.recursive && !subfolders.empty()) Descend(folder, self, subfolders, result.total);
    });
    if (failure) ReportFailure(failure);
    return result;
  }

  void Descend(const std::string& folder, const DirId& self, std::vector<std::string>& subfolders,
               Total& total) {
    std::vector<std::string> paths;
    paths.reserve(subfolders.size());
    for (const auto& name : subfolders) paths.push_back(folder + name + platform::PathSeparator());
    subfolders = {};
    std::vector<ReadAhead::Ticket> tickets = reads_.Announce(paths);
    ancestors_.push_back(self);
    struct PopOnExit {
      std::vector<DirId>& ids;
      ~PopOnExit() { ids.pop_back(); }
    } pop{ancestors_};
    for (std::size_t i = 0; i < paths.size(); ++i) {
      FolderRead sub_read = reads_.Take(tickets[i]);
      tickets[i].reset();
      Result sub = Walk(paths[i], std::move(sub_read), /*check_cycle=*/true);
      if (sub.entered) AddSubfolderTotal(total, sub.total);
    }
  }

  // Runs one folder's guarded steps; returns the failure they raised, if any.
  template <typename Steps>
  Error Guarded(Steps&& steps) {
    try {
      steps();
    } catch (const WalkFailure& failure) {
      return failure.error;
    } catch (const std::bad_alloc&) {
      return platform::ErrorFromCode(platform::kErrorOutOfMemory);
    }
    return {};
  }

  void FolderPass(const std::string& folder, std::string_view prefix, const FolderRead& read,
                  std::vector<std::string>& subfolders) {
    std::string shown;
    for (const auto& entry : read.names) {
      try {
        ExamineFolderName(folder, prefix, entry, subfolders, shown);
      } catch (const WalkFailure& failure) {
        // A name ending in ".sys" that fails is skipped without a word.
        if (!EndsWithSys(entry.name)) throw;
      } catch (const std::bad_alloc&) {
        if (!EndsWithSys(entry.name)) throw WalkFailure{platform::ErrorFromCode(platform::kErrorOutOfMemory)};
      }
    }
  }

  void ExamineFolderName(const std::string& folder, std::string_view prefix,
                         const platform::ListedName& entry, std::vector<std::string>& subfolders,
                         std::string& shown) {
    if (entry.kind == EntryKind::kUnknown) throw WalkFailure{entry.error};
    if (entry.kind != EntryKind::kDirectory) return;
    subfolders.push_back(entry.name);
    Increment(state_.folder_count);
    if (ctx_.mode == IndexMode::kFoldersOnly) AppendEntry(prefix, entry.name);
    shown.assign(folder);  // the subfolder's full path, no trailing separator
    shown += entry.name;
    host_.SetCurrentObject(shown);
    host_.Yield();
  }

  void FilePass(std::string_view prefix, const FolderRead& read, Total& total) {
    if (read.files_error) throw WalkFailure{read.files_error};
    for (const auto& file : read.files) {
      if (file.error) throw WalkFailure{file.error};
      Increment(state_.file_count);
      AddFileLength(total, file.length);
      AppendEntry(prefix, file.name);
      host_.SetCurrentObject(file.name);
      host_.Yield();
    }
  }

  static void Increment(std::int32_t& counter) {
    if (counter == std::numeric_limits<std::int32_t>::max()) {
      throw WalkFailure{platform::ErrorFromCode(platform::kErrorOverflow)};
    }
    ++counter;
  }

  void AppendEntry(std::string_view prefix, std::string_view name) {
    if (state_.index_list.UpperBound() == std::numeric_limits<std::int32_t>::max()) {
      throw WalkFailure{platform::ErrorFromCode(platform::kErrorOverflow)};
    }
    state_.index_list.Append(prefix, name);
  }

  void ReportFailure(const Error& error) {
    ++state_.failed_folders;
    host_.MessageBox("Error: " + std::to_string(error.number) + " - " + error.description,
                     kMbCritical, "Unexpected Error");
  }

  const std::string mask_;
  IndexState& state_;
  const RunContext& ctx_;
  Host& host_;
  ReadAhead reads_;
  std::vector<DirId> ancestors_;
};

}  // namespace

Total IndexFolder(const std::string& folder, const std::string& mask, IndexState& state,
                  const RunContext& ctx, platform::FileSystem& fs, Host& host) {
  Walker walker(mask, state, ctx, fs, host);
  return walker.WalkRoot(folder);
}

}  // namespace vellorin::engine
