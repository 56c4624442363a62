// One index run: from naming the file to the summary.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "engine/host.h"
#include "engine/index_state.h"
#include "engine/run_options.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace vellorin::engine {

enum class IndexOutcome {
  kDeclined,   // the user refused to replace the existing file
  kFileError,  // opening or writing the index file failed
  kCompleted,
  kCancelled,  // stopped through RunServices::stop: no index written, the earlier one kept
};

struct RunServices {
  Host* host = nullptr;
  platform::FileSystem* fs = nullptr;
  platform::Clock* clock = nullptr;
  std::string group_separator = ",";  // for %8, system encoding
  // When set, the index is written to what it returns (standard output)
  // instead of a file in the folder, as it is made: nothing is asked, and
  // the messages name destination_name.
  std::function<std::unique_ptr<platform::OutputFile>()> destination;
  std::string destination_name;
  // Asked from another thread to end the run early. Checked between entries
  // and while the index file is written; a stopped run writes nothing,
  // leaves no temporary file, shows nothing more and returns kCancelled.
  std::stop_token stop;
};

// Runs one index by options (see MakeRunOptions). Blocks until the run ends,
// including the questions and the summary shown through services.host. state
// is the program-wide index state.
IndexOutcome CreateIndex(const RunOptions& options, IndexState& state, const RunServices& services);

// text unchanged when it ends in the separator, else text and one separator;
// "" gives the separator alone.
std::string AddBackslash(std::string_view text);

// True when the file at path can be opened for reading. Never fails.
bool FileExists(platform::FileSystem& fs, const std::string& path);

// True when path is a folder (links followed). Never fails.
bool IsFolder(platform::FileSystem& fs, const std::string& path);

}  // namespace vellorin::engine
