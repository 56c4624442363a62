// The registry store under a test key of HKEY_CURRENT_USER, and the user's
// store at its real place (a value there is put back afterwards).
#include "settings/settings_store_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"

namespace vellorin::settings {
namespace {

// Gives each test its own key, emptied before and after, so that tests can't see one another's
// values.
class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's keys.
    app_key_ = "Software\\VellorinTest-" + std::to_string(GetCurrentProcessId());
    // Clears what an aborted run with the same id may have left. The status is ignored, since the
    // key is usually missing.
    RegDeleteTreeW(HKEY_CURRENT_USER, Wide(app_key_).c_str());
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, Wide(app_key_).c_str()); }

  // Widens char by char, which is right for ASCII only; the key built in SetUp is ASCII.
  static std::wstring Wide(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

  std::string app_key_;
};

TEST_F(RegistryStoreTest, TextsRoundTripExactlyAsRegSzValues) {
  const std::string texts[] = {
      "",
      "plain",
      "Индекс для \"%1\":\r\n%0\r\nОбщий размер: %8\r\n",
      "50% \\ back\\slash %%1 \"quoted\"",
      "tab\there\nlf only\rcr only",
      "  blanks  ",
      "Ёж 🦔 日本",
  };
  {
    auto store = OpenRegistryStore(app_key_);
    for (std::size_t i = 0; i < std::size(texts); ++i)
      ASSERT_TRUE(store->Write("1.0/Key" + std::to_string(i), texts[i])) << i;
    EXPECT_TRUE(store->Sync());
  }
  // A second store object, so the texts must come from the registry and not from anything held in
  // the first.
  auto reopened = OpenRegistryStore(app_key_);
  for (std::size_t i = 0; i < std::size(texts); ++i)
    EXPECT_EQ(reopened->Read("1.0/Key" + std::to_string(i)), std::optional<std::string>(texts[i]))
        << i;
  EXPECT_EQ(reopened->Read("1.0/Missing"), std::nullopt);
  // Key1 exists under 1.0, so this shows that the section takes part in the lookup.
  EXPECT_EQ(reopened->Read("2.0/Key1"), std::nullopt);

  // What other programs see: a REG_SZ under the section's key.
  wchar_t value[64];
  DWORD bytes = sizeof value;
  // RegGetValueW fails on any type but REG_SZ here and ensures a terminating NUL, which the
  // comparison below relies on.
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, (Wide(app_key_) + L"\\1.0").c_str(), L"Key1",
                         RRF_RT_REG_SZ, nullptr, value, &bytes),
            ERROR_SUCCESS);
  EXPECT_STREQ(value, L"plain");
}

TEST_F(RegistryStoreTest, RemovedValuesAreGoneAndTheOthersStay) {
  auto store = OpenRegistryStore(app_key_);
  EXPECT_TRUE(store->Remove("Menu/Caption")) << "no section: nothing to remove";
  ASSERT_TRUE(store->Write("Menu/Caption", "Индекс"));
  ASSERT_TRUE(store->Write("Menu/Other", "kept"));
  EXPECT_TRUE(store->Remove("Menu/Caption"));
  // Unlike the first Remove, this one finds the section, which Menu/Other keeps in use, and only
  // the value is missing.
  EXPECT_TRUE(store->Remove("Menu/Caption")) << "nothing left to remove";
  auto reopened = OpenRegistryStore(app_key_);
  EXPECT_EQ(reopened->Read("Menu/Caption"), std::nullopt);
  EXPECT_EQ(reopened->Read("Menu/Other"), std::optional<std::string>("kept"));
}

TEST_F(RegistryStoreTest, ValuesOfAnotherTypeReadAsNotStored) {
  HKEY section = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, (Wide(app_key_) + L"\\1.0").c_str(), &section),
            ERROR_SUCCESS);
  const DWORD number = 1;
  ASSERT_EQ(RegSetValueExW(section, L"AskOverwrite", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&number), sizeof number),
            ERROR_SUCCESS);
  // A REG_SZ written by hand without its terminating NUL.
  ASSERT_EQ(RegSetValueExW(section, L"File", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"ab"), 4),
            ERROR_SUCCESS);
  RegCloseKey(section);
  auto store = OpenRegistryStore(app_key_);
  EXPECT_EQ(GetAppSetting(*store, "AskOverwrite", "dflt"), "dflt");
  // The 4 bytes are two characters. Read makes room for 3, gets 4 bytes back and cuts to 2; the
  // last is 'b', not NUL, so nothing more is dropped.
  EXPECT_EQ(GetAppSetting(*store, "File", "dflt"), "ab");
}

TEST_F(RegistryStoreTest, RefusedWritesAreReported) {
  // A volatile key can have only volatile subkeys: the store's lasting key
  // under it is refused, whatever the user's rights.
  HKEY parent = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Wide(app_key_).c_str(), 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &parent, nullptr),
            ERROR_SUCCESS);
  // Closing the handle doesn't delete a volatile key: it lasts until TearDown removes it.
  RegCloseKey(parent);
  auto store = OpenRegistryStore(app_key_ + "\\Vellorin");
  EXPECT_FALSE(SaveAppSetting(*store, "File", "x"));
  EXPECT_EQ(GetAppSetting(*store, "File", "dflt"), "dflt");
}

TEST(UserRegistryStoreTest, LivesUnderTheVersionsSectionOfTheUsersSoftwareKey) {
  // Must be read before the save below overwrites it; nullopt leads to deletion at the end.
  const std::optional<std::string> saved = UserStore().Read(SectionKey("Mask5"));
  ASSERT_TRUE(SaveAppSetting(UserStore(), "Mask5", "*.флак"));
  wchar_t value[16];
  DWORD bytes = sizeof value;
  // EXPECT, not ASSERT, from here on: a failed ASSERT would leave the test before the user's value
  // is put back.
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Vellorin\\1.0", L"Mask5", RRF_RT_REG_SZ,
                         nullptr, value, &bytes),
            ERROR_SUCCESS);
  // The escapes are the UTF-16 units of the Cyrillic letters saved above, so this checks the
  // conversion from UTF-8.
  EXPECT_STREQ(value, L"*.\x0444\x043B\x0430\x043A");
  EXPECT_EQ(GetAppSetting(UserStore(), "Mask5", ""), "*.флак");
  if (saved) {
    SaveAppSetting(UserStore(), "Mask5", *saved);
  } else {
    // Nothing was read at the start, so the value is deleted: an empty text would still count as
    // stored.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Vellorin\\1.0", L"Mask5");
  }
}

}  // namespace
}  // namespace vellorin::settings
