// Qt's own texts (the buttons of message boxes and dialogs) in the user's
// language.
#pragma once

class QCoreApplication;
class QLocale;
class QTranslator;

namespace vellorin::ui {

// Installs Qt's translations for locale from Qt's translations folder and
// returns the translator (owned by app); null when there are none for it
// (Qt's English texts stay).
QTranslator* InstallQtTranslations(QCoreApplication& app, const QLocale& locale);

}  // namespace vellorin::ui
