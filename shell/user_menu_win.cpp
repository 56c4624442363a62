// Windows: the shell reads the entry from the registry itself; the command
// names the program as its folder, its name and ".exe".
#include "platform/app_info.h"
#include "shell/user_menu_win.h"

namespace vellorin::shell {

// 127 characters of the single-byte ANSI code page and the NUL.
const long kCaptionBufferBytes = 128;

UserMenu OpenUserMenu() {
  UserMenu menu;
  menu.keys = OpenUserKeyStore();
  menu.program_path = platform::AppFolder() + platform::ExecutableBaseName() + ".exe";
  return menu;
}

}  // namespace vellorin::shell
