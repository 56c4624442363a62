// The INI text the settings file holds, in the form the Qt-based versions of
// the program wrote and read: sections sorted by name, "[General]" for keys
// outside any section, keys sorted by name, "%XX"/"%UXXXX" escapes in names,
// and values escaped, quoted when needed and written as UTF-8. Reading takes
// whatever such a file (or a hand) may hold, as far as it is sound: a damaged
// line is skipped, never an error.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellorin::settings {

// One stored value.
struct IniValue {
  // What the value means as a text; nullopt when it is not one (a typed
  // value such as "@Invalid()", or a list holding one).
  std::optional<std::string> text;
  // true: a text, written back escaped from text. false: a list or a typed
  // value, written back from stored (a list without quotes and escapes as it
  // stands), so that rewriting the file does not change what it means.
  bool plain = true;
  // The unescaped items of a list, or the one of a typed value.
  std::vector<std::string> stored;
};

// Keys of one section, by unescaped name; "" is the section of keys outside
// any ("[General]" in the file).
using IniSection = std::map<std::string, IniValue>;
using IniSections = std::map<std::string, IniSection>;

// A value that holds text.
IniValue IniText(std::string text);

// Parses the file's content. A key given twice keeps the later value; a
// section given twice is one section. Keys are named as lookups name them,
// "<section>/<key>" split at the first "/", with no "/" doubled or at either
// end; bytes that are not UTF-8 read as U+FFFD.
IniSections ParseIni(std::string_view data);

// The file's content for sections, "\n" ending each line, a blank line
// between sections; empty when nothing is stored.
std::string FormatIni(const IniSections& sections);

// The value part of "key=value" for a text, and back: exposed for the tests.
std::string EscapeIniText(std::string_view text);
IniValue UnescapeIniValue(std::string_view value);

}  // namespace vellorin::settings
