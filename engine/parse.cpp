/*
 * Gives the value of one template code and cleans text for use in file names. ExpandParameter
 * chooses by the second character of the code and reads the clock and the state anew at each call,
 * so %8 and %9 tell how far the walk has come at that moment. ReplaceBadChars changes its argument
 * in place.
 */
#include "engine/parse.h"

#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/number_format.h"

namespace vellorin::engine {

namespace {

std::string Decimal(std::int32_t n) { return std::to_string(n); }

}  // namespace

// "/music/Rock/" ends in an empty piece, so the one before it, "Rock", is taken. There is just one
// step back: "/a//" gives an empty name.
std::string FolderName(std::string_view folder_text, char separator) {
  if (folder_text.empty()) return {};
  // Pieces are split at every separator, empty ones kept: only the last two
  // matter.
  const std::size_t last_sep = folder_text.rfind(separator);
  if (last_sep == std::string_view::npos) return std::string(folder_text);
  std::string_view last = folder_text.substr(last_sep + 1);
  if (!last.empty()) return std::string(last);
  std::string_view before = folder_text.substr(0, last_sep);
  const std::size_t prev_sep = before.rfind(separator);
  return std::string(prev_sep == std::string_view::npos ? before : before.substr(prev_sep + 1));
}

std::string ExpandParameter(std::string_view code, const ParamContext& ctx) {
  if (code.size() != 2) return std::string(code);
  switch (code[1]) {
    case '1': {
      std::string name = FolderName(ctx.folder_text, platform::PathSeparator());
      return platform::NativeIsSystemEncoding() ? name : platform::NativeToSystem(name);
    }
    case '2':
      // The cuts here rely on a date text like "05.03.2005": day at 0, month at 3, year at 6, its
      // last two digits at 8.
      return platform::DateText(ctx.clock->Now()).substr(3, 2);
    case '3':
      return platform::DateText(ctx.clock->Now()).substr(0, 2);
    case '4':
      return platform::DateText(ctx.clock->Now()).substr(8, 2);
    case '5':
      return platform::DateText(ctx.clock->Now()).substr(6, 4);
    case '6':
      return platform::TimeText(ctx.clock->Now()).substr(0, 5);
    case '7':
      return platform::TimeText(ctx.clock->Now());
    case '8':
      if (ctx.mode == IndexMode::kFoldersOnly) return platform::ToSystemEncoding("н/д");
      return platform::FormatGrouped(ctx.state->total_size.value_or(platform::Uint128()),
                                     ctx.group_separator) +
             platform::ToSystemEncoding(" байт");
    case '9':
      return Decimal(ctx.mode == IndexMode::kFoldersOnly ? ctx.state->folder_count
                                                         : ctx.state->file_count);
    default:  // "%0" and every code that selects nothing
      return std::string(code);
  }
}

std::string& ReplaceBadChars(std::string& text, const std::string& replacement) {
  // One pass per character, in this order: each pass works on the output of
  // the one before.
  for (const char bad : std::string_view("\\/:*?<|")) {
    if (text.find(bad) == std::string::npos) continue;
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
      if (c == bad) {
        // Written to out, not to text, so a replacement that contains bad itself is not replaced
        // again in this pass. replacement must not be text itself, which changes between passes.
        out += replacement;
      } else {
        out += c;
      }
    }
    text = std::move(out);
  }
  return text;
}

}  // namespace vellorin::engine
