#include "engine/entry_fields.h"

#include <cstdio>

#include "platform/encoding.h"
#include "platform/file_system.h"

namespace vellorin::engine {

namespace {

struct Named {
  std::string_view name;
  Field field;
};
constexpr Named kFields[] = {{"name", Field::kName}, {"dir", Field::kDir},   {"ext", Field::kExt},
                             {"path", Field::kPath}, {"size", Field::kSize}, {"date", Field::kDate},
                             {"time", Field::kTime}};

struct NamedFilter {
  std::string_view name;
  Filter filter;
};
constexpr NamedFilter kFilters[] = {
    {"html", Filter::kHtml}, {"csv", Filter::kCsv}, {"json", Filter::kJson}};

// Calls visit(field, code length) for each known field in the order the
// expansion meets them; stops when visit returns true and returns true then.
template <typename Visit>
bool ForEachField(std::string_view text, Visit&& visit) {
  for (std::size_t percent = text.find('%'); percent != std::string_view::npos;) {
    FieldUse use;
    std::size_t length = ParseField(text.substr(percent), &use);
    if (length != 0 && visit(use)) return true;
    if (length == 0) length = 2;  // every other code is stepped over whole
    percent = text.find('%', percent + length);
  }
  return false;
}

// Splits text at every "%0" into line: its pieces become texts, each "%0" a
// slot. The last text of line is extended, so pieces around other slots
// join up.
void SplitAtEntry(std::string_view text, EntryLine& line) {
  for (std::size_t at; (at = text.find("%0")) != std::string_view::npos;) {
    line.texts.back().append(text.substr(0, at));
    line.slots.push_back(FieldUse{});
    line.texts.emplace_back();
    text.remove_prefix(at + 2);
  }
  line.texts.back().append(text);
}

std::string_view Extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// The field's value, native bytes (the date and time are ASCII).
std::string Value(Field field, const ListedEntry& entry, const ParamContext& ctx) {
  switch (field) {
    case Field::kEntry:
    case Field::kPath:
      return std::string(entry.prefix) + std::string(entry.name);
    case Field::kName:
      return std::string(entry.name);
    case Field::kDir:
      return std::string(
          entry.prefix.substr(0, entry.prefix.empty() ? 0 : entry.prefix.size() - 1));
    case Field::kExt:
      return std::string(Extension(entry.name));
    case Field::kSize:
      return entry.folder ? std::string() : std::to_string(entry.size);
    case Field::kDate: {
      const platform::LocalTime t = ctx.clock->Local(entry.mtime);
      return TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + std::to_string(t.year);
    }
    case Field::kTime:
      return platform::TimeText(ctx.clock->Local(entry.mtime));
  }
  return {};
}

struct Escape {
  char c;
  std::string_view text;
};
constexpr Escape kHtmlEscapes[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}};
constexpr Escape kJsonEscapes[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
                                   {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"}};

// value with each character of escapes replaced by its text, and, with
// controls, every other character below U+0020 as "\u00XX".
template <std::size_t N>
std::string Escaped(std::string_view value, const Escape (&escapes)[N], bool controls) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    const Escape* found = nullptr;
    for (const Escape& e : escapes) {
      if (e.c == c) found = &e;
    }
    if (found) {
      out += found->text;
    } else if (controls && static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

void AppendSystem(std::string& out, std::string_view native) {
  if (platform::NativeIsSystemEncoding()) {
    out += native;
  } else {
    out += platform::NativeToSystem(native);
  }
}

}  // namespace

std::size_t ParseField(std::string_view text, FieldUse* use) {
  if (text.substr(0, 2) != "%{") return 0;
  const std::size_t close = text.find('}', 2);
  if (close == std::string_view::npos) return 0;
  std::string_view inside = text.substr(2, close - 2);
  FieldUse found;
  if (const std::size_t bar = inside.find('|'); bar != std::string_view::npos) {
    const std::string_view filter = inside.substr(bar + 1);
    inside = inside.substr(0, bar);
    bool known = false;
    for (const NamedFilter& f : kFilters) {
      if (f.name == filter) {
        found.filter = f.filter;
        known = true;
      }
    }
    if (!known) return 0;
  }
  for (const Named& f : kFields) {
    if (f.name == inside) {
      found.field = f.field;
      *use = found;
      return close + 1;
    }
  }
  return 0;
}

bool UsesFields(std::string_view text) {
  return ForEachField(text, [](FieldUse) { return true; });
}

bool UsesFieldTimes(std::string_view text) {
  return ForEachField(
      text, [](FieldUse use) { return use.field == Field::kDate || use.field == Field::kTime; });
}

EntryLine SplitEntryLine(std::string_view text, const ParamContext& ctx) {
  EntryLine line;
  line.texts.emplace_back();
  std::string expanded;
  std::size_t pos = 0;
  for (std::size_t percent = text.find('%'); percent != std::string_view::npos;
       percent = text.find('%', pos)) {
    expanded.append(text, pos, percent - pos);
    FieldUse use;
    if (const std::size_t length = ParseField(text.substr(percent), &use)) {
      SplitAtEntry(expanded, line);
      expanded.clear();
      line.slots.push_back(use);
      line.texts.emplace_back();
      pos = percent + length;
      continue;
    }
    const std::string_view code = text.substr(percent, 2);
    expanded += ExpandParameter(code, ctx);
    pos = percent + code.size();
  }
  expanded.append(text, pos, std::string_view::npos);
  SplitAtEntry(expanded, line);
  return line;
}

void AppendEntry(std::string& out, const EntryLine& line, const ListedEntry& entry,
                 const ParamContext& ctx) {
  out += line.texts[0];
  for (std::size_t i = 0; i < line.slots.size(); ++i) {
    const FieldUse use = line.slots[i];
    if (use.field == Field::kEntry && platform::NativeIsSystemEncoding()) {
      // The common "%0": no copy.
      out += entry.prefix;
      out += entry.name;
    } else {
      const std::string value = Value(use.field, entry, ctx);
      switch (use.filter) {
        case Filter::kNone:
          AppendSystem(out, value);
          break;
        case Filter::kHtml:
          out += platform::NativeToSystemWithReferences(HtmlEscape(value));
          break;
        case Filter::kCsv:
          AppendSystem(out, CsvEscape(value));
          break;
        case Filter::kJson:
          AppendSystem(out, JsonEscape(value));
          break;
      }
    }
    out += line.texts[i + 1];
  }
  out += "\r\n";
}

std::string HtmlEscape(std::string_view value) { return Escaped(value, kHtmlEscapes, false); }

std::string CsvEscape(std::string_view value) {
  std::string text;
  // A leading apostrophe is the spreadsheets' mark for "text, not a formula".
  if (!value.empty() && std::string_view("=+-@").find(value[0]) != std::string_view::npos) {
    text = "'";
  }
  text += value;
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string JsonEscape(std::string_view value) { return Escaped(value, kJsonEscapes, true); }

}  // namespace vellorin::engine
