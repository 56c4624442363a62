#include "ui/program_context.h"

#include "platform/app_info.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "settings/settings.h"
#include "ui/window_view.h"

namespace vellorin::ui {

ProgramContext UserProgramContext() {
  ProgramContext context;
  context.store = &settings::UserStore();
  context.fs = &platform::RealFileSystem();
  context.clock = &platform::SystemClock();
  context.menu = UserMenuEntry();
  return context;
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
