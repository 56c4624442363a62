// The folder the program is started with: the command-line rules of the
// main window's start-up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vellorin::ui {

struct StartFolder {
  std::string folder;  // what the folder field shows (native bytes)
  bool can_be_valid;   // false: a URI that names no local path
};

// The folder of a non-empty command line (native bytes). When the text as
// given names an existing folder (is_directory), that is the folder. Otherwise
// one double quote comes off each end; a "file:" URI left then stands for its
// local path, decoded; any other URI that names no folder stays as it is,
// with can_be_valid false. A path is made absolute against the working directory; an empty
// text stays empty.
StartFolder FolderOfCommandLine(const std::string& command_line,
                                const std::function<bool(const std::string&)>& is_directory);

// The local path (native bytes) of a "file:" URI with an empty or "localhost"
// authority, its %-escapes decoded; nullopt for another host, a bad escape, an
// escaped NUL, a query or a fragment. On Windows "/C:/a" becomes "C:\a".
std::optional<std::string> LocalPathOfFileUri(std::string_view uri);

// True when text starts with a URI scheme ("file:", "sftp:", ...), which no
// absolute or ordinary relative path does.
bool LooksLikeUri(std::string_view text);

}  // namespace vellorin::ui
