#include "engine/template.h"

#include <algorithm>

#include "engine/filtered_parameter.h"
#include "platform/encoding.h"

namespace vellorin::engine {

namespace {

using Kind = TemplateToken::Kind;

constexpr std::string_view kMarker = "%0";

// The digit of a parameter token, braced or not; 0 for other tokens.
char Digit(std::string_view text, const TemplateToken& token) {
  if (token.kind == Kind::kParameter) return text[token.begin + 1];
  if (token.kind == Kind::kBracedParameter) return text[token.begin + 2];
  return 0;
}

bool ReadsState(std::string_view text, const TemplateToken& token) {
  const char digit = Digit(text, token);
  return digit >= '2' && digit <= '9';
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
  if (found.filter == Filter::kHuman && !found.field->is_size) return 0;
  *use = found;
  return close + 3;
}

// The token that starts at text[0], a "%": its kind and length, and for a
// field or a braced parameter its filter (and field) in *use.
Kind ReadCode(std::string_view text, FieldUse* use, std::size_t* length) {
  if ((*length = ReadField(text, use))) return Kind::kField;
  ParameterUse braced;
  if ((*length = ParseParameterUse(text, &braced))) {
    use->filter = braced.filter;
    return Kind::kBracedParameter;
  }
  *length = std::min<std::size_t>(2, text.size());
  const bool parameter = *length == 2 && text[1] >= '1' && text[1] <= '9';
  return parameter ? Kind::kParameter : Kind::kText;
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

// A line being expanded: its texts and slots, and where in the last text
// the texts and values joined for markers begin (rule 3).
struct Expansion {
  EntryLine line;
  std::size_t joined = 0;

  Expansion() { line.texts.emplace_back(); }

  void Slot(FieldUse use) {
    line.slots.push_back(use);
    line.texts.emplace_back();
    joined = 0;
  }

  // Appends a text or a value, each "%0" it makes with what it joins a slot.
  void Join(std::string_view piece) {
    std::string& last = line.texts.back();
    if (last.size() > joined && last.back() == '%' && !piece.empty() && piece[0] == '0') {
      last.pop_back();
      Slot({});
      piece.remove_prefix(1);
    }
    for (std::size_t at; (at = piece.find(kMarker)) != std::string_view::npos;) {
      line.texts.back().append(piece.substr(0, at));
      Slot({});
      piece.remove_prefix(at + kMarker.size());
    }
    line.texts.back().append(piece);
  }

  // Appends a value that joins nothing.
  void Apart(std::string_view value) {
    line.texts.back().append(value);
    joined = line.texts.back().size();
  }
};

}  // namespace

TemplateLine::TemplateLine(std::string_view text) : text_(text) {
  std::size_t run = 0;  // where the text since the last token that is not text begins
  std::size_t pos = 0;
  for (std::size_t percent = text.find('%'); percent != std::string_view::npos;
       percent = text.find('%', pos)) {
    FieldUse use;
    std::size_t length = 0;
    const Kind kind = ReadCode(text.substr(percent), &use, &length);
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
                     [this](const TemplateToken& t) { return ReadsState(text_, t); });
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

std::string TemplateLine::Value(const TemplateToken& token, const ParamContext& ctx) const {
  if (token.kind == Kind::kParameter) return ExpandParameter(Text(token), ctx);
  return ExpandParameterUse({Digit(text_, token), token.field.filter}, ctx);
}

EntryLine TemplateLine::Expand(const ParamContext& ctx) const {
  Expansion expansion;
  for (const TemplateToken& token : tokens_) {
    switch (token.kind) {
      case Kind::kText:
        expansion.Join(Text(token));
        break;
      case Kind::kParameter:
        expansion.Join(Value(token, ctx));
        break;
      case Kind::kBracedParameter:
        expansion.Apart(Value(token, ctx));
        break;
      case Kind::kEntry:
      case Kind::kField:
        expansion.Slot(token.field);
        break;
    }
  }
  return std::move(expansion.line);
}

std::string TemplateLine::ExpandText(const ParamContext& ctx) const {
  std::string out;
  for (const TemplateToken& token : tokens_) {
    if (Digit(text_, token)) {
      out += Value(token, ctx);
    } else {
      out += Text(token);
    }
  }
  return out;
}

bool TemplateLine::MayBecomeEntryLine(const ParamContext& ctx) const {
  char last = 0;  // the last character of the expansion that a value may join
  for (const TemplateToken& token : tokens_) {
    switch (token.kind) {
      case Kind::kEntry:
      case Kind::kField:
        return true;
      case Kind::kText:
        last = Text(token).back();
        break;
      case Kind::kBracedParameter:
        last = 0;
        break;
      case Kind::kParameter: {
        if (ReadsState(text_, token)) {
          if (last == '%') return true;
          if (Digit(text_, token) == '8' &&
              ctx.group_separator.find('%') != std::string_view::npos) {
            return true;
          }
        }
        const std::string value = Value(token, ctx);
        if (!value.empty()) last = value.back();
        break;
      }
    }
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
