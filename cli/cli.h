// vellorin-cli: one index run from the command line.
#pragma once

#include <functional>
#include <iosfwd>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace vellorin::settings {
class Store;
}

namespace vellorin::cli {

// Exit statuses.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitFolderErrors = 1;  // completed, but some folder's walk ended early
inline constexpr int kExitUsage = 2;         // bad options, FOLDER or template file
inline constexpr int kExitDeclined = 3;
inline constexpr int kExitFileError = 4;    // the index was not written (also out of memory)
inline constexpr int kExitOutputError = 5;  // standard output could not be written

struct CliEnvironment {
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  bool in_is_terminal = false;
  bool out_is_terminal = false;
  bool err_is_terminal = false;
  platform::FileSystem* fs = nullptr;
  platform::Clock* clock = nullptr;
  settings::Store* store = nullptr;  // the stored options (read only); null: built-in defaults
  std::string group_separator = ",";
  // Where --stdout writes the index's bytes as they are; null: out.
  std::ostream* index_out = nullptr;
  // Asked for from outside (the console's Ctrl+C on Windows): the run ends
  // early, and writes no index.
  std::stop_token stop;
};

// Runs vellorin-cli with args (without the program name); returns the exit
// status.
int RunCli(const std::vector<std::string>& args, const CliEnvironment& env);

// Returns what run returns; when memory, or a thread, cannot be had in it,
// says so on err and returns kExitFileError instead. RunCli runs in it;
// main also opens the settings store in it, which reads the file.
int RunReportingExhaustion(std::ostream& err, const std::function<int()>& run);

}  // namespace vellorin::cli
