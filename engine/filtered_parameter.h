// Parameters in braces: "%{1}" is "%1", and a filter may follow as after a
// field, "%{1|html}" (the folder's name for a web page), "|csv", "|json",
// and "%{8|human}" (the total size as a person reads it). Unlike a field, a
// braced parameter does not make its line an entry line, and its value is
// never scanned again, not even for "%0".
#pragma once

#include <string>
#include <string_view>

#include "engine/entry_fields.h"
#include "engine/parse.h"

namespace vellorin::engine {

struct ParameterUse {
  char digit = '1';  // '1' to '9'
  Filter filter = Filter::kNone;
};

// The braced parameter at text[0] (which starts with "%") and the length of
// its code; 0 when there is none there: a digit other than 1 to 9, an
// unknown filter, "|human" after any digit but 8, or no "}".
std::size_t ParseParameterUse(std::string_view text, ParameterUse* use);

// Its value in the system encoding: the parameter's text through the
// filter. The folder's name is filtered in native bytes and then converted,
// as entry names are ("&#1025;" for a character the encoding lacks, after
// |html); |human gives platform::FormatHumanSize of the total, or "н/д" as
// %8 does.
std::string ExpandParameterUse(const ParameterUse& use, const ParamContext& ctx);

}  // namespace vellorin::engine
