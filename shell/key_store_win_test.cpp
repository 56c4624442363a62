// The folder menu entry on the real registry. The tests change the user's
// own entry in HKEY_CURRENT_USER\Software\Classes (an entry there is put back
// afterwards); test processes take turns through a named mutex.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/app_info.h"
#include "platform/encoding.h"
#include "shell/registry_win.h"
#include "shell/user_menu_win.h"

namespace vellorin::shell {
namespace {

// The entry lives in the user's classes, which the shell merges into
// kRoot; the machine's classes stay untouched.
const HKEY kRoot = HKEY_CURRENT_USER;
constexpr wchar_t kShellPath[] = L"Software\\Classes\\Directory\\shell";
constexpr wchar_t kEntryPath[] = L"Software\\Classes\\Directory\\shell\\Vellorin";
constexpr wchar_t kCommandPath[] = L"Software\\Classes\\Directory\\shell\\Vellorin\\command";
// The same entry in the menu of drives' roots.
constexpr wchar_t kDriveShellPath[] = L"Software\\Classes\\Drive\\shell";
constexpr wchar_t kDriveEntryPath[] = L"Software\\Classes\\Drive\\shell\\Vellorin";
constexpr wchar_t kDriveCommandPath[] = L"Software\\Classes\\Drive\\shell\\Vellorin\\command";

// The default value of a key under kRoot, as UTF-16 or as the
// bytes of the ANSI function; nullopt when the key is missing.
std::optional<std::wstring> DefaultW(const wchar_t* path) {
  wchar_t buffer[1024];
  LONG size = sizeof buffer;
  if (RegQueryValueW(kRoot, path, buffer, &size) != ERROR_SUCCESS) return std::nullopt;
  return std::wstring(buffer, size / sizeof(wchar_t) - 1);
}

std::optional<std::string> DefaultA(const char* path) {
  char buffer[1024];
  LONG size = sizeof buffer;
  if (RegQueryValueA(kRoot, path, buffer, &size) != ERROR_SUCCESS) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(size) - 1);
}

// A native (UTF-8) text as UTF-16.
std::wstring Wide(const std::string& native) {
  std::wstring wide(native.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, native.data(), static_cast<int>(native.size()), wide.data(),
                          static_cast<int>(wide.size()))));
  return wide;
}

// The entry key's Icon value; nullopt when it or the key is missing.
std::optional<std::wstring> IconW(const wchar_t* entry_path) {
  wchar_t buffer[1024];
  DWORD size = sizeof buffer;
  if (RegGetValueW(kRoot, entry_path, L"Icon", RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(buffer, size / sizeof(wchar_t) - 1);
}

bool KeyExists(const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(kRoot, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void SetDefaultW(const wchar_t* path, const std::wstring& text) {
  ASSERT_EQ(RegSetValueW(kRoot, path, REG_SZ, text.c_str(), static_cast<DWORD>(text.size())),
            ERROR_SUCCESS);
}

// One class's entry as the user had it before a test, put back after it.
class SavedEntry {
 public:
  SavedEntry(const wchar_t* entry_path, const wchar_t* command_path)
      : entry_path_(entry_path),
        command_path_(command_path),
        caption_(DefaultW(entry_path)),
        command_(DefaultW(command_path)),
        icon_(IconW(entry_path)) {
    SHDeleteKeyW(kRoot, entry_path_);
  }
  void Restore() const {
    SHDeleteKeyW(kRoot, entry_path_);
    if (caption_) SetDefaultW(entry_path_, *caption_);
    if (command_) SetDefaultW(command_path_, *command_);
    if (icon_)
      RegSetKeyValueW(kRoot, entry_path_, L"Icon", REG_SZ, icon_->c_str(),
                      static_cast<DWORD>((icon_->size() + 1) * sizeof(wchar_t)));
  }

 private:
  const wchar_t* entry_path_;
  const wchar_t* command_path_;
  std::optional<std::wstring> caption_, command_, icon_;
};

void MakeMachineKey(const wchar_t* path) {
  HKEY shell = nullptr;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, path, &shell) == ERROR_SUCCESS) RegCloseKey(shell);
}

class RealRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    turn_ = CreateMutexW(nullptr, FALSE, L"Local\\vellorin-registry-tests");
    ASSERT_NE(turn_, nullptr);
    ASSERT_NE(WaitForSingleObject(turn_, 60000), WAIT_TIMEOUT);
    folders_.emplace(kEntryPath, kCommandPath);
    drives_.emplace(kDriveEntryPath, kDriveCommandPath);
    // Every Windows has the machine's folder and drive shell keys; a fresh
    // test prefix may not.
    MakeMachineKey(L"Software\\Classes\\Directory\\shell");
    MakeMachineKey(L"Software\\Classes\\Drive\\shell");
  }

  void TearDown() override {
    if (folders_) folders_->Restore();
    if (drives_) drives_->Restore();
    if (turn_ != nullptr) {
      ReleaseMutex(turn_);
      CloseHandle(turn_);
    }
  }

  static bool AnsiIs1251() { return GetACP() == 1251; }

  HANDLE turn_ = nullptr;
  std::optional<SavedEntry> folders_, drives_;
};

