// Feeds arbitrary templates to the template model and checks it against a
// plain reading of the rules in template.h (below: character by character,
// with no tokens and no care for speed), against itself under another run
// state, and against its own invariants.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/entry_fields.h"
#include "engine/filtered_parameter.h"
#include "engine/parse.h"
#include "engine/template.h"
#include "platform/encoding.h"

namespace {

using namespace vellorin::engine;
using Kind = TemplateToken::Kind;

class FixedClock : public vellorin::platform::Clock {
 public:
  explicit FixedClock(vellorin::platform::LocalTime now) : now_(now) {}
  vellorin::platform::LocalTime Now() override { return now_; }

 private:
  vellorin::platform::LocalTime now_;
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// What the rules give for one line.
struct Reading {
  EntryLine line;
  std::string text;  // rule 2 alone, fields as written
  bool reads_state = false, fields = false, times = false;
};

// Appends segment to line, split at each "%0" it holds (rule 3).
void SplitAtMarkers(std::string_view segment, EntryLine& line) {
  for (std::size_t at; (at = segment.find("%0")) != std::string_view::npos;) {
    line.texts.back().append(segment.substr(0, at));
    line.slots.emplace_back();
    line.texts.emplace_back();
    segment.remove_prefix(at + 2);
  }
  line.texts.back().append(segment);
}

// The field code at text[i] ("%{" up to the first "}"), or false.
bool ReadFieldAt(std::string_view text, std::size_t i, FieldUse* use, std::size_t* end) {
  if (text.substr(i, 2) != "%{") return false;
  const std::size_t close = text.find('}', i + 2);
  if (close == std::string_view::npos) return false;
  const std::string_view inside = text.substr(i + 2, close - i - 2);
  const std::size_t bar = inside.find('|');
  use->field = FindField(inside.substr(0, bar));
  if (!use->field) return false;
  if (bar != std::string_view::npos && !FindFilter(inside.substr(bar + 1), &use->filter)) {
    return false;
  }
  if (use->filter == Filter::kHuman && use->field->name != "size") return false;
  *end = close + 1;
  return true;
}

// The braced parameter at text[i] ("%{", a digit, "|filter" or nothing, up
// to the first "}"), or false.
bool ReadBracedAt(std::string_view text, std::size_t i, ParameterUse* use, std::size_t* end) {
  if (text.substr(i, 2) != "%{" || i + 2 >= text.size()) return false;
  use->digit = text[i + 2];
  if (use->digit < '1' || use->digit > '9') return false;
  const std::size_t close = text.find('}', i + 3);
  if (close == std::string_view::npos) return false;
  if (close != i + 3) {
    if (text[i + 3] != '|' || !FindFilter(text.substr(i + 4, close - i - 4), &use->filter)) {
      return false;
    }
  }
  if (use->filter == Filter::kHuman && use->digit != '8') return false;
  *end = close + 1;
  return true;
}

Reading Read(std::string_view text, const ParamContext& ctx) {
  Reading r;
  r.line.texts.emplace_back();
  std::string segment;  // the texts and values since the last field
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '%') {
      segment += text[i];
      r.text += text[i++];
      continue;
    }
    FieldUse use;
    std::size_t end = 0;
    if (ReadFieldAt(text, i, &use, &end)) {
      SplitAtMarkers(segment, r.line);
      segment.clear();
      r.line.slots.push_back(use);
      r.line.texts.emplace_back();
      r.text += text.substr(i, end - i);
      r.fields = true;
      r.times = r.times || use.field->reads_time;
      i = end;
      continue;
    }
    ParameterUse braced;
    if (ReadBracedAt(text, i, &braced, &end)) {
      SplitAtMarkers(segment, r.line);
      segment.clear();
      const std::string value = ExpandParameterUse(braced, ctx);
      r.line.texts.back() += value;
      r.text += value;
      r.reads_state = r.reads_state || braced.digit != '1';
      i = end;
      continue;
    }
    const std::string_view code = text.substr(i, 2);
    const bool parameter = code.size() == 2 && code[1] >= '1' && code[1] <= '9';
    const std::string value = parameter ? ExpandParameter(code, ctx) : std::string(code);
    segment += value;
    r.text += value;
    r.reads_state = r.reads_state || (parameter && code[1] != '1');
    i += code.size();
  }
  SplitAtMarkers(segment, r.line);
  return r;
}

