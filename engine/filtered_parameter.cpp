#include "engine/filtered_parameter.h"

#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/number_format.h"

namespace vellorin::engine {

std::size_t ParseParameterUse(std::string_view text, ParameterUse* use) {
  if (text.size() < 4 || text.substr(0, 2) != "%{" || text[2] < '1' || text[2] > '9') return 0;
  // A "}" further than a field's braces can reach closes nothing here either
  // (a digit is no longer than a field's name); looking no further keeps
  // reading a line linear.
  const std::size_t close = text.substr(0, LongestFieldCode() + 3).find('}', 3);
  if (close == std::string_view::npos) return 0;
  ParameterUse found{text[2]};
  if (close > 3 && (text[3] != '|' || !FindFilter(text.substr(4, close - 4), &found.filter))) {
    return 0;
  }
  if (found.filter == Filter::kHuman && found.digit != '8') return 0;
  *use = found;
  return close + 1;
}

std::string ExpandParameterUse(const ParameterUse& use, const ParamContext& ctx) {
  const char code[] = {'%', use.digit};
  const std::string_view plain(code, sizeof code);
  if (use.filter == Filter::kHuman) {
    if (ctx.mode == IndexMode::kFoldersOnly) return ExpandParameter(plain, ctx);
    return platform::ToSystemEncoding(
        platform::FormatHumanSize(ctx.state->total_size.value_or(platform::Uint128())));
  }
  std::string out;
  if (use.digit == '1' && use.filter != Filter::kNone && !platform::NativeIsSystemEncoding()) {
    AppendFiltered(out, use.filter, FolderName(ctx.folder_text, platform::PathSeparator()));
    return use.filter == Filter::kHtml ? platform::NativeToSystemWithReferences(out)
                                       : platform::NativeToSystem(out);
  }
  // The other values are in the system encoding already; the filters change
  // only ASCII bytes, which every system encoding keeps as they are.
  AppendFiltered(out, use.filter, ExpandParameter(plain, ctx));
  return out;
}

}  // namespace vellorin::engine