TEST_F(RealRegistry, EntryIsCreatedReadAndRemovedInTheAnsiCodePage) {
  ASSERT_TRUE(CreateMenuItem("Создать Индекс"));
  const std::wstring program = Wide(platform::ExecutablePath());
  for (const wchar_t* entry : {kEntryPath, kDriveEntryPath}) {
    SCOPED_TRACE(entry == kEntryPath ? "folders" : "drives");
    EXPECT_EQ(DefaultW(entry),
              L"\x0421\x043E\x0437\x0434\x0430\x0442\x044C \x0418\x043D\x0434\x0435\x043A\x0441");
    EXPECT_EQ(IconW(entry), program + L",0");
  }
  if (AnsiIs1251()) {
    EXPECT_EQ(DefaultA("Software\\Classes\\Directory\\shell\\Vellorin"),
              "\xD1\xEE\xE7\xE4\xE0\xF2\xFC \xC8\xED\xE4\xE5\xEA\xF1");
  }
  // The command names the running file: its folder, its name and ".exe".
  const std::string command =
      "\"" + platform::NativeToSystem(platform::ExecutablePath()) + "\" \"%1\"";
  EXPECT_EQ(DefaultA("Software\\Classes\\Directory\\shell\\Vellorin\\command"), command);
  EXPECT_EQ(DefaultA("Software\\Classes\\Drive\\shell\\Vellorin\\command"), command);
  EXPECT_EQ(GetMenuItemName(), "Создать Индекс");

  EXPECT_TRUE(RemoveMenuItem());
  EXPECT_FALSE(KeyExists(kEntryPath));
  EXPECT_FALSE(KeyExists(kDriveEntryPath));
  EXPECT_TRUE(KeyExists(kShellPath)) << "only the entry goes";
  EXPECT_TRUE(KeyExists(kDriveShellPath)) << "only the entry goes";
  EXPECT_TRUE(RemoveMenuItem()) << "nothing to remove is success";
  EXPECT_EQ(GetMenuItemName(), "");
}

TEST_F(RealRegistry, EntryGoesIntoTheUsersClassesEvenWithoutTheirShellKeys) {
  // Deletes the user's shell keys only when nothing else is in them.
  RegDeleteKeyW(kRoot, kShellPath);
  RegDeleteKeyW(kRoot, kDriveShellPath);
  ASSERT_TRUE(CreateMenuItem("Создать Индекс"));
  EXPECT_TRUE(KeyExists(kEntryPath));
  EXPECT_TRUE(KeyExists(kDriveCommandPath));
  for (const wchar_t* machine_entry : {L"Software\\Classes\\Directory\\shell\\Vellorin",
                                       L"Software\\Classes\\Drive\\shell\\Vellorin"}) {
    HKEY machine = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, machine_entry, 0, KEY_READ, &machine),
              ERROR_FILE_NOT_FOUND)
        << "the machine's classes are not written";
  }
  EXPECT_TRUE(RemoveMenuItem());
  EXPECT_FALSE(KeyExists(kEntryPath));
  EXPECT_FALSE(KeyExists(kDriveEntryPath));
}