bool Same(const EntryLine& a, const EntryLine& b) {
  return a.texts == b.texts && a.slots == b.slots;
}

// The tokens give back the line as written; text tokens are whole runs.
void CheckTokens(std::string_view text, const TemplateLine& line) {
  std::string joined;
  Kind previous = Kind::kEntry;
  std::size_t next = 0;
  for (const TemplateToken& token : line.tokens()) {
    const std::string_view written = line.Text(token);
    Check(token.begin == next && written.size() == token.size);
    next += token.size;
    joined += written;
    switch (token.kind) {
      case Kind::kText:
        Check(!written.empty() && previous != Kind::kText);
        Check(written.find("%0") == std::string_view::npos);
        break;
      case Kind::kParameter:
        Check(written.size() == 2 && written[0] == '%' && written[1] >= '1' && written[1] <= '9');
        break;
      case Kind::kEntry:
        Check(written == "%0" && token.field == FieldUse{});
        break;
      case Kind::kField:
        Check(token.field.field != nullptr);
        break;
      case Kind::kBracedParameter:
        Check(written.size() >= 4 && written.substr(0, 2) == "%{" && written.back() == '}');
        break;
    }
    previous = token.kind;
  }
  Check(joined == text);
}

void CheckLine(std::string_view text, const TemplateLine& line, const ParamContext& ctx,
               const ParamContext& other) {
  CheckTokens(text, line);
  const Reading r = Read(text, ctx);
  const EntryLine expanded = line.Expand(ctx);
  Check(Same(expanded, r.line));
  Check(line.ExpandText(ctx) == r.text);
  Check(line.ReadsRunState() == r.reads_state);
  Check(line.UsesFields() == r.fields && line.UsesFieldTimes() == r.times);
  // A line that reads no run state is the same under any.
  const EntryLine then = line.Expand(other);
  if (!line.ReadsRunState()) Check(Same(then, expanded));
  // A line said to stay no entry line stays one.
  if (!expanded.IsEntryLine() && !line.MayBecomeEntryLine(ctx)) Check(!then.IsEntryLine());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // "folder \0 template"; the input's length picks the run state.
  const std::size_t split = input.find('\0');
  const std::string folder = split == std::string::npos ? "/music/Rock" : input.substr(0, split);
  const std::string text = split == std::string::npos ? input : input.substr(split + 1);
  static constexpr std::string_view kSeparators[] = {",", "%", " ", "%0"};
  const IndexMode mode = size % 2 ? IndexMode::kFoldersOnly : IndexMode::kFilesByMask;
  const std::string_view separator = kSeparators[size / 2 % 4];

  FixedClock clock({2015, 11, 25, 13, 14, 15});
  IndexState state;
  state.total_size = static_cast<std::int64_t>(size / 4) * 1000003;
  state.file_count = static_cast<std::int32_t>(size / 8 % 3);
  state.folder_count = static_cast<std::int32_t>(size % 5);
  const ParamContext ctx{folder, mode, &state, &clock, separator};
  // Another moment of the same run: values that begin with "0".
  FixedClock early({2001, 1, 2, 3, 4, 5});
  IndexState empty;
  empty.total_size = 0;
  const ParamContext other{folder, mode, &empty, &early, separator};

  // The whole input as one line, in the system encoding as it is.
  const TemplateLine whole(text);
  CheckLine(text, whole, ctx, other);
  CheckLine(text, whole, other, ctx);

  // The input as a template: one line for each piece between CR LF.
  const Template model(text);
  std::size_t start = 0;
  bool fields = false, times = false;
  for (const TemplateLine& line : model.lines()) {
    const std::size_t end = std::min(text.find("\r\n", start), text.size());
    const std::string system =
        vellorin::platform::ToSystemEncoding(std::string_view(text).substr(start, end - start));
    CheckLine(system, line, ctx, other);
    fields = fields || line.UsesFields();
    times = times || line.UsesFieldTimes();
    start = end + 2;
  }
  Check(start == (text.empty() ? 0 : text.size() + 2));
  Check(model.UsesFields() == fields && model.UsesFieldTimes() == times);
  std::string plain = text;
  Check(ExpandParameters(plain, ctx) == whole.ExpandText(ctx) && plain == whole.ExpandText(ctx));
  return 0;
}
