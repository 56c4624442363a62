// The current user's folder context-menu entry, for the running program.
//
// On Windows the entry is the registry's two keys (registry_win.h); on Linux
// it is the file managers' menu files with the caption kept in the settings
// store (folder_menu_posix.h). None of these functions shows a message;
// caption and the result are UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace vellorin::shell {

// Creates the entry or updates its caption, then points its command at the
// running program (UpdateMenuCommand). true only if every step succeeded.
bool CreateMenuItem(const std::string& caption);
// Deletes the entry. true when there was no entry or it was deleted.
bool RemoveMenuItem();
// Points an existing entry's command at the running program. false when
// there is no entry (nothing is created then) or a write failed.
bool UpdateMenuCommand();
// The entry's caption; "" when there is none, it is empty, it is longer than
// the caption field takes (kCaptionMaxLength), or it cannot be read.
std::string GetMenuItemName();

// The caption field's limit, in its characters: UTF-16 code units.
inline constexpr std::size_t kCaptionMaxLength = 127;

}  // namespace vellorin::shell
