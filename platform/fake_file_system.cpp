/*
 * Keeps a whole file tree in memory in place of a disk: a map from normalised absolute paths to
 * nodes, where a folder's node lists its children's names. Setup calls add nodes and arm failures,
 * and the reading and opening calls look paths up and report what was armed. One mutex guards the
 * shared state; Strip, Ensure and Find do not take it, so whoever reaches nodes_ through them
 * holds it already. Output and Scratch objects refer back to the fake, which must outlive them.
 */
#include "platform/fake_file_system.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/mask.h"
#include "platform/scratch_file.h"

namespace vellorin::platform {

// Normalises a path to the form used as key in nodes_ and the failure maps: "C:\Music\" becomes
// "/C:/Music", and an empty path becomes "/".
std::string FakeFileSystem::Strip(const std::string& path) {
  // Either separator is taken, so the same tests serve on every platform; a
  // drive ("C:") is a folder below "/".
  std::string p = path;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.empty() || p.front() != '/') p.insert(p.begin(), '/');
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Returns an existing node untouched, whatever is_folder says; otherwise creates it, after
// creating its missing parents as folders by recursion up to "/". A name joins its parent's
// children only on creation, so adding a path twice lists it once.
FakeFileSystem::Node& FakeFileSystem::Ensure(const std::string& raw, bool is_folder) {
  const std::string path = Strip(raw);
  auto it = nodes_.find(path);
  if (it != nodes_.end()) return it->second;
  if (path != "/") {
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    Ensure(parent, true).children.push_back(path.substr(slash + 1));
  }
  Node& node = nodes_[path];
  node.is_folder = is_folder;
  node.inode = next_inode_++;
  return node;
}

// Returns null for a missing path. A path that is itself a link yields its target, which must have
// been added by then, since at() throws for an unknown key.
const FakeFileSystem::Node* FakeFileSystem::Find(const std::string& raw,
                                                 std::string* resolved_path) const {
  std::string path = Strip(raw);
  if (auto direct = nodes_.find(path); direct != nodes_.end()) {
    const std::string& target = direct->second.link_target;
    if (resolved_path) *resolved_path = target.empty() ? path : target;
    return target.empty() ? &direct->second : &nodes_.at(target);
  }
  // Resolve folder links in every component, so a path through a link works.
  std::string resolved;
  std::size_t pos = 1;
  resolved = "/";
  // With "/link" pointing at "/music", "/link/a.mp3" has no node of its own: the first step turns
  // "/link" into "/music", the second finds "/music/a.mp3".
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    if (next > pos) {
      std::string candidate =
          (resolved == "/" ? "" : resolved) + "/" + path.substr(pos, next - pos);
      auto it = nodes_.find(candidate);
      if (it == nodes_.end()) return nullptr;
      resolved = it->second.link_target.empty() ? candidate : it->second.link_target;
    }
    pos = next + 1;
  }
  auto it = nodes_.find(resolved);
  if (resolved_path) *resolved_path = resolved;
  return it == nodes_.end() ? nullptr : &it->second;
}

void FakeFileSystem::AddFolder(const std::string& path) {
  std::lock_guard lock(mutex_);
  Ensure(path, true);
}

// The length is stored apart from the content, so a test can claim a huge file without supplying
// its bytes. Adding an existing path replaces both but keeps its inode and mtime.
void FakeFileSystem::AddFile(const std::string& path, std::int64_t length, std::string content) {
  std::lock_guard lock(mutex_);
  Node& node = Ensure(path, false);
  node.length = length;
  node.content = std::move(content);
}

void FakeFileSystem::AddFolderLink(const std::string& path, const std::string& target) {
  std::lock_guard lock(mutex_);
  Node& node = Ensure(path, true);
  node.link_target = Strip(target);
}

void FakeFileSystem::FailListing(const std::string& folder, Error error) {
  std::lock_guard lock(mutex_);
  Ensure(folder, true).listing_error = std::move(error);
}

void FakeFileSystem::FailAttributes(const std::string& path, Error error) {
  std::lock_guard lock(mutex_);
  // The node must have been added already: at() throws for an unknown path, where FailListing
  // would create the folder.
  nodes_.at(Strip(path)).attribute_error = std::move(error);
}

