#include "ui/menu_entry_posix.h"

#include <unistd.h>

#include "platform/app_info.h"
#include "platform/utf8.h"
#include "settings/settings.h"
#include "platform/atomic_file_posix.h"
#include "shell/earlier_entry_posix.h"
#include "ui/program_context.h"
#include "ui/window_design.h"

namespace vellorin::ui {

namespace {

void TakeOverEarlierEntry(const FolderMenu& menu) {
  std::string text;
  if (!platform::ReadWholeFile(menu.earlier_file, &text)) return;
  const std::optional<shell::EarlierEntry> earlier = shell::ParseEarlierEntry(text);
  if (!earlier) return;
  settings::Store& store = *menu.store;
  if (earlier->caption && !store.Read(kCaptionKey) && !store.Write(kCaptionKey, *earlier->caption))
    return;
  unlink(menu.earlier_file.c_str());
}

bool WriteMirrors(const FolderMenu& menu) {
  const std::optional<std::string> caption = menu.store->Read(kCaptionKey);
  // An entry that does not exist is never made here.
  return caption && menu.mirror->Write(*caption, menu.program_path);
}

// The operations of the current user, for the running program.
template <typename Operation>
auto ForUser(const Operation& operation) {
  shell::FileManagerMirrors mirrors(shell::UserMirrorPlaces());
  const FolderMenu menu{&settings::UserStore(), &mirrors, platform::ExecutablePath(),
                        shell::EarlierEntryPath()};
  return operation(menu);
}

}  // namespace

bool CreateMenuItem(const FolderMenu& menu, const std::string& caption) {
  TakeOverEarlierEntry(menu);
  const bool stored = menu.store->Write(kCaptionKey, caption);
  return WriteMirrors(menu) && stored;
}

bool RemoveMenuItem(const FolderMenu& menu) {
  TakeOverEarlierEntry(menu);
  if (menu.store->Read(kCaptionKey) && !menu.store->Remove(kCaptionKey)) return false;
  return menu.mirror->Remove();
}

bool UpdateMenuCommand(const FolderMenu& menu) {
  TakeOverEarlierEntry(menu);
  return WriteMirrors(menu);
}

std::string GetMenuItemName(const FolderMenu& menu) {
  TakeOverEarlierEntry(menu);
  const std::string caption = menu.store->Read(kCaptionKey).value_or("");
  // A caption the field cannot hold whole counts as none, so that the field
  // keeps its own text rather than a cut one that a create would store.
  return platform::Utf16Length(caption) <= static_cast<std::size_t>(kMenuNameMaxLength) ? caption
                                                                                        : "";
}

MenuEntry UserMenuEntry() {
  return MenuEntry{
      .create =
          [](const std::string& caption) {
            return ForUser([&](const FolderMenu& menu) { return CreateMenuItem(menu, caption); });
          },
      .remove = [] { return ForUser([](const FolderMenu& menu) { return RemoveMenuItem(menu); }); },
      .update_command =
          [] { return ForUser([](const FolderMenu& menu) { return UpdateMenuCommand(menu); }); },
      .caption =
          [] { return ForUser([](const FolderMenu& menu) { return GetMenuItemName(menu); }); },
  };
}

}  // namespace vellorin::ui
