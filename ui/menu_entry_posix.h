// The folder context-menu entry on Linux, behind UserMenuEntry(): its caption
// lives in the settings store under kCaptionKey, and the file managers' menu
// files (shell/menu_mirrors.h) show it and run the program. The entry exists while the store holds
// a caption (an empty one too).
//
// An entry that an earlier version kept in its own file
// (shell/earlier_entry_posix.h)
// is taken over by the first operation: its caption is stored unless the
// store holds one already, then the file is deleted. A file that cannot be
// read or parsed is left as it is; one whose caption the store refused stays
// for the next operation.
#pragma once

#include <string>

#include "shell/menu_mirrors.h"

namespace vellorin::settings {
class Store;
}

namespace vellorin::ui {

inline constexpr char kCaptionKey[] = "ContextMenu/Caption";

// What the operations work on: tests pass their own.
struct FolderMenu {
  settings::Store* store = nullptr;
  shell::MenuMirror* mirror = nullptr;
  std::string program_path;  // the program the menu files run (native)
  std::string earlier_file;  // where an earlier version's entry may be
};

// Stores the caption, then writes the menu files (UpdateMenuCommand) whether
// or not the store took it. true only if both succeeded.
bool CreateMenuItem(const FolderMenu& menu, const std::string& caption);
// Deletes the caption, then the menu files (also stale ones when there was no
// entry). true when there was no entry or both are gone; while the caption
// cannot be deleted the menu files stay.
bool RemoveMenuItem(const FolderMenu& menu);
// Rewrites the menu files with the stored caption and program_path. false
// when there is no entry (nothing is written then) or a file failed.
bool UpdateMenuCommand(const FolderMenu& menu);
// The stored caption; "" when there is none or it is longer than the
// caption field takes.
std::string GetMenuItemName(const FolderMenu& menu);

}  // namespace vellorin::ui
