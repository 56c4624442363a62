#include "engine/template.h"

#include <algorithm>

#include "platform/encoding.h"

namespace vellorin::engine {

namespace {

using Kind = TemplateToken::Kind;

constexpr std::string_view kMarker = "%0";

bool IsStateParameter(std::string_view text, const TemplateToken& token) {
  return token.kind == Kind::kParameter && text[token.begin + 1] >= '2' &&
         text[token.begin + 1] <= '9';
}

// The length of the field code at the start of text, 0 when there is none.
// Only the few characters a known code can span are looked at, so reading a
// line stays linear however many "%{" it holds.
std::size_t ReadField(std::string_view text, FieldUse* use) {
  if (text.substr(0, 2) != "%{") return 0;
  std::string_view inside = text.substr(2, LongestFieldCode() + 1);
  const std::size_t close = inside.find('}');
  if (close == std::string_view::npos) return 0;
  inside = inside.substr(0, close);
  FieldUse found;
  if (const std::size_t bar = inside.find('|'); bar != std::string_view::npos) {
    if (!FindFilter(inside.substr(bar + 1), &found.filter)) return 0;
    inside = inside.substr(0, bar);
  }
  found.field = FindField(inside);
  if (!found.field) return 0;
  *use = found;
  return close + 3;
}

// Adds text[begin, end) to tokens, each "%0" it holds as a marker of its own.
void AddText(std::vector<TemplateToken>& tokens, std::string_view text, std::size_t begin,
             std::size_t end) {
  for (std::size_t at; (at = text.substr(0, end).find(kMarker, begin)) != std::string_view::npos;) {
    if (at != begin) tokens.push_back({Kind::kText, begin, at - begin, {}});
    tokens.push_back({Kind::kEntry, at, kMarker.size(), {}});
    begin = at + kMarker.size();
  }
  if (begin != end) tokens.push_back({Kind::kText, begin, end - begin, {}});
}

// Appends piece to the text after the last slot of line, each "%0" the two
// hold joined (rule 3) made a slot.
void Join(EntryLine& line, std::string_view piece) {
  std::string& last = line.texts.back();
  if (!last.empty() && last.back() == '%' && !piece.empty() && piece[0] == '0') {
    last.pop_back();
    line.slots.emplace_back();
    line.texts.emplace_back();
    piece.remove_prefix(1);
  }
  for (std::size_t at; (at = piece.find(kMarker)) != std::string_view::npos;) {
    line.texts.back().append(piece.substr(0, at));
    line.slots.emplace_back();
    line.texts.emplace_back();
    piece.remove_prefix(at + kMarker.size());
  }
  line.texts.back().append(piece);
}

}  // namespace

TemplateLine::TemplateLine(std::string_view text) : text_(text) {
  std::size_t run = 0;  // where the text since the last token that is not text begins
  std::size_t pos = 0;
  for (std::size_t percent = text.find('%'); percent != std::string_view::npos;
       percent = text.find('%', pos)) {
    FieldUse use;
    std::size_t length = ReadField(text.substr(percent), &use);
    Kind kind = Kind::kField;
    if (length == 0) {
      length = std::min<std::size_t>(2, text.size() - percent);
      const bool parameter = length == 2 && text[percent + 1] >= '1' && text[percent + 1] <= '9';
      kind = parameter ? Kind::kParameter : Kind::kText;
    }
    pos = percent + length;
    if (kind == Kind::kText) continue;  // the code joins the run of text
    AddText(tokens_, text, run, percent);
    tokens_.push_back({kind, percent, length, use});
    run = pos;
  }
  AddText(tokens_, text, run, text.size());
}

bool TemplateLine::ReadsRunState() const {
  return std::any_of(tokens_.begin(), tokens_.end(),
                     [this](const TemplateToken& t) { return IsStateParameter(text_, t); });
}

bool TemplateLine::UsesFields() const {
  return std::any_of(tokens_.begin(), tokens_.end(),
                     [](const TemplateToken& t) { return t.kind == Kind::kField; });
}

bool TemplateLine::UsesFieldTimes() const {
  return std::any_of(tokens_.begin(), tokens_.end(), [](const TemplateToken& t) {
    return t.kind == Kind::kField && t.field.field->reads_time;
  });
}

EntryLine TemplateLine::Expand(const ParamContext& ctx) const {
  EntryLine line;
  line.texts.emplace_back();
  for (const TemplateToken& token : tokens_) {
    switch (token.kind) {
      case Kind::kText:
        Join(line, Text(token));
        break;
      case Kind::kParameter:
        Join(line, ExpandParameter(Text(token), ctx));
        break;
      case Kind::kEntry:
      case Kind::kField:
        line.slots.push_back(token.field);
        line.texts.emplace_back();
        break;
    }
  }
  return line;
}

std::string TemplateLine::ExpandText(const ParamContext& ctx) const {
  std::string out;
  for (const TemplateToken& token : tokens_) {
    if (token.kind == Kind::kParameter) {
      out += ExpandParameter(Text(token), ctx);
    } else {
      out += Text(token);
    }
  }
  return out;
}

bool TemplateLine::MayBecomeEntryLine(const ParamContext& ctx) const {
  char last = 0;  // the last character of the expansion so far
  for (const TemplateToken& token : tokens_) {
    if (token.kind == Kind::kEntry || token.kind == Kind::kField) return true;
    std::string_view value = Text(token);
    std::string parameter;
    if (token.kind == Kind::kParameter) {
      if (IsStateParameter(text_, token)) {
        if (last == '%') return true;
        if (value[1] == '8' && ctx.group_separator.find('%') != std::string_view::npos) {
          return true;
        }
      }
      parameter = ExpandParameter(value, ctx);
      value = parameter;
    }
    if (!value.empty()) last = value.back();
  }
  return false;
}

Template::Template(std::string_view utf8) {
  if (utf8.empty()) return;
  for (std::size_t start = 0;;) {
    const std::size_t end = utf8.find("\r\n", start);
    lines_.emplace_back(platform::ToSystemEncoding(utf8.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
}

bool Template::UsesFields() const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [](const TemplateLine& l) { return l.UsesFields(); });
}

bool Template::UsesFieldTimes() const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [](const TemplateLine& l) { return l.UsesFieldTimes(); });
}

std::string& ExpandParameters(std::string& text, const ParamContext& ctx) {
  text = TemplateLine(text).ExpandText(ctx);
  return text;
}

}  // namespace vellorin::engine
