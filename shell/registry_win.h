// mdlRegistry: the program's entry in the folder context menu.
//
// The entry is two keys under the classes root: Directory\shell\Vellorin,
// whose default value is the caption, and ...\command, whose default value
// is the command: the program file in double quotes, a blank and "%1" in
// double quotes. The entry key's value Icon names the program file too. The
// same keys under Drive\shell put the entry into the menu of drives' roots;
// every operation makes its steps on the folders' keys, then on the drives',
// and its result is the folders' alone. None of these functions shows a
// message.
#pragma once

#include <cstddef>
#include <string>

#include "shell/key_store_win.h"

namespace vellorin::shell {

// What the operations work on: tests pass their own.
struct MenuContext {
  KeyStore* keys = nullptr;  // the store the entry's keys live in
  std::string program_path;  // the program file the command names (native)
};

// Creates the entry or updates its caption, then writes its command
// (UpdateMenuCommand). true only if every step and the command succeeded on
// the folders' keys.
bool CreateMenuItem(const MenuContext& context, const std::string& caption);
// Deletes the entry with its subkeys. true when there was no entry or it was
// deleted (and nothing else).
bool RemoveMenuItem(const MenuContext& context);
// Points an existing entry's command and icon at program_path.
// false when there is no folders' entry (nothing is created then) or a write
// of its command failed.
bool UpdateMenuCommand(const MenuContext& context);
// The entry's caption in UTF-8; "" when there is none, it is empty, it does
// not fit kCaptionBufferBytes or the caption field (more than
// kCaptionMaxLength characters), or a call fails. The drives' caption is
// read where the folders' entry gives "".
std::string GetMenuItemName(const MenuContext& context);

// The same on the current user's registry and the running program. caption
// and the result are UTF-8.
bool CreateMenuItem(const std::string& caption);
bool RemoveMenuItem();
bool UpdateMenuCommand();
std::string GetMenuItemName();

// The folder of the running program file with one trailing separator.
std::string AppFolder();

// The caption field's limit, in its characters: UTF-16 code units.
inline constexpr std::size_t kCaptionMaxLength = 127;

// GetMenuItemName's buffer: kCaptionMaxLength characters of the system
// encoding and the NUL (128 bytes in a single-byte ANSI code page).
extern const long kCaptionBufferBytes;

// The command text the entry holds for program_path (native): "<program>" "%1"
// in the system encoding.
std::string CommandText(const std::string& program_path);

}  // namespace vellorin::shell
