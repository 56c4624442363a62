// vellorin.exe [FOLDER]: the windowed program on Windows. One start serves at
// most one run; the main window ends the program whenever it unloads.
#include "platform/app_info.h"
#include "ui/main_window.h"
#include "ui/program_context.h"
#include "ui/win32/handles_win.h"
#include "ui/win32/win32_view_win.h"

int main(int argc, char** argv) {
  using namespace vellorin;
  // The folder picker and the shell's functions are COM objects of this
  // thread, which runs the windows.
  const ui::ComApartment com;

  ui::ProgramContext context = ui::UserProgramContext();

  ui::Win32ViewFactory views;
  ui::MainWindow window(context, views);
  window.Load(platform::CommandLineText(argc, argv));
  window.Show();
  return ui::RunMessageLoop();
}
