// One full run of the main window for bench/gui_bench.sh:
//   vellorin-gui-bench ROOT
// Loads frmMain with ROOT as its command line, picks the mask "*.mp3" and the
// recursion, presses OK and answers the summary box, all on Qt's offscreen
// platform with the real file services and the defaults of the options. Prints
// the milliseconds from OK to the end of the program on standard output.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/host.h"
#include "platform/file_system.h"
#include "settings/memory_store.h"
#include "ui/frm_main.h"
#include "ui/window_context.h"

int main(int argc, char** argv) {
  using namespace vellorin;
  using Clock = std::chrono::steady_clock;
  std::setlocale(LC_ALL, "");
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ROOT\n", argv[0]);
    return 2;
  }
  int qt_argc = 1;
  QApplication app(qt_argc, argv);

  static Clock::time_point started;
  static int boxes = 0;
  settings::MemoryStore store;
  ui::WindowContext context;
  context.store = &store;
  context.fs = &platform::RealFileSystem();
  context.read_ahead_threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  context.services.message_box = [](QWidget*, const QString& text, int, const QString&) {
    ++boxes;
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return ui::kAnswerOk;
  };
  context.services.browse_for_folder = [](QWidget*, const QString&) { return QString(); };
  context.services.open_url = [](const QUrl&) {};
  context.services.end_program = [] {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    std::printf("%.1f\n", ms);
    std::fflush(stdout);
    // One box, the summary: anything else means the run did not complete.
    std::_Exit(boxes == 1 ? EXIT_SUCCESS : EXIT_FAILURE);
  };

  ui::frmMain window(context);
  window.Load(argv[1]);
  window.cmbMask->setEditText(QStringLiteral("*.mp3"));
  window.chkSubfolder->setChecked(true);
  window.show();
  QApplication::processEvents();
  started = Clock::now();
  window.cmdOK->click();
  return EXIT_FAILURE;  // the window's unload ends the program
}
