#include "engine/entry_fields.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <initializer_list>

#include "engine/filtered_parameter.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/number_format.h"
#include "platform/utf8.h"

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
constexpr NamedFilter kFilters[] = {{"html", Filter::kHtml},
                                    {"csv", Filter::kCsv},
                                    {"json", Filter::kJson},
                                    {"human", Filter::kHuman}};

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

void AppendTwoDigits(std::string& out, int n) {
  out += static_cast<char>('0' + n / 10 % 10);
  out += static_cast<char>('0' + n % 10);
}

// Appends the numbers as two digits each, separator between them.
void AppendGroups(std::string& out, std::initializer_list<int> groups, char separator) {
  bool first = true;
  for (const int n : groups) {
    if (!first) out += separator;
    first = false;
    AppendTwoDigits(out, n);
  }
}

// The entry's time in local time; the last one is kept, since the date and
// the time of one entry, and files copied together, share it.
const platform::LocalTime& EntryLocalTime(const ListedEntry& entry, const ParamContext& ctx,
                                          FieldBuffers& buffers) {
  if (!buffers.has_local || buffers.local_of != entry.mtime) {
    buffers.local = ctx.clock->Local(entry.mtime);
    buffers.local_of = entry.mtime;
    buffers.has_local = true;
  }
  return buffers.local;
}

// Appends the field's value, native bytes (the date and time are ASCII).
void AppendValue(std::string& out, Field field, const ListedEntry& entry, const ParamContext& ctx,
                 FieldBuffers& buffers) {
  switch (field) {
    case Field::kEntry:
    case Field::kPath:
      out += entry.prefix;
      out += entry.name;
      return;
    case Field::kName:
      out += entry.name;
      return;
    case Field::kDir:
      out += entry.prefix.substr(0, entry.prefix.empty() ? 0 : entry.prefix.size() - 1);
      return;
    case Field::kExt:
      out += Extension(entry.name);
      return;
    case Field::kSize:
      if (!entry.folder) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, entry.size).ptr);
      }
      return;
    case Field::kDate: {
      const platform::LocalTime& t = EntryLocalTime(entry, ctx, buffers);
      AppendGroups(out, {t.day, t.month, t.year / 100}, '.');  // the year's first two digits
      AppendTwoDigits(out, t.year);                            // and its last two
      return;
    }
    case Field::kTime: {
      const platform::LocalTime& t = EntryLocalTime(entry, ctx, buffers);
      AppendGroups(out, {t.hour, t.minute, t.second}, ':');
      return;
    }
  }
}

// What each byte is written as by a filter; empty: itself.
using EscapeTable = std::array<std::string, 256>;

const EscapeTable& HtmlTable() {
  static const EscapeTable table = [] {
    EscapeTable t;
    t['&'] = "&amp;";
    t['<'] = "&lt;";
    t['>'] = "&gt;";
    t['"'] = "&quot;";
    t['\''] = "&#39;";
    // As references, since a page's parser reads a CR as LF (and drops an
    // LF that starts a <pre>).
    t['\r'] = "&#13;";
    t['\n'] = "&#10;";
    return t;
  }();
  return table;
}

const EscapeTable& JsonTable() {
  static const EscapeTable table = [] {
    EscapeTable t;
    for (int c = 0; c < 0x20; ++c) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      t[c] = code;
    }
    t['"'] = "\\\"";
    t['\\'] = "\\\\";
    t['\b'] = "\\b";
    t['\f'] = "\\f";
    t['\n'] = "\\n";
    t['\r'] = "\\r";
    t['\t'] = "\\t";
    return t;
  }();
  return table;
}

// U+FFFD in UTF-8.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Appends value with each byte that table names replaced; the runs between
// them are copied whole.
void AppendEscaped(std::string& out, std::string_view value, const EscapeTable& table) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::string& escape = table[static_cast<unsigned char>(value[i])];
    if (escape.empty()) continue;
    out.append(value, run, i - run);
    out += escape;
    run = i + 1;
  }
  out.append(value, run);
}

}  // namespace

void AppendFiltered(std::string& out, Filter filter, std::string_view value) {
  switch (filter) {
    case Filter::kNone:
      out += value;
      break;
    case Filter::kHtml:
      AppendHtml(out, value);
      break;
    case Filter::kCsv:
      AppendCsv(out, value);
      break;
    case Filter::kJson:
      AppendJson(out, value);
      break;
    case Filter::kHuman:
      AppendHuman(out, value);
      break;
  }
}

