// vellorin [FOLDER]: the windowed program. One start serves at most one run;
// the main window ends the event loop whenever it unloads, and the program
// returns from it.
#include <QApplication>
#include <clocale>
#include <string>

#include "platform/app_info.h"
#include "ui/main_window.h"
#include "ui/program_context.h"
#include "ui/qt/qt_window_view.h"
#include "ui/qt/resources.h"
#include "ui/qt/translations.h"

int main(int argc, char** argv) {
  using namespace vellorin;
  std::setlocale(LC_ALL, "");
  // Taken before Qt sees the arguments, and Qt is given none of them: a
  // folder named like a Qt option ("-style") stays the folder.
  const std::string command_line = platform::CommandLineText(argc, argv);
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  ui::InstallQtTranslations(app);
  QApplication::setWindowIcon(ui::ProgramIcon());
  // The launcher installed with the program (data/), so the desktop shows
  // its name and icon for the window.
  QGuiApplication::setDesktopFileName(QStringLiteral("example.vellorin.Vellorin"));

  ui::ProgramContext context = ui::UserProgramContext();

  ui::QtViewFactory views(ui::DesktopServices());
  ui::MainWindow window(context, views);
  window.Load(command_line);
  window.Show();
  return QApplication::exec();
}
