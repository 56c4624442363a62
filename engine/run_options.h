// The options of one index run, built once from what a front end gathered
// and handed down whole: to the run, its walk and the folder listings.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/index_state.h"
#include "platform/mask.h"

namespace vellorin::engine {

class Template;

// What a front end gathers from its user for one run.
struct RunInputs {
  std::string folder;  // the chosen folder (native bytes)
  IndexMode mode = IndexMode::kFilesByMask;
  std::string mask;  // UTF-8 as typed, may be empty; masks separated by ";" (see MaskList)
  bool recursive = false;
  std::string file_pattern;    // UTF-8
  bool ask_overwrite = false;  // ask before replacing an existing index file
  std::string template_text;   // UTF-8, lines separated by CR LF
};

struct RunOptions {
  std::string folder;  // the chosen folder (native bytes), as given
  IndexMode mode = IndexMode::kFilesByMask;
  std::string file_pattern;    // UTF-8
  bool ask_overwrite = false;  // ask before replacing an existing index file
  // The template, parsed once; shared by the copies of the options.
  std::shared_ptr<const Template> index_template;
  // The file pass's masks, compiled once for every folder of the run; none
  // without a file pass (kFoldersOnly).
  std::optional<platform::MaskList> mask;
  bool recursive = false;
  unsigned read_ahead_threads = 0;  // 0: every folder is read on the walking thread
  // Folder entries carry their modification time: one attribute query per
  // folder listed, so only when the template shows it.
  bool folder_times = false;
};

// The options of a run of inputs: the mask compiled when the run lists
// files, a read-ahead worker per processor the process may use (none for a
// single one), and folder times when folders are listed with a template
// that shows them.
RunOptions MakeRunOptions(const RunInputs& inputs);

}  // namespace vellorin::engine