bool FindFilter(std::string_view name, Filter* filter) {
  for (const NamedFilter& f : kFilters) {
    if (f.name == name) {
      *filter = f.filter;
      return true;
    }
  }
  return false;
}

std::size_t ParseField(std::string_view text, FieldUse* use) {
  if (text.substr(0, 2) != "%{") return 0;
  const std::size_t close = text.find('}', 2);
  if (close == std::string_view::npos) return 0;
  std::string_view inside = text.substr(2, close - 2);
  FieldUse found;
  if (const std::size_t bar = inside.find('|'); bar != std::string_view::npos) {
    if (!FindFilter(inside.substr(bar + 1), &found.filter)) return 0;
    inside = inside.substr(0, bar);
  }
  for (const Named& f : kFields) {
    if (f.name == inside) {
      // Only a size has a form for people.
      if (found.filter == Filter::kHuman && f.field != Field::kSize) return 0;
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
    ParameterUse parameter;
    if (const std::size_t length = ParseParameterUse(text.substr(percent), &parameter)) {
      // Put after the "%0"s before it are found, so that none is made of it.
      SplitAtEntry(expanded, line);
      expanded.clear();
      line.texts.back() += ExpandParameterUse(parameter, ctx);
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
                 const ParamContext& ctx, FieldBuffers& buffers) {
  const bool native_is_system = platform::NativeIsSystemEncoding();
  out += line.texts[0];
  for (std::size_t i = 0; i < line.slots.size(); ++i) {
    const FieldUse use = line.slots[i];
    if (native_is_system && use.filter == Filter::kNone) {
      AppendValue(out, use.field, entry, ctx, buffers);  // the common case: no copy
    } else {
      buffers.value.clear();
      AppendValue(buffers.value, use.field, entry, ctx, buffers);
      if (native_is_system) {
        AppendFiltered(out, use.filter, buffers.value);
      } else {
        buffers.escaped.clear();
        AppendFiltered(buffers.escaped, use.filter, buffers.value);
        out += use.filter == Filter::kHtml ? platform::NativeToSystemWithReferences(buffers.escaped)
                                           : platform::NativeToSystem(buffers.escaped);
      }
    }
    out += line.texts[i + 1];
  }
  out += "\r\n";
}

void AppendHtml(std::string& out, std::string_view value) {
  AppendEscaped(out, value, HtmlTable());
}

void AppendCsv(std::string& out, std::string_view value) {
  // A leading apostrophe is the spreadsheets' mark for "text, not a formula".
  // Blanks before the formula's mark count for nothing: a spreadsheet told
  // to trim them would run it.
  const std::size_t first = value.find_first_not_of(" \t\r\n");
  const bool formula_like = first != std::string_view::npos &&
                            std::string_view("=+-@").find(value[first]) != std::string_view::npos;
  if (value.find_first_of(";\"\r\n") == std::string_view::npos) {
    if (formula_like) out += '\'';
    out += value;
    return;
  }
  out += '"';
  if (formula_like) out += '\'';
  for (const char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendJson(std::string& out, std::string_view value) {
  // JSON text is UTF-8: a byte that starts no well-formed sequence becomes
  // U+FFFD. Where names are kept in another codeset (a POSIX locale that is
  // not UTF-8) the whole index is in that codeset, and the bytes stay.
  if (platform::NativeIsSystemEncoding() && !platform::SystemEncodingIsUtf8()) {
    AppendEscaped(out, value, JsonTable());
    return;
  }
  std::size_t run = 0;
  for (std::size_t i = 0; i < value.size();) {
    const platform::Utf8Unit unit = platform::DecodeUtf8(value, i);
    if (unit.valid && unit.value >= 0x80) {
      i += unit.length;
      continue;
    }
    const std::string& escape = JsonTable()[static_cast<unsigned char>(value[i])];
    if (unit.valid && escape.empty()) {
      ++i;
      continue;
    }
    out.append(value, run, i - run);
    out += unit.valid ? std::string_view(escape) : kReplacementCharacter;
    run = ++i;
  }
  out.append(value, run);
}

void AppendHuman(std::string& out, std::string_view value) {
  if (value.empty()) return;
  std::uint64_t bytes = 0;
  std::from_chars(value.data(), value.data() + value.size(), bytes);
  const std::string text = platform::FormatHumanSize(bytes);
  // The units are Cyrillic: native bytes are the system encoding on POSIX,
  // UTF-8 on Windows.
  out += platform::NativeIsSystemEncoding() ? platform::ToSystemEncoding(text) : text;
}

}  // namespace vellorin::engine
