// The system's folder picker (the common item dialog in folder mode).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace vellorin::ui {

// Shows the picker owned by owner, captioned prompt, opened at start (a
// native path; empty: the picker's own choice). The chosen folder's path, or
// nothing when the user cancels or picks a folder without a file-system
// path. Needs COM on the calling thread.
std::optional<std::string> PickFolderIn(HWND owner, const std::string& prompt,
                                        const std::string& start);

}  // namespace vellorin::ui
