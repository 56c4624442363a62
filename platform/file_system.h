// The file services the engine needs, behind one interface so tests can use a
// fake tree and inject failures.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/folder_path.h"

namespace vellorin::platform {

class MaskList;

// Identity of a directory, for telling a link back to an ancestor.
struct DirId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const DirId&) const = default;
};

// What the folder pass learns of one name of a folder.
enum class EntryKind : std::uint8_t {
  kDirectory,     // a directory (links followed)
  kNotDirectory,  // anything else: file, dangling link, FIFO, socket, device
  kUnknown,       // the attribute query failed: see ListedName::error
};

// Where a name's bytes lie in the text of its FolderRead.
struct TextSpan {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

struct ListedName {
  TextSpan name;  // native bytes, no folder
  EntryKind kind = EntryKind::kUnknown;
  // A directory reached through a symbolic link, and the identity of the
  // directory it leads to.
  bool through_link = false;
  int error = 0;  // when kind is kUnknown: the attribute query's code (ErrorFromCode)
  DirId target{};
  // A directory that is a reparse point (a junction or symbolic link), which
  // the walk enters as the folder it leads to (Windows only).
  bool reparse_point = false;
};

// A name of the file pass with its length query's result.
struct ListedFile {
  TextSpan name;  // native bytes, no folder
  int error = 0;  // the length query failed: its code (ErrorFromCode)
  std::int64_t length = 0;
  std::int64_t mtime = 0;  // last modified, seconds since 1970 UTC, from the same query
};

// An open folder whose subfolders can be read relative to it, so that their
// paths are not looked up again from the start (POSIX: a descriptor kept
// open). The reads of those subfolders share it; it closes with its last
// owner. Only the file system that made it reads through it.
class FolderAnchor {
 public:
  virtual ~FolderAnchor() = default;
};

// One complete read of a folder, serving both passes of the walker. Its
// names lie in one block of text, so that a folder costs a few allocations
// however many names it holds.
struct FolderRead {
  Error error;       // the folder could not be listed at all
  DirId self;        // identity of the folder itself
  std::string text;  // the bytes of every name, one after another
  // Folder pass: every name but "." and "..", in the platform's listing order
  // (sorted on POSIX, see name_order.h; as returned on Windows), kinds
  // resolved.
  std::vector<ListedName> names;
  // File pass, only when a mask was given: the names that are not
  // directories and match the mask, in listing order, lengths resolved.
  std::vector<ListedFile> files;
  Error files_error;  // the file pass's own listing failed (Windows only)
  // The folder kept open for reading its subfolders, when asked for (see
  // ReadHints).
  std::shared_ptr<const FolderAnchor> anchor;

  std::string_view Name(TextSpan span) const {
    return std::string_view(text).substr(span.offset, span.length);
  }
  // Appends a name's bytes to the text. Past 4 GiB of text it throws
  // std::bad_alloc, as memory running out would.
  TextSpan AddText(std::string_view name) {
    if (text.size() + name.size() > UINT32_MAX) throw std::bad_alloc();
    const TextSpan span{static_cast<std::uint32_t>(text.size()),
                        static_cast<std::uint32_t>(name.size())};
    text.append(name);
    return span;
  }
};

// What a read of a folder may use to be faster (the read is the same
// without them), and what a subfolder must still be when it is read.
struct ReadHints {
  // The anchor of the folder the read one lies in, where the platform can
  // open it relative to that, by its own name alone.
  const FolderAnchor* parent = nullptr;
  // For a subfolder (the root is read wherever its path leads), what the
  // listing of the folder it lies in saw: a plain folder lying in the
  // folder parent_self, or, through_link, a link to the folder target. The
  // read holds the folder it opens to that, not to whatever the name leads
  // to by then: a folder that is something else (the name swapped
  // meanwhile) is not listed, and the read fails with kErrorFolderChanged.
  // On Windows, where folders are read by their paths, only the folder
  // itself is held so: one that is no folder any more, or a reparse point
  // where the listing saw none (reparse_point), is refused.
  bool subfolder = false;
  bool through_link = false;
  bool reparse_point = false;
  DirId parent_self{};
  DirId target{};
  // An anchor of the read folder is wanted for its subfolders: the read
  // carries one only where it has any, and while the platform holds few
  // enough open.
  bool keep_anchor = false;
  // An earlier read given for its buffers, which the new read may take
  // over (whatever it holds is dropped), so that reading allocates less.
  FolderRead* reuse = nullptr;
};

// Result of an attribute query (links followed; a dangling link reports the
// link itself).
struct Attributes {
  Error error;
  bool directory = false;
  std::int64_t mtime = 0;  // last modified, seconds since 1970 UTC
};

// A file being written. Nothing reaches the target path until Commit()
// succeeds; destroying an uncommitted file discards it and leaves the earlier
// file exactly as it was.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual Error Write(std::string_view bytes) = 0;
  // Makes what was written durable, the slow part of a commit, while the
  // earlier file is still untouched; a Commit() after it only puts the file in
  // place. Calling it is optional: Commit() alone does both. Where the file is
  // rewritten in place, everything waits for Commit().
  virtual Error Sync() { return {}; }
  virtual Error Commit() = 0;
};

