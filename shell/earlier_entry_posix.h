// The folder menu entry as earlier versions kept it on Linux: the registry's
// keys in $XDG_CONFIG_HOME/Vellorin/classes-root.reg, one line a key such as
// "[Directory\shell\Vellorin]" (names in any letter case), each followed by its
// default value as @="..." with \\, \", \n, \r, \t and \xHH escaped, in the
// system encoding. Lines starting with ";" are comments.
#pragma once

#include <optional>
#include <string>

namespace vellorin::shell {

struct EarlierEntry {
  // The caption in UTF-8 ("" when the entry's key has no value); nullopt when
  // the file holds no entry.
  std::optional<std::string> caption;
};

// What the file's text holds; nullopt when it is not such a file.
std::optional<EarlierEntry> ParseEarlierEntry(const std::string& text);

// Where the current user's file is, from the environment now.
std::string EarlierEntryPath();

}  // namespace vellorin::shell
