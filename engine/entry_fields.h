// The values of an entry on the template's entry lines (template.h says how
// a line is read): the entry marker "%0" and the fields "%{name}", "%{dir}",
// "%{ext}", "%{path}", "%{size}", "%{date}", "%{time}", each optionally
// followed by a filter, "%{name|html}", "|csv" or "|json", and
// "%{size|human}" for the size; and the filters themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/listed_entry.h"
#include "engine/parse.h"
#include "platform/clock.h"

namespace vellorin::engine {

enum class Filter : std::uint8_t { kNone, kHtml, kCsv, kJson, kHuman };

// Kept from one entry to the next: texts, so that a line costs no
// allocation, and the last time converted.
struct FieldBuffers {
  std::string value, escaped;
  std::int64_t local_of = 0;
  platform::LocalTime local;
  bool has_local = false;
};

// Appends a field's value for entry: native bytes.
using AppendFieldValue = void (*)(std::string& out, const ListedEntry& entry,
                                  const ParamContext& ctx, FieldBuffers& buffers);

// An entry field, "%{name}". Each is one row of the table in
// entry_fields.cpp: its name, its value, what the value reads beyond the
// entry's names and size, and whether it is a size.
struct FieldSpec {
  std::string_view name;
  AppendFieldValue append = nullptr;
  bool reads_time = false;  // the entry's modification time
  bool is_size = false;     // digits of a byte count: "|human" applies
};

// The field named name (without braces or filter), or nullptr.
const FieldSpec* FindField(std::string_view name);

// The filter named name; false when there is none.
bool FindFilter(std::string_view name, Filter* filter);

// The longest text a known field's braces can hold ("name|filter"): a "}"
// further away than this closes no field.
std::size_t LongestFieldCode();

// One slot of an entry line: a field and its filter; field is nullptr for
// the entry marker "%0" (the entry's path, no filter).
struct FieldUse {
  const FieldSpec* field = nullptr;
  Filter filter = Filter::kNone;

  bool operator==(const FieldUse&) const = default;
};

// A template line made ready for its entries: texts[0], slots[0], texts[1],
// ..., texts.back(); the texts are in the system encoding.
struct EntryLine {
  std::vector<std::string> texts;
  std::vector<FieldUse> slots;

  bool IsEntryLine() const { return !slots.empty(); }
};

// Appends the line for one entry and CR LF. Values are converted from native
// bytes to the system encoding.
void AppendEntry(std::string& out, const EntryLine& line, const ListedEntry& entry,
                 const ParamContext& ctx, FieldBuffers& buffers);

// Appends value, native bytes, through filter (kNone: as it is).
void AppendFiltered(std::string& out, Filter filter, std::string_view value);

// The filters: each appends value, native bytes, escaped for its format (each
// escape is ASCII, so converting after it keeps it). The HTML filter leaves
// the characters the system encoding lacks to the conversion that follows,
// which writes them as numeric references.
void AppendHtml(std::string& out, std::string_view value);
void AppendCsv(std::string& out, std::string_view value);
void AppendJson(std::string& out, std::string_view value);
// value: a size's digits, empty for a folder (then nothing is appended);
// written as platform::FormatHumanSize does, in native bytes.
void AppendHuman(std::string& out, std::string_view value);

}  // namespace vellorin::engine
