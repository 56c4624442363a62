// mdlRegistry: the program's entry in the folder context menu.
//
// The entry is two keys under the classes root: Directory\shell\Vellorin,
// whose default value is the caption, and ...\command, whose default value
// is the command: the program file in double quotes, a blank and "%1" in
// double quotes. On Linux the entry is also mirrored into the per-user
// context-menu files of the common file managers, which is what makes it
// show (see menu_mirrors.h). None of these functions shows a message.
#pragma once

#include <cstddef>
#include <string>

#include "shell/key_store.h"

namespace vellorin::shell {

// The visible side of the entry outside the key store. Every call rewrites
// or removes the whole mirror set.
class MenuMirror {
 public:
  virtual ~MenuMirror() = default;
  // Creates or replaces every mirror: caption UTF-8, program_path native.
  // false: a mirror could not be written or the program path is refused
  // (then the existing mirrors are removed, so none runs a wrong program).
  virtual bool Write(const std::string& caption, const std::string& program_path) = 0;
  // Removes every mirror and nothing else. false: one could not be removed.
  virtual bool Remove() = 0;
};

// What the operations work on: tests pass their own.
struct MenuContext {
  KeyStore* keys = nullptr;      // the store the entry's keys live in
  std::string program_path;      // the program file the command names (native)
  MenuMirror* mirror = nullptr;  // null where the key store is all (Windows)
};

// Creates the entry or updates its caption, then writes its command
// (UpdateMenuCommand). true only if every step and the command succeeded.
bool CreateMenuItem(const MenuContext& context, const std::string& caption);
// Deletes the entry with its subkeys. true when there was no entry or it was
// deleted (and the mirrors removed).
bool RemoveMenuItem(const MenuContext& context);
// Points an existing entry's command (and the mirrors) at program_path.
// false when there is no entry (nothing is created then) or a write failed.
bool UpdateMenuCommand(const MenuContext& context);
// The entry's caption in UTF-8; "" when there is none, it is empty, it does
// not fit kCaptionBufferBytes or the caption field (more than
// kCaptionMaxLength characters), or a call fails.
std::string GetMenuItemName(const MenuContext& context);

// The same on the current user's real store and the running program; the
// environment (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CONFIG_DIRS) is read at
// each call. caption and the result are UTF-8.
bool CreateMenuItem(const std::string& caption);
bool RemoveMenuItem();
bool UpdateMenuCommand();
std::string GetMenuItemName();

// The folder of the running program file with one trailing separator.
std::string AppFolder();

// The caption field's limit, in its characters: UTF-16 code units.
inline constexpr std::size_t kCaptionMaxLength = 127;

// GetMenuItemName's buffer: kCaptionMaxLength characters of the system
// encoding and the NUL (382 bytes where that is UTF-8, at most 3 bytes a
// UTF-16 code unit; 128 in a single-byte ANSI code page).
extern const long kCaptionBufferBytes;

// The command text the entry holds for program_path (native): "<program>" "%1"
// in the system encoding.
std::string CommandText(const std::string& program_path);

}  // namespace vellorin::shell
