#include "shell/registry_win.h"

#include <vector>

#include "platform/app_info.h"
#include "platform/encoding.h"
#include "platform/utf8.h"
#include "shell/user_menu_win.h"

namespace vellorin::shell {

namespace {

constexpr char kShellKey[] = "Directory\\shell\\";
// The status a step counts with when the key it needs was not opened.
constexpr long kStepNotMade = kErrorInvalidHandle;

std::string EntryKey() { return std::string(kShellKey) + platform::kAppTitle; }
std::string CommandKey() { return EntryKey() + "\\command\\"; }

std::string SystemToUtf8(const std::string& text) {
  return platform::NativeToDisplay(platform::SystemToNative(text));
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
  KeyStore& keys = *context.keys;
  const std::string text = platform::ToSystemEncoding(caption);
  KeyHandle shell = 0, entry = 0, command = 0;
  long sum = 0;
  const long opened_shell = keys.RegOpenKeyA(kClassesRoot, kShellKey, &shell);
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
  const bool updated = UpdateMenuCommand(context);
  return sum == 0 && updated;
}

bool UpdateMenuCommand(const MenuContext& context) {
  KeyStore& keys = *context.keys;
  const std::string text = CommandText(context.program_path);
  KeyHandle command = 0;
  // Opening, never creating: a missing entry stays missing.
  if (keys.RegOpenKeyA(kClassesRoot, CommandKey(), &command) != kErrorSuccess) return false;
  long sum = keys.RegSetValueA(command, "", kRegSz, text, static_cast<unsigned long>(text.size()));
  sum += keys.RegCloseKey(command);
  return sum == 0;
}

bool RemoveMenuItem(const MenuContext& context) {
  KeyStore& keys = *context.keys;
  KeyHandle probe = 0, shell = 0;
  const long opened = keys.RegOpenKeyA(kClassesRoot, EntryKey(), &probe);
  const long probe_sum =
      opened + (opened == kErrorSuccess ? keys.RegCloseKey(probe) : kStepNotMade);
  bool ok = true;
  if (probe_sum == 0) {
    const long opened_shell = keys.RegOpenKeyA(kClassesRoot, kShellKey, &shell);
    long sum = opened_shell;
    if (opened_shell == kErrorSuccess) {
      sum += keys.SHDeleteKeyA(shell, platform::kAppTitle);
      sum += keys.RegCloseKey(shell);
    } else {
      sum += 2 * kStepNotMade;
    }
    ok = sum == 0;
  }
  return ok;
}

std::string GetMenuItemName(const MenuContext& context) {
  KeyStore& keys = *context.keys;
  std::vector<char> buffer(static_cast<std::size_t>(kCaptionBufferBytes));
  long size = kCaptionBufferBytes;
  KeyHandle shell = 0;
  if (keys.RegOpenKeyA(kClassesRoot, kShellKey, &shell) != kErrorSuccess) return "";
  long sum = keys.RegQueryValueA(shell, platform::kAppTitle, buffer.data(), &size);
  sum += keys.RegCloseKey(shell);
  if (sum != 0 || size <= 0) return "";
  std::string caption =
      SystemToUtf8(std::string(buffer.data(), static_cast<std::size_t>(size) - 1));
  // A caption the field cannot hold whole counts as none, so that the field
  // keeps its own text rather than a cut one that a create would store.
  return platform::Utf16Length(caption) <= kCaptionMaxLength ? caption : "";
}

bool CreateMenuItem(const std::string& caption) {
  return CreateMenuItem(OpenUserMenu().context(), caption);
}

bool RemoveMenuItem() { return RemoveMenuItem(OpenUserMenu().context()); }

bool UpdateMenuCommand() { return UpdateMenuCommand(OpenUserMenu().context()); }

std::string GetMenuItemName() { return GetMenuItemName(OpenUserMenu().context()); }

}  // namespace vellorin::shell