// A temporary file for data too large to hold in memory: written, then read
// back from the start. It has no name where the platform allows (POSIX), a
// hidden one that the system deletes when it is closed elsewhere (Windows),
// and is gone once destroyed in any case.
class ScratchFile {
 public:
  virtual ~ScratchFile() = default;
  virtual Error Write(std::string_view bytes) = 0;
  // Ends the writing (the first time) and reads again from the start.
  virtual Error Rewind() = 0;
  // Reads up to max bytes into *out, replacing its content; an empty *out
  // means the end.
  virtual Error Read(std::string* out, std::size_t max) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reads the folder `dir` (which ends in the separator) for both passes;
  // mask selects the file pass's names, null skips the file pass.
  // Once stop is requested it may end early with any result. Must be safe to
  // call from several threads at once.
  virtual FolderRead ReadFolder(const std::string& dir, const MaskList* mask,
                                const std::stop_token& stop) = 0;
  // The same, never stopped.
  FolderRead ReadFolder(const std::string& dir, const MaskList* mask) {
    return ReadFolder(dir, mask, std::stop_token());
  }

  // The same read of dir, helped and held by hints (see ReadHints). By
  // default dir is read by its whole path, and only the identity of a folder
  // reached through a link is held to the listing's (after reading).
  virtual FolderRead ReadSubfolder(const FolderPath& dir, const ReadHints& hints,
                                   const MaskList* mask, const std::stop_token& stop) {
    FolderRead read = ReadFolder(dir.Path(), mask, stop);
    if (hints.subfolder && hints.through_link && read.error.ok() && read.self != hints.target) {
      read = FolderRead{};
      read.error = ErrorFromCode(kErrorFolderChanged);
    }
    return read;
  }

  // The identities of the folders dir lies in, dir itself included: each
  // folder its path names (links followed) and each folder above it on the
  // disk, up to the root of the file system. Those that cannot be had are
  // left out; an entry may come twice.
  virtual std::vector<DirId> EnclosingFolders(const std::string& dir) = 0;

  // Attributes of a path (links followed).
  virtual Attributes GetAttributes(const std::string& path) = 0;

  // True when the file at path can be opened for reading. Never fails.
  virtual bool CanOpenForReading(const std::string& path) = 0;

  // Opens path for output, replacing any earlier file atomically on Commit().
  // The index is always a regular file in path's folder: on POSIX a link at
  // the name is replaced, never written through, and a FIFO, device or socket
  // there fails with kErrorNotRegularFile. When the folder takes no new file
  // but an existing regular file can be read and written, it is left as it is
  // until Commit() and rewritten in place then (see in_place_rewrite.h): its
  // content is copied aside first (in the temporary folder, else in memory),
  // room for the new content is reserved, and whatever fails on the way, the
  // earlier content is put back. On failure returns null and sets *error.
  virtual std::unique_ptr<OutputFile> OpenForOutput(const std::string& path, Error* error) = 0;

  // A scratch file in folder (which ends in the separator). On failure
  // returns null and sets *error. See also OpenScratchWherever.
  virtual std::unique_ptr<ScratchFile> OpenScratch(const std::string& folder, Error* error) = 0;

  // The longest name a file in folder (which ends in the separator) may
  // have, in the units of NameLength (file_name_length.h); 255 where the
  // system does not say. Never fails.
  virtual std::size_t NameLimit(const std::string& folder) = 0;
};

// The platform's real file system.
FileSystem& RealFileSystem();

// The folder separator of the platform ("/" on POSIX, "\\" on Windows).
char PathSeparator();

// The folder for temporary files, ending in the separator: $TMPDIR when it
// is an absolute path, else "/tmp/" (POSIX); the user's temporary folder, or
// "" when the system names none (Windows).
std::string TemporaryFolder();

}  // namespace vellorin::platform
