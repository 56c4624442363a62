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

// The run was stopped: unwinds the whole walk.
struct WalkStopped {};

// The walk keeps its own stack of open folders rather than recursing, so a
// tree thousands of folders deep costs heap, not call stack.
class Walker {
 public:
  Walker(const std::string& mask, IndexState& state, const RunContext& ctx,
         platform::FileSystem& fs, Host& host)
      : mask_(mask),
        state_(state),
        ctx_(ctx),
        host_(host),
        reads_(fs, ctx.mode == IndexMode::kFilesByMask ? &mask_ : nullptr, ctx.recursive,
               ctx.read_ahead_threads) {}

  Total WalkRoot(const std::string& folder) {
    // The root is always entered, whatever it is.
    ReadAhead::Ticket root = reads_.Root(WithSeparator(folder));
    std::vector<ReadAhead::Ticket> children;
    FolderRead read = reads_.Take(root, &children);
    Entered entered = Enter(folder, std::move(read), std::move(children), /*check_cycle=*/false);
    if (!entered.descends) return entered.total;
    for (;;) {
      CheckStop();
      Frame& top = stack_.back();
      if (top.next < top.children.size()) {
        ReadAhead::Ticket job = std::move(top.children[top.next++]);
        FolderRead sub_read;
        std::vector<ReadAhead::Ticket> grandchildren;
        const Error failure = Guarded([&] { sub_read = reads_.Take(job, &grandchildren); });
        if (failure) {
          // The descent itself failed: this folder's walk ends here.
          ReportFailure(top.folder, failure);
          reads_.Discard(top.children);
          continue;
        }
        const std::string path = ReadAhead::Dir(job);
        job.reset();
        Entered child = Enter(path, std::move(sub_read), std::move(grandchildren),
                              /*check_cycle=*/true);  // may grow stack_
        if (child.entered && !child.descends) AddSubfolderTotal(stack_.back().total, child.total);
        continue;
      }
      const Total total = top.total;
      stack_.pop_back();
      if (stack_.empty()) return total;
      AddSubfolderTotal(stack_.back().total, total);
    }
  }

 private:
  // A folder whose subfolders are being walked.
  struct Frame {
    std::string folder;  // with the separator
    DirId self;
    Total total;
    std::vector<ReadAhead::Ticket> children;  // one per subfolder, in order
    std::size_t next = 0;
  };

  struct Entered {
    bool entered = true;    // false: a link back to an ancestor, not walked
    bool descends = false;  // a Frame was pushed; its total comes when it is done
    Total total;
  };

  // Runs the two passes of one folder. Returns its total, or pushes a Frame
  // when its subfolders are to be walked.
  Entered Enter(const std::string& folder_in, FolderRead read,
                std::vector<ReadAhead::Ticket> children, bool check_cycle) {
    // The entry prefix is cut from the path as passed in, by the root's length.
    const std::string prefix = folder_in.substr(std::min(folder_in.size(), ctx_.root.size()));
    const std::string folder = WithSeparator(folder_in);

    // A link back to the root or an ancestor: listed by the folder pass of its
    // parent, never entered, so the walk cannot loop.
    if (check_cycle && read.error.ok()) {
      for (const Frame& ancestor : stack_) {
        if (ancestor.self == read.self) {
          reads_.Discard(children);
          return Entered{false, false, {}};
        }
      }
    }

    Frame frame;
    std::size_t subfolder_count = 0;
    const Error failure = Guarded([&] {
      if (read.error) throw WalkFailure{read.error};
      frame.self = read.self;
      subfolder_count = FolderPass(folder, prefix, read);
      if (ctx_.mode == IndexMode::kFilesByMask) FilePass(prefix, read, frame.total);
    });
    if (failure) ReportFailure(folder, failure);
    if (failure || !ctx_.recursive || subfolder_count == 0) {
      reads_.Discard(children);
      return Entered{true, false, frame.total};
    }
    // Every subfolder the folder pass met has its read queued, in the same
    // order: the passes ran through, so no name was skipped.
    frame.folder = folder;
    frame.children = std::move(children);
    stack_.push_back(std::move(frame));
    return Entered{true, true, {}};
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

  // Returns the number of subfolders met.
  std::size_t FolderPass(const std::string& folder, std::string_view prefix,
                         const FolderRead& read) {
    std::string shown;
    std::size_t met = 0;
    for (const auto& entry : read.names) {
      try {
        met += ExamineFolderName(folder, prefix, entry, shown);
      } catch (const WalkFailure& failure) {
        // A name ending in ".sys" that fails is skipped without a word.
        if (!EndsWithSys(entry.name)) throw;
      } catch (const std::bad_alloc&) {
        if (!EndsWithSys(entry.name))
          throw WalkFailure{platform::ErrorFromCode(platform::kErrorOutOfMemory)};
      }
    }
    return met;
  }

  // Returns 1 when the name is a subfolder.
  std::size_t ExamineFolderName(const std::string& folder, std::string_view prefix,
                                const platform::ListedName& entry, std::string& shown) {
    if (entry.kind == EntryKind::kUnknown) throw WalkFailure{entry.error};
    if (entry.kind != EntryKind::kDirectory) return 0;
    Increment(state_.folder_count);
    if (ctx_.mode == IndexMode::kFoldersOnly) AppendEntry(prefix, entry.name);
    shown.assign(folder);  // the subfolder's full path, no trailing separator
    shown += entry.name;
    host_.CurrentObject(shown);
    host_.Yield();
    CheckStop();
    return 1;
  }

  void FilePass(std::string_view prefix, const FolderRead& read, Total& total) {
    if (read.files_error) throw WalkFailure{read.files_error};
    for (const auto& file : read.files) {
      if (file.error) throw WalkFailure{file.error};
      Increment(state_.file_count);
      AddFileLength(total, file.length);
      AppendEntry(prefix, file.name);
      host_.CurrentObject(file.name);
      host_.Yield();
      CheckStop();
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

  void CheckStop() const {
    if (ctx_.stop.stop_requested()) throw WalkStopped{};
  }

  void ReportFailure(const std::string& folder, const Error& error) {
    ++state_.failed_folders;
    host_.FolderFailed(folder, error);
  }

  const std::string mask_;
  IndexState& state_;
  const RunContext& ctx_;
  Host& host_;
  ReadAhead reads_;
  std::vector<Frame> stack_;
};

}  // namespace

Total IndexFolder(const std::string& folder, const std::string& mask, IndexState& state,
                  const RunContext& ctx, platform::FileSystem& fs, Host& host) {
  Walker walker(mask, state, ctx, fs, host);
  try {
    return walker.WalkRoot(folder);
  } catch (const WalkStopped&) {
    return {};
  }
}

}  // namespace vellorin::engine
