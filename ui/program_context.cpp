#include "ui/program_context.h"

#include "platform/app_info.h"
#include "shell/registry.h"
#include "ui/window_view.h"

namespace vellorin::ui {

MenuEntry UserMenuEntry() {
  return MenuEntry{
      .create = [](const std::string& caption) { return shell::CreateMenuItem(caption); },
      .remove = [] { return shell::RemoveMenuItem(); },
      .update_command = [] { return shell::UpdateMenuCommand(); },
      .caption = [] { return shell::GetMenuItemName(); },
  };
}

void NoteStoreResult(ProgramContext& context, WindowView& owner, bool ok) {
  if (ok || context.store_refusal_told) return;
  context.store_refusal_told = true;
  owner.Ask(
      {"Не удалось сохранить настройки: папка настроек недоступна для записи. Изменения "
       "не будут запомнены.",
       platform::kAppTitle, MessageIcon::kExclamation});
}

}  // namespace vellorin::ui
