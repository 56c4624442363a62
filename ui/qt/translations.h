// Qt's own texts (the buttons of message boxes, the folder picker) in Russian,
// the program's only language: whatever the locale, and whether or not the
// system has Qt's translations installed.
#pragma once

class QCoreApplication;
class QTranslator;

namespace vellorin::ui {

// Installs Qt's Russian texts, which are built into the program, and returns
// the translator (owned by app).
QTranslator* InstallQtTranslations(QCoreApplication& app);

}  // namespace vellorin::ui
