// The values of an entry on the template's entry lines: "%0" and the fields
// "%{name}", "%{dir}", "%{ext}", "%{path}", "%{size}", "%{date}", "%{time}",
// each optionally followed by a filter, "%{name|html}", "|csv" or "|json",
// and "%{size|human}" for the size.
// An unknown field name, or a "%{" without its "}", stays as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/indexer.h"
#include "engine/parse.h"
#include "platform/clock.h"

namespace vellorin::engine {

enum class Field : std::uint8_t { kEntry, kName, kDir, kExt, kPath, kSize, kDate, kTime };
enum class Filter : std::uint8_t { kNone, kHtml, kCsv, kJson, kHuman };

struct FieldUse {
  Field field = Field::kEntry;
  Filter filter = Filter::kNone;
};

// A template line made ready for its entries: texts[0], slots[0], texts[1],
// ..., texts.back(); the texts are in the system encoding.
struct EntryLine {
  std::vector<std::string> texts;
  std::vector<FieldUse> slots;

  bool IsEntryLine() const { return !slots.empty(); }
};

// The field written at text[0] (which starts with "%{"), and the length of
// its code; 0 when it is no known field.
std::size_t ParseField(std::string_view text, FieldUse* use);

// True when text holds a field (not "%0"), or a date or time field, found as
// the expansion meets them.
bool UsesFields(std::string_view text);
bool UsesFieldTimes(std::string_view text);

// Expands text (system encoding) as ExpandParameters does, in the same
// single pass, and makes each field a slot; then each "%0" of the expanded
// texts becomes a slot as well, so a line without fields splits at its
// "%0"s exactly as before fields existed.
EntryLine SplitEntryLine(std::string_view text, const ParamContext& ctx);

// Kept from one entry to the next: texts, so that a line costs no
// allocation, and the last time converted.
struct FieldBuffers {
  std::string value, escaped;
  std::int64_t local_of = 0;
  platform::LocalTime local;
  bool has_local = false;
};

// Appends the line for one entry and CR LF. Values are converted from native
// bytes to the system encoding.
void AppendEntry(std::string& out, const EntryLine& line, const ListedEntry& entry,
                 const ParamContext& ctx, FieldBuffers& buffers);

// The filter named name ("html"), false when there is none.
bool FindFilter(std::string_view name, Filter* filter);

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
