// Linux: the keys live in a file of our own in the configuration folder, and
// the entry becomes visible through the file managers' own menu files.
#include "platform/app_info.h"
#include "platform/xdg_dirs_posix.h"
#include "shell/key_store_file.h"
#include "shell/menu_mirrors.h"
#include "shell/user_menu.h"

namespace vellorin::shell {

// 127 UTF-16 code units of UTF-8, up to 3 bytes each (a 4-byte character
// takes two units), and the NUL.
const long kCaptionBufferBytes = static_cast<long>(kCaptionMaxLength) * 3 + 1;

std::unique_ptr<KeyStore> OpenUserKeyStore() {
  return std::make_unique<FileKeyStore>(
      platform::ConfigHome() + "/" + platform::kAppTitle + "/classes-root.reg",
      std::vector<std::string>{"Directory\\shell"});
}

UserMenu OpenUserMenu() {
  UserMenu menu;
  menu.keys = OpenUserKeyStore();
  menu.mirror = std::make_unique<FileManagerMirrors>(UserMirrorPlaces());
  menu.program_path = platform::ExecutablePath();
  return menu;
}

}  // namespace vellorin::shell
