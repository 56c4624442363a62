// The index template, parsed once into lines of tokens, and every question
// the run asks of it.
//
// How a line expands (the one statement of these rules):
//  1. The line is read left to right. At each "%":
//     - "%{name}" or "%{name|filter}", naming a field and a filter of
//       entry_fields.h, is that field;
//     - "%{1}" to "%{9}", or with a filter, "%{1|html}", is a braced
//       parameter (filtered_parameter.h); any other "%{" is text;
//     - otherwise the "%" and the character after it (a last "%" alone) are
//       one code: "%1" to "%9" are parameters (parse.h), every other code
//       ("%0", "%%", "%a", "%{") is text as written.
//     Reading goes on after the field or the code, so a code's second
//     character never starts another code: "%%1" is text.
//  2. Parameters, braced or not, are replaced by their values, which are
//     never read for codes again.
//  3. Between two fields or braced parameters (and the line's ends), the
//     texts and plain parameters' values joined are split at each "%0" they
//     hold: each is the entry marker, the entry's path. So "%%0" is "%" and
//     the marker, and a marker may also come from a value ("%1" of a folder
//     named "a%0"), or from a "%" just before a value that begins with "0";
//     a braced parameter's value is written as it is ("%{1}" of that folder
//     is "a%0").
//  4. A line whose expansion holds a field or a marker is an entry line,
//     written once for each entry (entry_fields.h); any other line is
//     written once, as it expands.
// The template's lines are separated by CR LF; an empty template has none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_fields.h"
#include "engine/parse.h"

namespace vellorin::engine {

// A piece of a line: its kind and where the line writes it.
struct TemplateToken {
  enum class Kind : std::uint8_t {
    kText,             // literal text, never holding "%0"
    kParameter,        // the code, "%" and a digit from 1 to 9
    kEntry,            // the entry marker "%0"
    kField,            // a field code, the field and its filter in field
    kBracedParameter,  // "%{1}" to "%{9}", the filter in field.filter
  };
  Kind kind = Kind::kText;
  std::size_t begin = 0, size = 0;
  FieldUse field;
};

// One line of the template, in the system encoding, as tokens (rule 1). The
// tokens' texts, in order, are the line as written; no two text tokens are
// neighbours, and none is empty.
class TemplateLine {
 public:
  explicit TemplateLine(std::string_view system_text);

  const std::vector<TemplateToken>& tokens() const { return tokens_; }
  std::string_view Text(const TemplateToken& token) const {
    return std::string_view(text_).substr(token.begin, token.size);
  }

  // True when the line's value depends on when it is expanded: it holds a
  // parameter that reads the clock or the index state (%2 to %9, braced or
  // not).
  bool ReadsRunState() const;

  // True when the line holds a field (not the marker), or one that reads the
  // entry's time.
  bool UsesFields() const;
  bool UsesFieldTimes() const;

  // The line expanded (rules 2 and 3), split at its fields and markers.
  EntryLine Expand(const ParamContext& ctx) const;

  // The line expanded (rule 2), its fields and markers written as they are.
  std::string ExpandText(const ParamContext& ctx) const;

  // For a line that is no entry line as ctx expands it: true when it may be
  // one after the run state changed, where a plain parameter that reads it
  // follows a "%" its value joins, or may bring a "%" itself (%8 with a
  // group separator holding one).
  bool MayBecomeEntryLine(const ParamContext& ctx) const;

 private:
  // The value of a parameter token, braced or not.
  std::string Value(const TemplateToken& token, const ParamContext& ctx) const;

  std::string text_;
  std::vector<TemplateToken> tokens_;
};

class Template {
 public:
  // utf8: the template as the user wrote it; each line is converted to the
  // system encoding once, here.
  explicit Template(std::string_view utf8);

  const std::vector<TemplateLine>& lines() const { return lines_; }

  bool UsesFields() const;
  bool UsesFieldTimes() const;

 private:
  std::vector<TemplateLine> lines_;
};

// Expands text (system encoding) as a template line without its fields
// (TemplateLine::ExpandText): the index file's name. text is overwritten with
// the result, which is also returned.
std::string& ExpandParameters(std::string& text, const ParamContext& ctx);

}  // namespace vellorin::engine
