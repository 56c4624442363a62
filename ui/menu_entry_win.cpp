// Windows: the entry is the registry's keys for folders and drives, made by the
// steps of shell/registry_win.h.
#include "shell/registry_win.h"
#include "ui/program_context.h"

namespace vellorin::ui {

MenuEntry UserMenuEntry() {
  return MenuEntry{
      .create = [](const std::string& caption) { return shell::CreateMenuItem(caption); },
      .remove = [] { return shell::RemoveMenuItem(); },
      .update_command = [] { return shell::UpdateMenuCommand(); },
      .caption = [] { return shell::GetMenuItemName(); },
  };
}

}  // namespace vellorin::ui
