// What the engine tells whoever shows the run (the window, the command-line
// front end, or a test): one method per event, with typed arguments. The
// wording of what is shown is in engine/messages.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error.h"

namespace vellorin::engine {

// What the status line shows.
enum class RunStatus {
  kSaving,  // the index file is being written
  kDone,    // the run is complete; the pointer goes back to the default
};

// Paths and names are native bytes as the file system holds them; a host
// converts them when it shows them and must not keep a view beyond the call.
class Host {
 public:
  virtual ~Host() = default;

  // The index file at path exists: true to replace it.
  virtual bool AskReplace(std::string_view path) = 0;

  // The walk of folder (its path, ending in the separator) ended early on
  // error; the rest of that folder is left out and the walk goes on.
  virtual void FolderFailed(std::string_view folder, const platform::Error& error) = 0;

  // Opening, writing or committing the index file at path failed.
  virtual void FileFailed(std::string_view path, const platform::Error& error) = 0;

  // Progress: the status line changed.
  virtual void StatusChanged(RunStatus status) = 0;

  // Progress: the object being worked on (a subfolder's path, a file's name,
  // the index file's name). Called for every entry of a walk, so it must be
  // cheap.
  virtual void CurrentObject(std::string_view object) = 0;

  // Progress: the walk now takes the listing of folder (its path, ending in
  // the separator), which it may wait for a long time while a large folder
  // is read: the root first, then each subfolder it enters. Once a folder.
  virtual void ReadingFolder(std::string_view folder) = 0;

  // Lets the display catch up. Called after every entry of a walk, so it must
  // be cheap: repaint at the screen's pace, not on every call.
  virtual void RefreshDisplay() = 0;

  // The index file at path was written, holding these counts; its name is
  // shorter than the pattern gave when that was too long for the folder.
  virtual void Summary(std::int32_t files, std::int32_t folders, std::string_view path,
                       bool name_shortened) = 0;
};

}  // namespace vellorin::engine
