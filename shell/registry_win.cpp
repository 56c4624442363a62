#include "shell/registry_win.h"

#include <vector>

#include "platform/app_info.h"
#include "platform/encoding.h"
#include "platform/utf8.h"
#include "shell/user_menu_win.h"

namespace vellorin::shell {

namespace {

// The classes whose menus show the entry: every folder, and every drive's
// root, which the shell gives a class of its own (a CD or a USB stick opened
// from "This PC" is a drive, not a folder). The folders' entry decides every
// result: the window's messages speak of the folders' menu. The drives' entry
// is made the same way after it, and its failures are not reported, so that
// the user is never told of a failure while the folders' entry works.
constexpr char kFolderShell[] = "Directory\\shell\\";
constexpr char kDriveShell[] = "Drive\\shell\\";
// The status a step counts with when the key it needs was not opened.
constexpr long kStepNotMade = kErrorInvalidHandle;

std::string EntryKey(const char* shell) { return std::string(shell) + platform::kAppTitle; }
std::string CommandKey(const char* shell) { return EntryKey(shell) + "\\command\\"; }

// The menu's icon: the first in the program file. The index is always
// given, as the shell reads a path's last comma as the start of one.
std::string IconText(const std::string& program_path) {
  std::string icon = platform::NativeToSystem(program_path);
  icon += ",0";
  return icon;
}

std::string SystemToUtf8(const std::string& text) {
  return platform::NativeToDisplay(platform::SystemToNative(text));
}

bool UpdateEntryCommand(const MenuContext& context, const char* shell) {
  KeyStore& keys = *context.keys;
  const std::string text = CommandText(context.program_path);
  KeyHandle command = 0, entry = 0;
  // Opening, never creating: a missing entry stays missing.
  if (keys.RegOpenKeyA(kClassesRoot, CommandKey(shell), &command) != kErrorSuccess) return false;
  long sum = keys.RegSetValueA(command, "", kRegSz, text, static_cast<unsigned long>(text.size()));
  sum += keys.RegCloseKey(command);
  // The icon follows the program as the command does; the entry works
  // without it, so it does not decide the result.
  if (keys.RegOpenKeyA(kClassesRoot, EntryKey(shell), &entry) == kErrorSuccess) {
    keys.RegSetValueExA(entry, "Icon", kRegSz, IconText(context.program_path));
    keys.RegCloseKey(entry);
  }
  return sum == 0;
}

bool CreateEntry(const MenuContext& context, const char* shell_key, const std::string& caption) {
  KeyStore& keys = *context.keys;
  const std::string text = platform::ToSystemEncoding(caption);
  KeyHandle shell = 0, entry = 0, command = 0;
  long sum = 0;
  const long opened_shell = keys.RegOpenKeyA(kClassesRoot, shell_key, &shell);
  sum += opened_shell;
  long created_entry = kStepNotMade;
  if (opened_shell == kErrorSuccess)
    created_entry = keys.RegCreateKeyA(shell, platform::kAppTitle, &entry);
  sum += created_entry;
  long created_command = kStepNotMade;
  if (created_entry == kErrorSuccess) {
    sum += keys.RegSetValueA(entry, "", kRegSz, text, static_cast<unsigned long>(text.size()));
    created_command = keys.RegCreateKeyA(entry, "command", &command);
  } else {
    sum += kStepNotMade;
  }
  sum += created_command;
  sum += created_command == kErrorSuccess ? keys.RegCloseKey(command) : kStepNotMade;
  // Closing the entry and shell keys does not decide the result.
  if (created_entry == kErrorSuccess) keys.RegCloseKey(entry);
  if (opened_shell == kErrorSuccess) keys.RegCloseKey(shell);
  const bool updated = UpdateEntryCommand(context, shell_key);
  return sum == 0 && updated;
}

bool RemoveEntry(const MenuContext& context, const char* shell_key) {
  KeyStore& keys = *context.keys;
  KeyHandle probe = 0, shell = 0;
  const long opened = keys.RegOpenKeyA(kClassesRoot, EntryKey(shell_key), &probe);
  const long probe_sum =
      opened + (opened == kErrorSuccess ? keys.RegCloseKey(probe) : kStepNotMade);
  if (probe_sum != 0) return true;
  const long opened_shell = keys.RegOpenKeyA(kClassesRoot, shell_key, &shell);
  long sum = opened_shell;
  if (opened_shell == kErrorSuccess) {
    sum += keys.SHDeleteKeyA(shell, platform::kAppTitle);
    sum += keys.RegCloseKey(shell);
  } else {
    sum += 2 * kStepNotMade;
  }
  return sum == 0;
}

std::string EntryCaption(const MenuContext& context, const char* shell_key) {
  KeyStore& keys = *context.keys;
  std::vector<char> buffer(static_cast<std::size_t>(kCaptionBufferBytes));
  long size = kCaptionBufferBytes;
  KeyHandle shell = 0;
  if (keys.RegOpenKeyA(kClassesRoot, shell_key, &shell) != kErrorSuccess) return "";
  long sum = keys.RegQueryValueA(shell, platform::kAppTitle, buffer.data(), &size);
  sum += keys.RegCloseKey(shell);
  if (sum != 0 || size <= 0) return "";
  std::string caption =
      SystemToUtf8(std::string(buffer.data(), static_cast<std::size_t>(size) - 1));
  // A caption the field cannot hold whole counts as none, so that the field
  // keeps its own text rather than a cut one that a create would store.
  return platform::Utf16Length(caption) <= kCaptionMaxLength ? caption : "";
}

}  // namespace

std::string AppFolder() { return platform::AppFolder(); }

std::string CommandText(const std::string& program_path) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // literal prepended to a temporary string.
  std::string command = "\"";
  command += platform::NativeToSystem(program_path);
  command += "\" \"%1\"";
  return command;
}

bool CreateMenuItem(const MenuContext& context, const std::string& caption) {
  const bool folders = CreateEntry(context, kFolderShell, caption);
  CreateEntry(context, kDriveShell, caption);
  return folders;
}

bool UpdateMenuCommand(const MenuContext& context) {
  const bool folders = UpdateEntryCommand(context, kFolderShell);
  UpdateEntryCommand(context, kDriveShell);
  return folders;
}

bool RemoveMenuItem(const MenuContext& context) {
  const bool folders = RemoveEntry(context, kFolderShell);
  RemoveEntry(context, kDriveShell);
  return folders;
}

std::string GetMenuItemName(const MenuContext& context) {
  // The drives' caption, the same by every create, stands in for a folders'
  // entry that gives none (one removed by other means).
  const std::string folders = EntryCaption(context, kFolderShell);
  return folders.empty() ? EntryCaption(context, kDriveShell) : folders;
}

bool CreateMenuItem(const std::string& caption) {
  return CreateMenuItem(OpenUserMenu().context(), caption);
}

bool RemoveMenuItem() { return RemoveMenuItem(OpenUserMenu().context()); }

bool UpdateMenuCommand() { return UpdateMenuCommand(OpenUserMenu().context()); }

std::string GetMenuItemName() { return GetMenuItemName(OpenUserMenu().context()); }

}  // namespace vellorin::shell
