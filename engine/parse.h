// The values of the template parameters %1..%9 (template.h says where they
// are read) and the cleaning of file names.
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

// Replaces each of \ / : * ? < | (in that order, one pass each) by
// replacement. text is overwritten with the result, which is also returned.
std::string& ReplaceBadChars(std::string& text, const std::string& replacement);

// The folder's name for %1: the last non-empty piece between separators, else
// the piece before it.
std::string FolderName(std::string_view folder_text, char separator);

}  // namespace vellorin::engine
