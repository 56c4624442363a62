// vellorin.exe [FOLDER]: the windowed program on Windows. One start serves at
// most one run; the main window ends the program whenever it unloads.
#include <objbase.h>
#include <windows.h>

#include "platform/app_info.h"
#include "ui/main_window.h"
#include "ui/program_context.h"
#include "ui/win32/win32_view_win.h"

int main(int argc, char** argv) {
  using namespace vellorin;
  // The folder picker and the shell's functions are COM objects of this
  // thread, which runs the windows.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  ui::ProgramContext context = ui::UserProgramContext();

  ui::Win32ViewFactory views;
  int status;
  {
    ui::MainWindow window(context, views);
    window.Load(platform::CommandLineText(argc, argv));
    window.Show();
    status = ui::RunMessageLoop();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return status;
}
