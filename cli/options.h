// The command line of vellorin-cli, parsed by the GNU conventions: bundled
// short options (-rq), a value joined to its option (-m'*.mp3',
// --mask='*.mp3') or in the next argument, options before or after FOLDER,
// unambiguous abbreviations of long options (--rec), "--" ending the
// options, and a lone "-" taken as a FOLDER name.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vellorin::cli {

struct CliOptions {
  std::string mask = "*.*";  // native bytes, as given
  bool folders_only = false;
  bool recursive = false;
  std::optional<std::string> name_pattern;   // -o, native bytes
  std::optional<std::string> template_file;  // -t, a path or "-"
  std::optional<bool> ask;                   // --ask / --no-ask
  bool yes = false;
  bool quiet = false;
  bool to_stdout = false;  // --stdout
  bool help = false;
  bool version = false;
  std::optional<std::string> folder;
  bool operator==(const CliOptions&) const = default;
};

struct ParsedArguments {
  CliOptions options;
  std::string error;  // "" when the arguments are fine
};

// Parses args (without the program's name). Not thread-safe: the parser
// keeps its state in globals.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

}  // namespace vellorin::cli
