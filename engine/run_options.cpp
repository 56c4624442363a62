/*
 * Turns what a front end gathered into the options of a run, parsing the template and compiling
 * the mask along the way.
 */
#include "engine/run_options.h"

#include "engine/read_ahead.h"
#include "engine/template.h"
#include "platform/cpu_count.h"

namespace vellorin::engine {

RunOptions MakeRunOptions(const RunInputs& inputs) {
  RunOptions options;
  options.folder = inputs.folder;
  options.mode = inputs.mode;
  options.file_pattern = inputs.file_pattern;
  options.ask_overwrite = inputs.ask_overwrite;
  options.index_template = std::make_shared<const Template>(inputs.template_text);
  const bool files = inputs.mode == IndexMode::kFilesByMask;
  if (files) options.mask.emplace(inputs.mask);
  options.recursive = inputs.recursive;
  options.read_ahead_threads = ReadAhead::WorkersFor(platform::UsableCpuCount());
  // Asks the template parsed above, so index_template must be set first.
  options.folder_times = !files && options.index_template->UsesFieldTimes();
  return options;
}

}  // namespace vellorin::engine