void FakeFileSystem::FailLength(const std::string& path, Error error) {
  std::lock_guard lock(mutex_);
  nodes_.at(Strip(path)).length_error = std::move(error);
}

void FakeFileSystem::SetModified(const std::string& path, std::int64_t unix_seconds) {
  std::lock_guard lock(mutex_);
  nodes_.at(Strip(path)).mtime = unix_seconds;
}

void FakeFileSystem::ExhaustMemoryReading(const std::string& folder) {
  std::lock_guard lock(mutex_);
  Ensure(folder, true).exhaust_memory = true;
}

void FakeFileSystem::MakeUnreadable(const std::string& path) {
  std::lock_guard lock(mutex_);
  nodes_.at(Strip(path)).unreadable = true;
}

void FakeFileSystem::FailOpenForOutput(const std::string& path, Error error) {
  std::lock_guard lock(mutex_);
  // Kept by path rather than on a node, so opening a file that does not exist yet can be made to
  // fail.
  open_failures_[Strip(path)] = std::move(error);
}

void FakeFileSystem::FailWriteAfter(std::size_t after_bytes, Error error) {
  std::lock_guard lock(mutex_);
  write_failure_ = std::make_pair(after_bytes, std::move(error));
}

void FakeFileSystem::FailCommit(Error error) {
  std::lock_guard lock(mutex_);
  commit_failure_ = std::move(error);
}

void FakeFileSystem::OnSync(std::function<void()> on_sync) {
  std::lock_guard lock(mutex_);
  on_sync_ = std::move(on_sync);
}

std::optional<std::string> FakeFileSystem::Content(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const Node* node = Find(path);
  if (!node || node->is_folder) return std::nullopt;
  return node->content;
}

std::vector<std::string> FakeFileSystem::Files() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> files;
  for (const auto& [path, node] : nodes_) {
    if (!node.is_folder) files.push_back(path);
  }
  return files;
}

std::vector<std::string> FakeFileSystem::ReadLog() const {
  std::lock_guard lock(mutex_);
  return read_log_;
}

std::vector<std::string> FakeFileSystem::AttributeLog() const {
  std::lock_guard lock(mutex_);
  return attribute_log_;
}

FolderRead FakeFileSystem::ReadFolder(const std::string& dir, const MaskList* mask,
                                      const std::stop_token&) {
  std::lock_guard lock(mutex_);
  read_log_.push_back(dir);
  FolderRead read;
  std::string resolved;
  const Node* folder = Find(dir, &resolved);
  if (!folder || !folder->is_folder) {
    read.error = ErrorFromCode(folder ? ENOTDIR : ENOENT);
    return read;
  }
  if (folder->exhaust_memory) throw std::bad_alloc();
  if (folder->listing_error) {
    read.error = folder->listing_error;
    return read;
  }
  read.self = DirId{1, folder->inode};
  const std::string base = resolved == "/" ? "" : resolved;
  for (const auto& name : folder->children) {
    // Children are stored below the resolved path, so a folder read through a link still finds its
    // nodes.
    const std::string child_path = base + "/" + name;
    const Node& child = nodes_.at(child_path);
    const TextSpan span = read.AddText(name);
    ListedName listed{span, child.is_folder ? EntryKind::kDirectory : EntryKind::kNotDirectory};
    if (!child.link_target.empty()) {
      listed.through_link = true;
      if (const Node* target = Find(child_path)) listed.target = DirId{1, target->inode};
    }
    // Replaces the whole entry, link details included, so the name comes out with an unknown kind
    // and the error's number.
    if (child.attribute_error)
      listed = ListedName{span, EntryKind::kUnknown, false, child.attribute_error.number};
    // Without a mask only names are filled. An entry of unknown kind is tried against the mask
    // too, which lets its attribute error reach files; a length error set as well takes
    // precedence.
    if (mask && listed.kind != EntryKind::kDirectory && mask->Matches(name)) {
      ListedFile file{span, 0, child.length, child.mtime};
      if (child.attribute_error) file.error = child.attribute_error.number;
      if (child.length_error) file.error = child.length_error.number;
      read.files.push_back(std::move(file));
    }
    read.names.push_back(std::move(listed));
  }
  return read;
}

