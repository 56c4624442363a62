/*
 * Turns a failed settings write into a single warning box, with a flag in the shared WindowContext
 * as its memory.
 */
#include "ui/window_context.h"

#include <QCoreApplication>

#include "ui/window_services.h"
#include "platform/app_info.h"

namespace vellorin::ui {

void NoteStoreResult(WindowContext& context, QWidget* owner, bool ok) {
  if (ok || context.store_refusal_told) return;
  // Set before the box opens, so a failure reported while it is up stays silent.
  context.store_refusal_told = true;
  context.services.message_box(
      owner,
      QCoreApplication::translate("vellorin::ui::WindowContext",
                                  "Не удалось сохранить настройки: папка настроек недоступна "
                                  "для записи. Изменения не будут запомнены."),
      kMbExclamation, QString::fromUtf8(platform::kAppTitle));
}

}  // namespace vellorin::ui
