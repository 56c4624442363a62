// One full run of the main window for bench/gui_bench.sh:
//   vellorin-gui-bench ROOT
// Loads the main window with ROOT as its command line, picks the mask "*.mp3"
// and the recursion, presses OK and answers the summary box, all on Qt's
// offscreen platform with the real file services and the defaults of the
// options. Prints the milliseconds from OK to the summary box on standard
// output.
#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "settings/memory_store.h"
#include "tools/tool_context.h"
#include "ui/main_window.h"
#include "ui/qt/qt_window_view.h"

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

  int boxes = 0;
  Clock::time_point summary_at;
  settings::MemoryStore store;
  ui::ProgramContext context = tools::ToolContext(store);
  ui::WindowServices services;
  services.ask = [&boxes, &summary_at](QWidget*, const ui::Message& message) {
    summary_at = Clock::now();
    ++boxes;
    std::fprintf(stderr, "%s\n", message.text.c_str());
    return ui::Answer::kOk;
  };
  services.pick_folder = [](QWidget*, const std::string&, const std::string&) {
    return std::optional<std::string>();
  };
  services.open_address = [](const std::string&) {};
  services.quit = [] { QCoreApplication::exit(0); };

  ui::QtViewFactory views(services);
  ui::MainWindow window(context, views);
  window.Load(argv[1]);
  auto& view = static_cast<ui::QtWindowView&>(window.View());
  view.SetText(ui::kMaskCombo, "*.mp3");
  view.SetCheck(ui::kRecursiveCheck, ui::Check::kChecked);
  window.Show();
  // OK once the window has shown, from the event loop.
  Clock::time_point started;
  QTimer::singleShot(0, &view, [&] {
    started = Clock::now();
    static_cast<QAbstractButton*>(view.Control(ui::kOkButton))->click();
  });
  QApplication::exec();
  const double ms = std::chrono::duration<double, std::milli>(summary_at - started).count();
  std::printf("%.1f\n", ms);
  // One box, the summary: anything else means the run did not complete.
  return boxes == 1 ? EXIT_SUCCESS : EXIT_FAILURE;
}
