#include <windows.h>
#include <shellapi.h>

#include "platform/arguments.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {

std::vector<std::string> NativeArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Without the system's parse, the code page's texts are better than none.
  if (wide == nullptr) return {argv + 1, argv + argc};
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace vellorin::platform
