// The sample templates the options window offers beside the template field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellorin::settings {

struct TemplatePreset {
  std::string name;       // UTF-8, as the list shows it
  std::string text;       // UTF-8, lines separated by CR LF
  std::string extension;  // of the index file, with its dot: ".csv"
};

// The described default first, then a CSV table, a web page (its charset the
// index file's encoding on this platform) and Markdown.
std::vector<TemplatePreset> TemplatePresets();

// pattern with the extension of its last name replaced by extension, or
// extension appended when that name has none ("(index) %1.txt", ".csv" gives
// "(index) %1.csv"; a leading dot starts no extension, nor a dot before a
// parameter: "%1 %2.%3" gives "%1 %2.%3.csv").
std::string WithExtension(std::string_view pattern, std::string_view extension);

}  // namespace vellorin::settings