// Without a link on the way both passes yield the same ids, so the result may hold duplicates. It
// is empty when dir does not exist.
std::vector<DirId> FakeFileSystem::EnclosingFolders(const std::string& dir) {
  std::lock_guard lock(mutex_);
  std::vector<DirId> ids;
  // Every folder of the path as given, then every folder of the path it
  // resolves to (the one the disk has above it).
  const auto add_prefixes = [&](const std::string& path) {
    // For "/Music/Rock" end takes 1, 6 and 11, giving "/", "/Music" and "/Music/Rock"; min turns
    // npos into the full length, where the loop stops.
    for (std::size_t end = 1;; end = std::min(path.find('/', end + 1), path.size())) {
      if (const Node* node = Find(path.substr(0, end))) ids.push_back(DirId{1, node->inode});
      if (end >= path.size()) break;
    }
  };
  std::string resolved;
  if (!Find(dir, &resolved)) return ids;
  add_prefixes(Strip(dir));
  add_prefixes(resolved);
  return ids;
}

Attributes FakeFileSystem::GetAttributes(const std::string& path) {
  std::lock_guard lock(mutex_);
  Attributes attributes;
  attribute_log_.push_back(path);
  const Node* node = Find(path);
  if (!node) {
    attributes.error = ErrorFromCode(ENOENT);
  } else if (node->attribute_error) {
    attributes.error = node->attribute_error;
  } else {
    attributes.mtime = node->mtime;
    attributes.directory = node->is_folder;
  }
  return attributes;
}

bool FakeFileSystem::CanOpenForReading(const std::string& path) {
  std::lock_guard lock(mutex_);
  const Node* node = Find(path);
  return node && !node->is_folder && !node->unreadable;
}

// Collects the written bytes; only a successful commit makes them the file's
// content, as the real replace does.
class FakeFileSystem::Output : public OutputFile {
 public:
  Output(FakeFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

  Error Write(std::string_view bytes) override {
    std::lock_guard lock(fs_.mutex_);
    // A write that would pass the limit is refused whole: with a limit of 10 and 8 bytes held, 4
    // more leave data_ at 8, while 2 still fit. The setting is read at each write, so it also
    // reaches outputs already open.
    if (fs_.write_failure_ && data_.size() + bytes.size() > fs_.write_failure_->first) {
      return fs_.write_failure_->second;
    }
    data_.append(bytes);
    return {};
  }

  Error Sync() override {
    std::function<void()> on_sync;
    {
      std::lock_guard lock(fs_.mutex_);
      // The hook is copied out and run without the lock, so it may call back into the fake.
      on_sync = fs_.on_sync_;
    }
    if (on_sync) on_sync();
    return {};
  }

  Error Commit() override {
    {
      std::lock_guard lock(fs_.mutex_);
      if (fs_.commit_failure_) return fs_.commit_failure_;
    }
    // AddFile takes the mutex itself, hence the inner scope above. Until this call the tree keeps
    // the old content, or no file at all.
    fs_.AddFile(path_, static_cast<std::int64_t>(data_.size()), data_);
    return {};
  }

 private:
  FakeFileSystem& fs_;
  std::string path_;
  std::string data_;
};

// Armed failures come first, then a folder in the way, then a missing parent. The path must not be
// empty, since back() is called on it.
std::unique_ptr<OutputFile> FakeFileSystem::OpenForOutput(const std::string& path, Error* error) {
  std::lock_guard lock(mutex_);
  if (auto it = open_failures_.find(Strip(path)); it != open_failures_.end()) {
    *error = it->second;
    return nullptr;
  }
  const Node* node = Find(path);
  const std::size_t slash = Strip(path).rfind('/');
  const Node* parent = Find(slash == 0 ? "/" : Strip(path).substr(0, slash));
  // Strip drops a trailing separator, so the raw path is tested: "new/" names a folder even when
  // no node exists.
  if ((node && node->is_folder) || path.back() == '/' || path.back() == '\\') {
    *error = ErrorFromCode(EISDIR);
    return nullptr;
  }
  if (!parent || !parent->is_folder) {
    *error = ErrorFromCode(ENOENT);
    return nullptr;
  }
  return std::make_unique<Output>(*this, path);
}

}  // namespace vellorin::platform

