// Feeds arbitrary templates to the template model and compares every answer
// with the scanners it replaces: the entry lines, the run-state question, the
// fields used, the lines that may become entry lines and the plain
// expansion.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/entry_fields.h"
#include "engine/parse.h"
#include "engine/template.h"
#include "platform/encoding.h"

namespace {

using namespace vellorin::engine;

class FixedClock : public vellorin::platform::Clock {
 public:
  vellorin::platform::LocalTime Now() override { return {2005, 3, 5, 9, 7, 3}; }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// The check the run made before the model, kept here to compare with.
bool OldMayBecomeEntryLine(std::string_view line, const ParamContext& ctx) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t percent = line.find('%'); percent != std::string_view::npos;
       percent = line.find('%', pos)) {
    out.append(line, pos, percent - pos);
    const std::string_view code = line.substr(percent, 2);
    if (code.size() == 2 && code[1] >= '2' && code[1] <= '9') {
      if (!out.empty() && out.back() == '%') return true;
      if (code[1] == '8' && ctx.group_separator.find('%') != std::string_view::npos) return true;
    }
    out += ExpandParameter(code, ctx);
    pos = percent + code.size();
  }
  return false;
}

void CompareLine(std::string_view text, const TemplateLine& line, const ParamContext& ctx) {
  Check(line.ReadsRunState() == ReadsRunState(text));
  Check(line.UsesFields() == UsesFields(text));
  Check(line.UsesFieldTimes() == UsesFieldTimes(text));
  const EntryLine expanded = line.Expand(ctx);
  const EntryLine old = SplitEntryLine(text, ctx);
  Check(expanded.texts == old.texts && expanded.slots == old.slots);
  std::string plain(text);
  Check(line.ExpandText(ctx) == ExpandParameters(plain, ctx));
  if (!expanded.IsEntryLine()) {
    Check(line.MayBecomeEntryLine(ctx) == OldMayBecomeEntryLine(text, ctx));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // "folder \0 template"; the input's length picks the run state.
  const std::size_t split = input.find('\0');
  const std::string folder = split == std::string::npos ? "/music/Rock" : input.substr(0, split);
  const std::string text = split == std::string::npos ? input : input.substr(split + 1);
  static constexpr std::string_view kSeparators[] = {",", "%", " ", "%0"};

  FixedClock clock;
  IndexState state;
  state.total_size = static_cast<std::int64_t>(size / 4) * 1000003;
  state.file_count = static_cast<std::int32_t>(size / 8 % 3);
  state.folder_count = static_cast<std::int32_t>(size % 5);
  const ParamContext ctx{folder, size % 2 ? IndexMode::kFoldersOnly : IndexMode::kFilesByMask,
                         &state, &clock, kSeparators[size / 2 % 4]};

  // The whole input as one line, in the system encoding as it is.
  CompareLine(text, TemplateLine(text), ctx);

  // The input as a template: its lines.
  const Template model(text);
  std::size_t start = 0;
  bool fields = false, times = false;
  for (const TemplateLine& line : model.lines()) {
    const std::size_t end = std::min(text.find("\r\n", start), text.size());
    const std::string system =
        vellorin::platform::ToSystemEncoding(std::string_view(text).substr(start, end - start));
    CompareLine(system, line, ctx);
    fields = fields || UsesFields(system);
    times = times || UsesFieldTimes(system);
    start = end + 2;
  }
  Check(start == (text.empty() ? 0 : text.size() + 2));
  Check(model.UsesFields() == fields && model.UsesFieldTimes() == times);
  return 0;
}
