#include "engine/template.h"

#include <algorithm>

#include "platform/encoding.h"

namespace vellorin::engine {

namespace {

using Kind = TemplateToken::Kind;

constexpr std::string_view kMarker = "%0";

bool IsStateParameter(const TemplateToken& token) {
  return token.kind == Kind::kParameter && token.text[1] >= '2' && token.text[1] <= '9';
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

// Adds text to tokens, each "%0" it holds as a marker of its own.
void AddText(std::vector<TemplateToken>& tokens, std::string_view text) {
  for (std::size_t at; (at = text.find(kMarker)) != std::string_view::npos;) {
    if (at != 0) tokens.push_back({Kind::kText, std::string(text.substr(0, at)), {}});
    tokens.push_back({Kind::kEntry, std::string(kMarker), {}});
    text.remove_prefix(at + kMarker.size());
  }
  if (!text.empty()) tokens.push_back({Kind::kText, std::string(text), {}});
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

TemplateLine::TemplateLine(std::string_view text) {
  std::string run;  // the text since the last token that is not text
  std::size_t pos = 0;
  for (std::size_t percent = text.find('%'); percent != std::string_view::npos;
       percent = text.find('%', pos)) {
    run.append(text, pos, percent - pos);
    FieldUse use;
    if (const std::size_t length = ReadField(text.substr(percent), &use)) {
      AddText(tokens_, run);
      run.clear();
      tokens_.push_back({Kind::kField, std::string(text.substr(percent, length)), use});
      pos = percent + length;
      continue;
    }
    const std::string_view code = text.substr(percent, 2);
    if (code.size() == 2 && code[1] >= '1' && code[1] <= '9') {
      AddText(tokens_, run);
      run.clear();
      tokens_.push_back({Kind::kParameter, std::string(code), {}});
    } else {
      run += code;
    }
    pos = percent + code.size();
  }
  run.append(text, pos);
  AddText(tokens_, run);
}

bool TemplateLine::ReadsRunState() const {
  return std::any_of(tokens_.begin(), tokens_.end(), IsStateParameter);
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
        Join(line, token.text);
        break;
      case Kind::kParameter:
        Join(line, ExpandParameter(token.text, ctx));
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
    out += token.kind == Kind::kParameter ? ExpandParameter(token.text, ctx) : token.text;
  }
  return out;
}

bool TemplateLine::MayBecomeEntryLine(const ParamContext& ctx) const {
  char last = 0;  // the last character of the expansion so far
  for (const TemplateToken& token : tokens_) {
    if (token.kind == Kind::kEntry || token.kind == Kind::kField) return true;
    if (IsStateParameter(token)) {
      if (last == '%') return true;
      if (token.text[1] == '8' && ctx.group_separator.find('%') != std::string_view::npos) {
        return true;
      }
    }
    const std::string value =
        token.kind == Kind::kParameter ? ExpandParameter(token.text, ctx) : token.text;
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
