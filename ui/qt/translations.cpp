#include "ui/qt/translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace vellorin::ui {
namespace {

struct Text {
  const char* context;
  const char* source;
  const char* russian;
};

// The file type names of the folder picker. Qt 6 asks for them under a
// context its Russian catalogue does not have yet (it files them under the
// dialog's).
constexpr Text kMissingTexts[] = {
    {"QAbstractFileIconProvider", "Drive", "Диск"},
    {"QAbstractFileIconProvider", "File", "Файл"},
    {"QAbstractFileIconProvider", "Folder", "Папка"},
    {"QAbstractFileIconProvider", "File Folder", "Папка с файлами"},
    {"QAbstractFileIconProvider", "%1 File", "Файл %1"},
};

// Qt's Russian catalogue, completed by kMissingTexts.
class RussianQtTexts final : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    for (const Text& text : kMissingTexts) {
      if (qstrcmp(context, text.context) == 0 && qstrcmp(source, text.source) == 0) {
        return QString::fromUtf8(text.russian);
      }
    }
    return QTranslator::translate(context, source, disambiguation, n);
  }
};

}  // namespace

QTranslator* InstallQtTranslations(QCoreApplication& app) {
  auto* translator = new RussianQtTexts(&app);
  // Built in by ui/qt/CMakeLists.txt from Qt's translations folder.
  const bool loaded = translator->load(QStringLiteral(":/vellorin/translations/qtbase_ru.qm"));
  Q_ASSERT(loaded);
  (void)loaded;
  app.installTranslator(translator);
  return translator;
}

}  // namespace vellorin::ui
