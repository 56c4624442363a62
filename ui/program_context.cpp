/*
 * Fills the program-wide context with the current user's services and tells the user when settings
 * could not be saved. The note that this was told lives in the context, so windows that share one
 * context share a single message.
 */
#include "ui/program_context.h"

#include "platform/app_info.h"
#include "platform/clock.h"
#include "platform/encoding.h"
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

void NoteStoreResult(ProgramContext& context, WindowView& owner, bool ok, const char* what) {
  if (ok || context.store_refusal_told) return;
  // Set before Ask, so a refusal that comes while the message is open is not told a second time.
  context.store_refusal_told = true;
  const std::string reason = context.store->Busy()
                                 ? "файл настроек " +
                                       platform::NativeToDisplay(context.store->Location()) +
                                       " занят другим процессом"
                                 : std::string("папка настроек недоступна для записи");
  owner.Ask({std::string("Не удалось сохранить ") + what + ": " + reason +
                 ". Изменения не будут запомнены.",
             platform::kAppTitle, MessageIcon::kExclamation});
}

}  // namespace vellorin::ui
