#include "engine/entry_fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <initializer_list>

#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/number_format.h"
#include "platform/utf8.h"

namespace vellorin::engine {

namespace {

struct NamedFilter {
  std::string_view name;
  Filter filter;
};
constexpr NamedFilter kFilters[] = {{"html", Filter::kHtml},
                                    {"csv", Filter::kCsv},
                                    {"json", Filter::kJson},
                                    {"human", Filter::kHuman}};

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

// The fields' values, native bytes (the date and time are ASCII).
void AppendPath(std::string& out, const ListedEntry& entry, const ParamContext&, FieldBuffers&) {
  out += entry.prefix;
  out += entry.name;
}

void AppendName(std::string& out, const ListedEntry& entry, const ParamContext&, FieldBuffers&) {
  out += entry.name;
}

void AppendDir(std::string& out, const ListedEntry& entry, const ParamContext&, FieldBuffers&) {
  out += entry.prefix.substr(0, entry.prefix.empty() ? 0 : entry.prefix.size() - 1);
}

void AppendExt(std::string& out, const ListedEntry& entry, const ParamContext&, FieldBuffers&) {
  out += Extension(entry.name);
}

void AppendSize(std::string& out, const ListedEntry& entry, const ParamContext&, FieldBuffers&) {
  if (entry.folder) return;
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, entry.size).ptr);
}

void AppendDate(std::string& out, const ListedEntry& entry, const ParamContext& ctx,
                FieldBuffers& buffers) {
  const platform::LocalTime& t = EntryLocalTime(entry, ctx, buffers);
  AppendGroups(out, {t.day, t.month, t.year / 100}, '.');  // the year's first two digits
  AppendTwoDigits(out, t.year);                            // and its last two
}

void AppendTime(std::string& out, const ListedEntry& entry, const ParamContext& ctx,
                FieldBuffers& buffers) {
  const platform::LocalTime& t = EntryLocalTime(entry, ctx, buffers);
  AppendGroups(out, {t.hour, t.minute, t.second}, ':');
}

// Every field a template can name.
constexpr FieldSpec kFields[] = {
    {"name", &AppendName},
    {"dir", &AppendDir},
    {"ext", &AppendExt},
    {"path", &AppendPath},
    {"size", &AppendSize, false, true},
    {"date", &AppendDate, true},
    {"time", &AppendTime, true},
};

void AppendValue(std::string& out, const FieldSpec* field, const ListedEntry& entry,
                 const ParamContext& ctx, FieldBuffers& buffers) {
  (field ? field->append : &AppendPath)(out, entry, ctx, buffers);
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

const FieldSpec* FindField(std::string_view name) {
  for (const FieldSpec& f : kFields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

std::size_t LongestFieldCode() {
  static const std::size_t longest = [] {
    std::size_t name = 0, filter = 0;
    for (const FieldSpec& f : kFields) name = std::max(name, f.name.size());
    for (const NamedFilter& f : kFilters) filter = std::max(filter, f.name.size());
    return name + 1 + filter;
  }();
  return longest;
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

// Whether a byte that starts no well-formed UTF-8 sequence stays as it is:
// where names are kept in another codeset (a POSIX locale that is not
// UTF-8), the whole index is in that codeset.
bool IllFormedBytesStay() {
  return platform::NativeIsSystemEncoding() && !platform::SystemEncodingIsUtf8();
}

void AppendJson(std::string& out, std::string_view value) {
  // JSON text is UTF-8: a byte that starts no well-formed sequence becomes
  // U+FFFD, unless such bytes stay. That is asked only when one comes (the
  // locale query is not free, and most names have none); such a byte is
  // never one the table escapes.
  std::size_t run = 0;
  for (std::size_t i = 0; i < value.size();) {
    const platform::Utf8Unit unit = platform::DecodeUtf8(value, i);
    if ((unit.valid && unit.value >= 0x80) || (!unit.valid && IllFormedBytesStay())) {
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
