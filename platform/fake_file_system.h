// An in-memory file tree for tests: folders list their names in the order
// they were added, and any query can be made to fail.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_name_length.h"

namespace vellorin::platform {

class FakeFileSystem : public FileSystem {
 public:
  // Paths are absolute ("/music/Rock"); a backslash counts as "/" and a trailing
  // separator is ignored, so paths the engine builds on any platform work.
  // Parents are created as needed.
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, std::int64_t length, std::string content = "");
  // The modification time (seconds since 1970 UTC) of a file or folder added.
  void SetModified(const std::string& path, std::int64_t unix_seconds);
  // A folder name that is the same folder as target (a link to it).
  void AddFolderLink(const std::string& path, const std::string& target);

  // Failures: the folder cannot be listed; the attribute (kind) query of a
  // name fails; the length query of a file fails.
  void FailListing(const std::string& folder, Error error);
  void FailAttributes(const std::string& path, Error error);
  void FailLength(const std::string& path, Error error);
  // Reading the folder throws std::bad_alloc, as running out of memory would.
  void ExhaustMemoryReading(const std::string& folder);
  // A file that exists but cannot be opened for reading.
  void MakeUnreadable(const std::string& path);

  // Output failures: opening path for output; the write that would carry the
  // file past `after_bytes`; the commit.
  void FailOpenForOutput(const std::string& path, Error error);
  void FailWriteAfter(std::size_t after_bytes, Error error);
  void FailCommit(Error error);
  // Calls on_sync when an output file is synced before its commit, as if the
  // disk took that long (a test requests a stop there).
  void OnSync(std::function<void()> on_sync);
  // Opening a scratch file in folder fails; in every folder when folder is "".
  void FailOpenScratch(Error error, const std::string& folder = "");
  // Scratch files opened in folder from now on take after_bytes and fail the
  // write that would carry them past it, having taken its first part, as a
  // full disk does.
  void FailScratchWriteAfter(std::size_t after_bytes, Error error, const std::string& folder);

  // The longest file name every folder takes (255 unless set).
  void SetNameLimit(std::size_t limit);

  // The content of a file (as added or as committed), if it exists.
  std::optional<std::string> Content(const std::string& path) const;
  // Paths of every file, sorted.
  std::vector<std::string> Files() const;
  // Folders read so far, in the order ReadFolder was called.
  std::vector<std::string> ReadLog() const;
  // Paths given to GetAttributes so far, in order.
  std::vector<std::string> AttributeLog() const;
  // Scratch files opened so far, and how many of them are still open.
  int ScratchFilesOpened() const;
  int ScratchFilesOpen() const;
  // The folders they were opened in, in order, as OpenScratch was given them.
  std::vector<std::string> ScratchFolders() const;

  using FileSystem::ReadFolder;
  FolderRead ReadFolder(const std::string& dir, const MaskList* mask,
                        const std::stop_token& stop) override;
  std::vector<DirId> EnclosingFolders(const std::string& dir) override;
  Attributes GetAttributes(const std::string& path) override;
  bool CanOpenForReading(const std::string& path) override;
  std::unique_ptr<OutputFile> OpenForOutput(const std::string& path, Error* error) override;
  std::unique_ptr<ScratchFile> OpenScratch(const std::string& folder, Error* error) override;
  std::size_t NameLimit(const std::string& folder) override;

 private:
  struct Node {
    bool is_folder = false;
    std::int64_t length = 0;
    std::int64_t mtime = 0;
    std::string content;
    std::string link_target;  // for folder links: the folder it is
    std::uint64_t inode = 0;
    bool unreadable = false;
    bool exhaust_memory = false;
    std::vector<std::string> children;  // names, in the order added
    Error listing_error, attribute_error, length_error;
  };
  class Output;
  class Scratch;

  Node& Ensure(const std::string& path, bool is_folder);
  // Follows folder links; *resolved gets the path of the node found.
  const Node* Find(const std::string& path, std::string* resolved = nullptr) const;
  static std::string Strip(const std::string& path);

  mutable std::mutex mutex_;  // ReadFolder is called from worker threads
  std::map<std::string, Node> nodes_;
  std::uint64_t next_inode_ = 1;
  std::vector<std::string> read_log_;
  std::vector<std::string> attribute_log_;
  std::map<std::string, Error> open_failures_;
  std::optional<std::pair<std::size_t, Error>> write_failure_;
  Error commit_failure_;
  std::function<void()> on_sync_;
  std::map<std::string, Error> scratch_failures_;  // by folder; "": every folder
  std::map<std::string, std::pair<std::size_t, Error>> scratch_write_failures_;  // by folder
  std::vector<std::string> scratch_folders_;
  std::size_t name_limit_ = kDefaultNameLimit;
  int scratch_opened_ = 0;
  int scratch_open_ = 0;
};

}  // namespace vellorin::platform
