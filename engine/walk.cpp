/*
 * Walks a folder tree as a state machine over an explicit stack, so depth costs heap memory and
 * not call stack. The constructor reads and enters the root; each call of Next then works on the
 * top frame, through its names, its files if there is a mask, and its subfolders, until one step
 * yields an event. Failures are parked in pending_failure_ and handed out before anything else
 * happens. A finished frame is popped and its total added to its parent's. Refuse concerns the
 * event just given, so it must be called before the next Next.
 */
#include "engine/walk.h"

#include <new>
#include <utility>

namespace vellorin::engine {

namespace {

using platform::EntryKind;
using platform::Error;
using platform::FolderRead;

bool EndsWithSys(std::string_view name) {
  return name.size() >= 4 && name.substr(name.size() - 4) == ".sys";
}

Error OutOfMemory() { return platform::ErrorFromCode(platform::kErrorOutOfMemory); }

// Asks for the memory of a read made on another processor all at once, so
// that the passes do not meet one cache miss after another.
void Prefetch(const void* data, std::size_t bytes) {
  constexpr std::size_t kLine = 64;
  constexpr std::size_t kMaxBytes = 64 * kLine;
  const char* const start = static_cast<const char*>(data);
  // One request per cache line, at most 64 of them: 200 bytes touch offsets 0, 64, 128 and 192.
  for (std::size_t at = 0; at < bytes && at < kMaxBytes; at += kLine) {
    __builtin_prefetch(start + at);
  }
}

}  // namespace

Walk::Walk(const std::string& root, const WalkOptions& options, platform::FileSystem& fs)
    : root_length_(root.size()),
      options_(options),
      reads_(fs, options.mask, options.recursive, options.read_ahead_threads, options.stop) {
  ReadAhead::Ticket job = reads_.Root(root);
  for (const platform::DirId& id : fs.EnclosingFolders(root)) enclosing_.insert(id);
  ReadAhead::Taken taken;
  if (options_.entering) options_.entering(root);
  try {
    taken = reads_.Take(job);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes a failed read of the root, so the first Next reports it
    // instead of the constructor throwing.
    taken = ReadAhead::Taken{};
    taken.read.error = OutOfMemory();
  }
  root_device_ = taken.read.self.device;
  Enter(root, std::move(taken), /*in_link=*/false);
}

void Walk::Enter(std::string_view name, ReadAhead::Taken taken, bool in_link) {
  // Cuts off whatever followed the parent's path, such as the name of its last subfolder event.
  // With "/a/b/" on top (end 5), entering "c/" gives "/a/b/c/" and end 7.
  path_.resize(stack_.empty() ? 0 : stack_.back().end);
  path_ += name;
  Frame& frame = stack_.emplace_back();
  frame.end = path_.size();
  frame.in_link = in_link;
  const Error error = taken.read.error;
  if (error.ok()) {
    frame.self = taken.read.self;
    // False if the identity was already in the set; Pop then leaves it there for the frame that
    // added it.
    frame.on_path = on_path_.insert(frame.self).second;
  }
  frame.read = std::move(taken.read);
  frame.children = std::move(taken.children);
  const platform::FolderRead& read = frame.read;
  Prefetch(read.names.data(), read.names.size() * sizeof(platform::ListedName));
  Prefetch(read.files.data(), read.files.size() * sizeof(platform::ListedFile));
  Prefetch(read.text.data(), read.text.size());
  // Last, because Fail works on the top frame and gives up the read and children stored in it
  // above.
  if (error) Fail(error);
}

// Called twice for a subfolder: before the read with its ticket, which can rule out only links, by
// their target, and after it with the listing, by the identity actually read. The second call also
// records folders reached through links, so it must run just once per read. With links "one" and
// "two" to the same folder, "one" is read and recorded, and "two" is then turned down unread.
bool Walk::MayEnter(const ReadAhead::Ticket& job, const ReadAhead::Taken* taken, bool in_link) {
  if (!taken) {
    // Before reading: a link off the root's file system, or to a folder
    // entered through a link before, is not even read.
    if (!ReadAhead::ThroughLink(job)) return true;
    const platform::DirId target = ReadAhead::Target(job);
    return target.device == root_device_ && !enclosing_.contains(target) &&
           !on_path_.contains(target) && !linked_.contains(target);
  }
  const platform::DirId& self = taken->read.self;
  // A failed read passes both checks, so that Enter can report its error.
  if (taken->read.error.ok() && (enclosing_.contains(self) || on_path_.contains(self))) {
    return false;
  }
  if (!in_link || taken->read.error) return true;
  return linked_.insert(taken->read.self).second;
}

// The frame stays on the stack, since GiveFailure still needs its path; kDone makes Next pop it
// afterwards, and what it had totalled so far still reaches its parent. The error is taken by
// value because NextFile passes one that lives in the read recycled here.
void Walk::Fail(Error error) {
  Frame& frame = stack_.back();
  pending_failure_ = std::move(error);
  frame.phase = Phase::kDone;
  reads_.Recycle(frame.read);
  reads_.Discard(frame.children);
}

void Walk::Pop() {
  Frame& frame = stack_.back();
  reads_.Discard(frame.children);
  const Total total = frame.total;
  if (frame.on_path) on_path_.erase(frame.self);
  stack_.pop_back();
  // Only the pop that empties the stack sets the walk's total.
  if (stack_.empty()) {
    total_ = total;
  } else {
    AddSubfolderTotal(stack_.back().total, total);
  }
}

void Walk::Give(WalkEvent* event, WalkEvent::Kind kind, const Frame& frame, std::string_view name,
                std::int64_t length) {
  // Field by field: this runs for every entry, and a whole new event would
  // be built and moved each time.
  event->kind = kind;
  if (kind == WalkEvent::Kind::kSubfolder) {
    path_.resize(frame.end);
    path_ += name;
    event->path = path_;
  }
  // The views are taken after path_ has grown, as appending may move its buffer.
  event->folder = Folder(frame);
  event->prefix = Prefix(frame);
  event->name = name;
  event->length = length;
  if (event->error) event->error = Error{};
  last_kind_ = kind;
}

void Walk::Refuse(Error error) {
  Frame& frame = stack_.back();
  // NextName has already advanced both counters. After a folder "a", a file and a folder "b.sys",
  // next_name is 3 and subfolders is 2, so the refused name is at index 2 and its ticket at index
  // 1.
  if (last_kind_ == WalkEvent::Kind::kSubfolder &&
      EndsWithSys(frame.read.Name(frame.read.names[frame.next_name - 1].name))) {
    // Skipped: its read is not wanted, and it is never entered.
    const std::size_t child = frame.subfolders - 1;
    if (child < frame.children.size()) {
      // The emptied slot stays in place, so later tickets keep their positions and NextSubfolder
      // passes over it.
      std::vector<ReadAhead::Ticket> skipped{std::move(frame.children[child])};
      reads_.Discard(skipped);
    }
    return;
  }
  // The refused file's length must not be added by the next call.
  pending_file_ = false;
  Fail(std::move(error));
}

void Walk::GiveFailure(WalkEvent* event) {
  const Frame& frame = stack_.back();
  *event = WalkEvent{WalkEvent::Kind::kFailure,  Folder(frame), {}, Prefix(frame), {}, 0,
                     std::move(pending_failure_)};
  // Cleared explicitly, or Next would report the same failure again.
  pending_failure_ = Error{};
  last_kind_ = WalkEvent::Kind::kFailure;
}

// False means only that there is no event yet: the name was passed over, the phase changed or the
// folder failed. Next then loops.
bool Walk::NextName(Frame& frame, WalkEvent* event) {
  if (frame.next_name == frame.read.names.size()) {
    frame.phase = options_.mask ? Phase::kFiles : Phase::kSubfolders;
    return false;
  }
  const platform::ListedName& name = frame.read.names[frame.next_name++];
  if (name.kind == EntryKind::kUnknown) {
    // A name whose kind cannot be had fails the folder, unless it ends in
    // ".sys".
    if (!EndsWithSys(frame.read.Name(name.name))) Fail(platform::ErrorFromCode(name.error));
    return false;
  }
  if (name.kind != EntryKind::kDirectory) return false;
  ++frame.subfolders;
  Give(event, WalkEvent::Kind::kSubfolder, frame, frame.read.Name(name.name), 0);
  return true;
}

bool Walk::NextFile(Frame& frame, WalkEvent* event) {
  // Checked before the first file is given, so a failed file pass yields the failure and no files.
  if (frame.read.files_error) {
    Fail(frame.read.files_error);
    return false;
  }
  if (frame.next_file == frame.read.files.size()) {
    frame.phase = Phase::kSubfolders;
    return false;
  }
  const platform::ListedFile& file = frame.read.files[frame.next_file++];
  if (file.error != 0) {
    Fail(platform::ErrorFromCode(file.error));
    return false;
  }
  pending_file_ = true;
  pending_length_ = file.length;
  Give(event, WalkEvent::Kind::kFile, frame, frame.read.Name(file.name), file.length);
  event->mtime = file.mtime;
  return true;
}

void Walk::NextSubfolder(Frame& frame) {
  if (!frame.read.names.empty() || !frame.read.files.empty()) reads_.Recycle(frame.read);
  if (!options_.recursive || frame.next_child == frame.children.size()) {
    Pop();
    return;
  }
  ReadAhead::Ticket job = std::move(frame.children[frame.next_child++]);
  if (!job) return;  // a skipped subfolder
  const bool in_link = frame.in_link || ReadAhead::ThroughLink(job);
  if (!MayEnter(job, nullptr, in_link)) {
    std::vector<ReadAhead::Ticket> skipped{std::move(job)};
    reads_.Discard(skipped);
    return;
  }
  ReadAhead::Taken taken;
  if (options_.entering) {
    // Its path, after the top folder's: the folder is not entered yet.
    path_.resize(frame.end);
    path_ += ReadAhead::Folder(job).Name();
    options_.entering(path_);
  }
  // The subfolder has no frame yet, so running out of memory here fails its parent and drops the
  // remaining subfolders.
  try {
    taken = reads_.Take(job);
  } catch (const std::bad_alloc&) {
    // The descent itself failed: this folder's walk ends here.
    Fail(OutOfMemory());
    return;
  }
  // Kept apart from the ticket, which is released before Enter needs the name.
  const platform::FolderPath folder = ReadAhead::Folder(job);
  job.reset();
  if (!MayEnter(nullptr, &taken, in_link)) {
    // Listed by the folder pass, never entered.
    reads_.Discard(taken.children);
    return;
  }
  Enter(folder.Name(), std::move(taken), in_link);  // frame is no longer valid
}

bool Walk::Next(WalkEvent* event) {
  // The length waits for this call so that Refuse can still cancel it. The top frame is still the
  // file's folder, as nothing is popped between calls.
  if (pending_file_) {
    AddFileLength(stack_.back().total, pending_length_);
    pending_file_ = false;
  }
  for (;;) {
    // Tested before the stop, so a failure already met is still reported after one is requested.
    if (pending_failure_) {
      GiveFailure(event);
      return true;
    }
    if (stack_.empty() || options_.stop.stop_requested()) return false;
    Frame& frame = stack_.back();
    switch (frame.phase) {
      case Phase::kNames:
        if (NextName(frame, event)) return true;
        break;
      case Phase::kFiles:
        if (NextFile(frame, event)) return true;
        break;
      case Phase::kSubfolders:
        NextSubfolder(frame);
        break;
      case Phase::kDone:
        Pop();
        break;
    }
  }
}

}  // namespace vellorin::engine
