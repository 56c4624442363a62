#include "ui/qt/resources.h"

#include <QtGlobal>

// The resource initialiser of a static library is only linked in when named.
static void InitVellorinUiResources() { Q_INIT_RESOURCE(vellorin_ui); }

namespace vellorin::ui {

void InitResources() {
  static const bool done = (InitVellorinUiResources(), true);
  (void)done;
}

QIcon ProgramIcon() {
  InitResources();
  return QIcon(QStringLiteral(":/vellorin/icons/vellorin.svg"));
}

}  // namespace vellorin::ui
