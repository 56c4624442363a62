// The directory walk as a stream of events: each subfolder and file met, in
// walk order, and each folder whose walk ended on a failure. It neither
// counts, nor keeps entries, nor shows anything: that is its consumer's.
//
// Order: a folder's subfolders (the folder pass), then its files matching the
// mask (the file pass, only with a mask), then, when recursive, the walks of
// its subfolders one after another in the order the folder pass met them.
// Names come in the listing's order.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/index_state.h"
#include "engine/read_ahead.h"
#include "platform/file_system.h"
#include "platform/mask.h"

namespace vellorin::engine {

struct WalkEvent {
  enum class Kind : std::uint8_t {
    kSubfolder,  // the folder pass met a subfolder: name
    kFile,       // the file pass met a file: name and length
    kFailure,    // the walk of folder ended early: error
  };
  Kind kind = Kind::kSubfolder;
  // The folder the event is in (for a failure: the folder that failed), its
  // path ending in the separator.
  std::string_view folder;
  // Of a subfolder: its path, folder followed by name (no separator).
  std::string_view path;
  // The part of folder below the root: "" for the root, else names each
  // followed by the separator.
  std::string_view prefix;
  std::string_view name;
  std::int64_t length = 0;
  platform::Error error;
  std::int64_t mtime = 0;  // of a file: last modified, seconds since 1970 UTC
};

struct WalkOptions {
  const platform::MaskList* mask = nullptr;  // null: no file pass
  bool recursive = false;
  unsigned read_ahead_threads = 0;  // 0: every folder is read on the caller's thread
  std::stop_token stop;             // stops the reading ahead; the consumer stops asking
  // Called with a folder's path (ending in the separator) just before the
  // walk takes its listing, which may mean waiting while a large folder is
  // read: the root's (in the constructor), then each subfolder's it enters.
  std::function<void(std::string_view folder)> entering;
};

class Walk {
 public:
  // root is a folder path ending in the separator; it is always entered.
  Walk(const std::string& root, const WalkOptions& options, platform::FileSystem& fs);

  // The next event, or false when the walk is over. The event's texts stay
  // valid until the next call.
  bool Next(WalkEvent* event);

  // The consumer could not take the last subfolder or file event (a counter
  // at its limit). A subfolder whose name ends in ".sys" is then skipped
  // without a word and never entered; anything else is a failure of the
  // folder it is in, which is the next event.
  void Refuse(platform::Error error);

  // The root's total, once Next has returned false: the lengths of the files
  // met (less the refused ones), by the rules of AddFileLength and
  // AddSubfolderTotal.
  const Total& total() const { return total_; }

 private:
  enum class Phase : std::uint8_t { kNames, kFiles, kSubfolders, kDone };

  // A folder being walked. Its path is the start of path_, up to end.
  struct Frame {
    std::size_t end = 0;
    platform::DirId self;                     // when on_path
    platform::FolderRead read;                // emptied once both passes are done
    std::vector<ReadAhead::Ticket> children;  // one per subfolder met, in order
    Phase phase = Phase::kNames;
    std::size_t next_name = 0;
    std::size_t next_file = 0;
    std::size_t next_child = 0;
    std::size_t subfolders = 0;  // met by the folder pass
    bool in_link = false;        // reached through a link, or below such a folder
    bool on_path = false;        // self is in on_path_
    Total total;
  };

  struct DirIdHash {
    std::size_t operator()(const platform::DirId& id) const {
      return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
    }
  };

  // Starts the walk of a folder read, the subfolder name (followed by the
  // separator) of the top folder, or the root: pushes its frame.
  void Enter(std::string_view name, ReadAhead::Taken taken, bool in_link);
  // Whether a subfolder of the top folder is entered (see docs/walk-rules.md):
  // not when it is one of the folders it lies in, nor when it is the root or
  // one of the folders the root lies in, nor when it is reached through a
  // link (or lies below such a folder) and was entered that way before, nor
  // when a link leads off the root's file system.
  bool MayEnter(const ReadAhead::Ticket& job, const ReadAhead::Taken* taken, bool in_link);
  // Ends the top folder's walk on error; the failure is the next event.
  void Fail(platform::Error error);
  // Finishes the top folder: its total goes to its parent.
  void Pop();
  // The steps of Next, each on the top folder: true when *event was set.
  // NextName and NextFile give the folder and file passes' next event;
  // NextSubfolder enters the next subfolder, or pops the folder when none is
  // left, and gives none.
  bool NextName(Frame& frame, WalkEvent* event);
  bool NextFile(Frame& frame, WalkEvent* event);
  void NextSubfolder(Frame& frame);
  // Sets *event to the pending failure.
  void GiveFailure(WalkEvent* event);
  // The frame's folder, and the part of it below the root.
  std::string_view Folder(const Frame& frame) const {
    return std::string_view(path_).substr(0, frame.end);
  }
  std::string_view Prefix(const Frame& frame) const { return Folder(frame).substr(root_length_); }
  // Sets *event to a subfolder or file event.
  void Give(WalkEvent* event, WalkEvent::Kind kind, const Frame& frame, std::string_view name,
            std::int64_t length);

  const std::size_t root_length_;
  const WalkOptions options_;
  ReadAhead reads_;
  std::vector<Frame> stack_;
  // The top folder's path, each folder's name added as it is entered; a
  // subfolder event's name follows it.
  std::string path_;
  std::uint64_t root_device_ = 0;
  // The root and every folder it lies in, taken as the walk starts.
  std::unordered_set<platform::DirId, DirIdHash> enclosing_;
  // The folders entered through links, or below a folder entered so.
  std::unordered_set<platform::DirId, DirIdHash> linked_;
  // The folders of the stack.
  std::unordered_set<platform::DirId, DirIdHash> on_path_;
  Total total_;
  // The last event given, for Refuse.
  WalkEvent::Kind last_kind_ = WalkEvent::Kind::kFailure;
  std::int64_t pending_length_ = 0;  // of the last file, added at the next call
  bool pending_file_ = false;
  platform::Error pending_failure_;  // of the top folder, reported by the next call
};

}  // namespace vellorin::engine