namespace vellorin::platform {

// A scratch file in memory that the fake counts while it is open.
class FakeFileSystem::Scratch : public ScratchFile {
 public:
  Scratch(FakeFileSystem& fs, std::optional<std::pair<std::size_t, Error>> write_failure)
      : fs_(fs), write_failure_(std::move(write_failure)) {}
  ~Scratch() override {
    std::lock_guard lock(fs_.mutex_);
    --fs_.scratch_open_;
  }
  Error Write(std::string_view bytes) override {
    // Unlike Output, this keeps the part that fits: with a limit of 10 and 8 written, a 4-byte
    // write stores 2 bytes and returns the error, and any further non-empty write fails. written_
    // never exceeds the limit, so the subtraction cannot wrap.
    if (write_failure_ && bytes.size() > write_failure_->first - written_) {
      data_->Write(bytes.substr(0, write_failure_->first - written_));
      written_ = write_failure_->first;
      return write_failure_->second;
    }
    written_ += bytes.size();
    return data_->Write(bytes);
  }
  Error Rewind() override { return data_->Rewind(); }
  Error Read(std::string* out, std::size_t max) override { return data_->Read(out, max); }

 private:
  FakeFileSystem& fs_;
  const std::optional<std::pair<std::size_t, Error>> write_failure_;
  std::size_t written_ = 0;
  std::unique_ptr<ScratchFile> data_ = MemoryScratch();
};

void FakeFileSystem::FailOpenScratch(Error error, const std::string& folder) {
  std::lock_guard lock(mutex_);
  // The empty key stands for every folder; Strip never returns an empty string, so it cannot
  // collide with a real one.
  scratch_failures_[folder.empty() ? std::string() : Strip(folder)] = std::move(error);
}

void FakeFileSystem::FailScratchWriteAfter(std::size_t after_bytes, Error error,
                                           const std::string& folder) {
  std::lock_guard lock(mutex_);
  scratch_write_failures_[Strip(folder)] = {after_bytes, std::move(error)};
}

std::vector<std::string> FakeFileSystem::ScratchFolders() const {
  std::lock_guard lock(mutex_);
  return scratch_folders_;
}

int FakeFileSystem::ScratchFilesOpened() const {
  std::lock_guard lock(mutex_);
  return scratch_opened_;
}

int FakeFileSystem::ScratchFilesOpen() const {
  std::lock_guard lock(mutex_);
  return scratch_open_;
}

std::unique_ptr<ScratchFile> FakeFileSystem::OpenScratch(const std::string& folder, Error* error) {
  std::lock_guard lock(mutex_);
  // The failure set for every folder is looked up first and wins over one set for this folder.
  for (const std::string& failing : {std::string(), Strip(folder)}) {
    if (auto it = scratch_failures_.find(failing); it != scratch_failures_.end()) {
      *error = it->second;
      return nullptr;
    }
  }
  const Node* node = Find(folder);
  if (!node || !node->is_folder) {
    *error = ErrorFromCode(ENOENT);
    return nullptr;
  }
  ++scratch_opened_;
  // Counted only once nothing can refuse the opening. scratch_opened_ keeps growing, while
  // scratch_open_ falls again in the destructor of Scratch.
  ++scratch_open_;
  scratch_folders_.push_back(folder);
  std::optional<std::pair<std::size_t, Error>> write_failure;
  if (auto it = scratch_write_failures_.find(Strip(folder)); it != scratch_write_failures_.end())
    write_failure = it->second;
  return std::make_unique<Scratch>(*this, std::move(write_failure));
}

void FakeFileSystem::SetNameLimit(std::size_t limit) {
  std::lock_guard lock(mutex_);
  name_limit_ = limit;
}

std::size_t FakeFileSystem::NameLimit(const std::string& /*folder*/) {
  std::lock_guard lock(mutex_);
  return name_limit_;
}

}  // namespace vellorin::platform
