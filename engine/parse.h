// Template parameters %0..%9 and the cleaning of file names.
#pragma once

#include <string>
#include <string_view>

#include "engine/index_state.h"
#include "platform/clock.h"

namespace vellorin::engine {

// What the parameter values are computed from, read at every call.
struct ParamContext {
  std::string_view folder_text;  // the run's folder (native bytes)
  IndexMode mode = IndexMode::kFilesByMask;
  const IndexState* state = nullptr;
  platform::Clock* clock = nullptr;
  std::string_view group_separator = ",";  // for %8, system encoding
};

// The value of one code (normally "%" and a digit). A code whose length is not
// two, or whose second character selects nothing, comes back unchanged; "%0"
// always does. Texts are in the system encoding.
std::string ExpandParameter(std::string_view code, const ParamContext& ctx);

// Replaces every parameter of text, braced ones ("%{1|html}") too, in one
// left-to-right pass; inserted values are never scanned again. text is
// overwritten with the result, which is also returned.
std::string& ExpandParameters(std::string& text, const ParamContext& ctx);

// True when expanding text reads the clock or the index state (any of %2 to
// %9, braced or not), so that its value depends on when it is expanded; %0,
// %1 and codes that select nothing give the same value before a walk and
// after it.
bool ReadsRunState(std::string_view text);

// Replaces each of \ / : * ? < | (in that order, one pass each) by
// replacement. text is overwritten with the result, which is also returned.
std::string& ReplaceBadChars(std::string& text, const std::string& replacement);

// The folder's name for %1: the last non-empty piece between separators, else
// the piece before it.
std::string FolderName(std::string_view folder_text, char separator);

}  // namespace vellorin::engine
