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

class RealRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    turn_ = CreateMutexW(nullptr, FALSE, L"Local\\vellorin-registry-tests");
    ASSERT_NE(turn_, nullptr);
    ASSERT_NE(WaitForSingleObject(turn_, 60000), WAIT_TIMEOUT);
    saved_caption_ = DefaultW(kEntryPath);
    saved_command_ = DefaultW(kCommandPath);
    SHDeleteKeyW(kRoot, kEntryPath);
    // Every Windows has the machine's folder shell key; a fresh test prefix
    // may not.
    HKEY shell = nullptr;
    if (RegCreateKeyW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Directory\\shell", &shell) ==
        ERROR_SUCCESS)
      RegCloseKey(shell);
  }

  void TearDown() override {
    SHDeleteKeyW(kRoot, kEntryPath);
    if (saved_caption_) SetDefaultW(kEntryPath, *saved_caption_);
    if (saved_command_) SetDefaultW(kCommandPath, *saved_command_);
    if (turn_ != nullptr) {
      ReleaseMutex(turn_);
      CloseHandle(turn_);
    }
  }

  static bool AnsiIs1251() { return GetACP() == 1251; }

  HANDLE turn_ = nullptr;
  std::optional<std::wstring> saved_caption_, saved_command_;
};

TEST_F(RealRegistry, EntryIsCreatedReadAndRemovedInTheAnsiCodePage) {
  ASSERT_TRUE(CreateMenuItem("Создать Индекс"));
  EXPECT_EQ(DefaultW(kEntryPath),
            L"\x0421\x043E\x0437\x0434\x0430\x0442\x044C \x0418\x043D\x0434\x0435\x043A\x0441");
  if (AnsiIs1251()) {
    EXPECT_EQ(DefaultA("Software\\Classes\\Directory\\shell\\Vellorin"),
              "\xD1\xEE\xE7\xE4\xE0\xF2\xFC \xC8\xED\xE4\xE5\xEA\xF1");
  }
  // The command names the running file: its folder, its name and ".exe".
  EXPECT_EQ(DefaultA("Software\\Classes\\Directory\\shell\\Vellorin\\command"),
            "\"" + platform::NativeToSystem(platform::ExecutablePath()) + "\" \"%1\"");
  EXPECT_EQ(GetMenuItemName(), "Создать Индекс");

  EXPECT_TRUE(RemoveMenuItem());
  EXPECT_FALSE(KeyExists(kEntryPath));
  EXPECT_TRUE(KeyExists(kShellPath)) << "only the entry goes";
  EXPECT_TRUE(RemoveMenuItem()) << "nothing to remove is success";
  EXPECT_EQ(GetMenuItemName(), "");
}

TEST_F(RealRegistry, EntryGoesIntoTheUsersClassesEvenWithoutTheirFolderShellKey) {
  // Deletes the user's folder shell key only when nothing else is in it.
  RegDeleteKeyW(kRoot, kShellPath);
  ASSERT_TRUE(CreateMenuItem("Создать Индекс"));
  EXPECT_TRUE(KeyExists(kEntryPath));
  HKEY machine = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Directory\\shell\\Vellorin", 0,
                          KEY_READ, &machine),
            ERROR_FILE_NOT_FOUND)
      << "the machine's classes are not written";
  EXPECT_TRUE(RemoveMenuItem());
  EXPECT_FALSE(KeyExists(kEntryPath));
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
  HKEY shell = nullptr;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Directory\\shell", &shell) ==
      ERROR_SUCCESS)
    RegCloseKey(shell);
  EXPECT_TRUE(created);
  EXPECT_TRUE(listed);
  EXPECT_EQ(caption, "Создать Индекс");
  EXPECT_TRUE(removed);
  EXPECT_FALSE(KeyExists(kEntryPath));
}

TEST_F(RealRegistry, UpdateWithoutAnEntryCreatesNothing) {
  EXPECT_FALSE(UpdateMenuCommand());
  EXPECT_FALSE(KeyExists(kEntryPath));
}

TEST_F(RealRegistry, CreatingOverAnEntryReplacesCaptionAndCommandOnly) {
  SetDefaultW(kEntryPath, L"old");
  SetDefaultW(kCommandPath, L"old command");
  HKEY entry = nullptr;
  ASSERT_EQ(RegOpenKeyW(kRoot, kEntryPath, &entry), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(entry, L"Icon", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x.ico"), 12),
            ERROR_SUCCESS);
  RegCloseKey(entry);
  SetDefaultW(L"Software\\Classes\\Directory\\shell\\Vellorin\\extra", L"kept");

  const auto keys = OpenUserKeyStore();
  const MenuContext moved{keys.get(), "D:\\Tools\\Vellorin.exe"};
  ASSERT_TRUE(CreateMenuItem(moved, "Новый"));
  EXPECT_EQ(GetMenuItemName(moved), "Новый");
  EXPECT_EQ(DefaultW(kCommandPath), L"\"D:\\Tools\\Vellorin.exe\" \"%1\"");
  EXPECT_EQ(DefaultW(L"Software\\Classes\\Directory\\shell\\Vellorin\\extra"), L"kept");
  wchar_t icon[16];
  DWORD size = sizeof icon;
  EXPECT_EQ(RegGetValueW(kRoot, kEntryPath, L"Icon", RRF_RT_REG_SZ, nullptr, icon, &size),
            ERROR_SUCCESS);

  // A program in a drive root: one backslash after the drive.
  const MenuContext root{keys.get(), "D:\\Vellorin.exe"};
  ASSERT_TRUE(UpdateMenuCommand(root));
  EXPECT_EQ(DefaultW(kCommandPath), L"\"D:\\Vellorin.exe\" \"%1\"");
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