TEST_F(RealRegistry, EntryIsMadeWhereTheMachineHasNoFolderShellKeyEither) {
  // A fresh registry without the machine's key: only an empty one can be
  // taken away for the test (a real Windows has verbs in it).
  RegDeleteKeyW(kRoot, kShellPath);
  if (RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Directory\\shell") != ERROR_SUCCESS)
    GTEST_SKIP() << "the machine's folder shell key holds verbs";
  const bool created = CreateMenuItem("Создать Индекс");
  const bool listed = KeyExists(kEntryPath);
  const std::string caption = GetMenuItemName();
  const bool removed = RemoveMenuItem();
  MakeMachineKey(L"Software\\Classes\\Directory\\shell");
  EXPECT_TRUE(created);
  EXPECT_TRUE(listed);
  EXPECT_EQ(caption, "Создать Индекс");
  EXPECT_TRUE(removed);
  EXPECT_FALSE(KeyExists(kEntryPath));
}

TEST_F(RealRegistry, UpdateWithoutAnEntryCreatesNothing) {
  EXPECT_FALSE(UpdateMenuCommand());
  EXPECT_FALSE(KeyExists(kEntryPath));
  EXPECT_FALSE(KeyExists(kDriveEntryPath));
}

TEST_F(RealRegistry, CreatingOverAnEntryReplacesCaptionCommandAndIconOnly) {
  SetDefaultW(kEntryPath, L"old");
  SetDefaultW(kCommandPath, L"old command");
  for (const wchar_t* name : {L"Icon", L"Position"}) {
    ASSERT_EQ(RegSetKeyValueW(kRoot, kEntryPath, name, REG_SZ, L"old", 8), ERROR_SUCCESS);
  }
  SetDefaultW(L"Software\\Classes\\Directory\\shell\\Vellorin\\extra", L"kept");

  const auto keys = OpenUserKeyStore();
  const MenuContext moved{keys.get(), "D:\\Tools\\Vellorin.exe"};
  ASSERT_TRUE(CreateMenuItem(moved, "Новый"));
  EXPECT_EQ(GetMenuItemName(moved), "Новый");
  EXPECT_EQ(DefaultW(kCommandPath), L"\"D:\\Tools\\Vellorin.exe\" \"%1\"");
  EXPECT_EQ(DefaultW(L"Software\\Classes\\Directory\\shell\\Vellorin\\extra"), L"kept");
  EXPECT_EQ(IconW(kEntryPath), L"D:\\Tools\\Vellorin.exe,0");
  wchar_t kept[8];
  DWORD size = sizeof kept;
  EXPECT_EQ(RegGetValueW(kRoot, kEntryPath, L"Position", RRF_RT_REG_SZ, nullptr, kept, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(kept), L"old");

  // A program in a drive root: one backslash after the drive.
  const MenuContext root{keys.get(), "D:\\Vellorin.exe"};
  ASSERT_TRUE(UpdateMenuCommand(root));
  EXPECT_EQ(DefaultW(kCommandPath), L"\"D:\\Vellorin.exe\" \"%1\"");
  EXPECT_EQ(IconW(kEntryPath), L"D:\\Vellorin.exe,0");
}

TEST_F(RealRegistry, CaptionsReadBackOnlyWhenTheyFitTheBuffer) {
  if (!AnsiIs1251()) GTEST_SKIP() << "the byte counts assume a single-byte code page";
  std::string fits;
  for (int i = 0; i < 127; ++i) fits += "Ж";
  const struct {
    std::string written;
    std::string read;
  } cases[] = {
      {fits, fits},          // 127 bytes and the NUL fill the buffer
      {fits + "Ж", ""},      // one byte more does not fit
      {"", ""},              // an empty caption reads as empty
      {"日本 ok", "?? ok"},  // stored as the code page's substitute
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(CreateMenuItem(c.written)) << c.written;
    EXPECT_EQ(GetMenuItemName(), c.read) << c.written;
  }
  EXPECT_EQ(DefaultW(kEntryPath), L"?? ok");
}

}  // namespace
}  // namespace vellorin::shell
