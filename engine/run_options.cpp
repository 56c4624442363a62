#include "engine/run_options.h"

#include "engine/entry_fields.h"
#include "engine/read_ahead.h"
#include "platform/cpu_count.h"

namespace vellorin::engine {

RunOptions MakeRunOptions(const RunInputs& inputs) {
  RunOptions options;
  options.folder = inputs.folder;
  options.mode = inputs.mode;
  options.file_pattern = inputs.file_pattern;
  options.ask_overwrite = inputs.ask_overwrite;
  options.template_text = inputs.template_text;
  const bool files = inputs.mode == IndexMode::kFilesByMask;
  if (files) options.mask.emplace(inputs.mask);
  options.recursive = inputs.recursive;
  options.read_ahead_threads = ReadAhead::WorkersFor(platform::UsableCpuCount());
  options.folder_times = !files && UsesFieldTimes(inputs.template_text);
  return options;
}

}  // namespace vellorin::engine
