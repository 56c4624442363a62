// The settings store on Windows: REG_SZ values in the current user's part of
// the registry, under Software\Vellorin\<section>. Texts go in and out as
// UTF-16, so every character and line break round-trips exactly.
#include "settings/settings_store_win.h"

#include <windows.h>

#include <utility>

#include "platform/app_info.h"
#include "platform/wide_text_win.h"

namespace vellorin::settings {

namespace {

class RegistryStore : public Store {
 public:
  explicit RegistryStore(std::wstring app_key) : app_key_(std::move(app_key)) {}

  std::optional<std::string> Read(const std::string& key) override {
    const auto [section, name] = Split(key);
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS)
      return std::nullopt;
    std::optional<std::string> text;
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        type == REG_SZ) {
      // The value may have been rewritten in between: read until it fits.
      std::wstring buffer;
      LONG status;
      do {
        buffer.resize(bytes / sizeof(wchar_t) + 1);
        bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegQueryValueExW(opened, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer.data()), &bytes);
      } while (status == ERROR_MORE_DATA);
      if (status == ERROR_SUCCESS && type == REG_SZ) {
        buffer.resize(bytes / sizeof(wchar_t));
        // The terminating NUL is usual but not guaranteed.
        if (!buffer.empty() && buffer.back() == L'\0') buffer.pop_back();
        text = platform::Narrow(buffer);
      }
    }
    RegCloseKey(opened);
    return text;
  }

  bool Write(const std::string& key, const std::string& value) override {
    const auto [section, name] = Split(key);
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &created, nullptr) != ERROR_SUCCESS)
      return false;
    const std::wstring text = platform::Widen(value);
    const LONG status = RegSetValueExW(created, name.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(text.c_str()),
                                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(created);
    return status == ERROR_SUCCESS;
  }

  bool Remove(const std::string& key) override {
    const auto [section, name] = Split(key);
    HKEY opened = nullptr;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, KEY_SET_VALUE, &opened);
    if (status == ERROR_FILE_NOT_FOUND) return true;
    if (status != ERROR_SUCCESS) return false;
    status = RegDeleteValueW(opened, name.c_str());
    RegCloseKey(opened);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }

  // Every write has reached the registry when Write returns.
  bool Sync() override { return true; }

 private:
  // "<section>/<name>" as the section's key path and the value's name.
  std::pair<std::wstring, std::wstring> Split(const std::string& key) const {
    const std::size_t slash = key.find('/');
    if (slash == std::string::npos) return {app_key_, platform::Widen(key)};
    return {app_key_ + L"\\" + platform::Widen(key.substr(0, slash)),
            platform::Widen(key.substr(slash + 1))};
  }

  const std::wstring app_key_;
};

}  // namespace

std::unique_ptr<Store> OpenRegistryStore(const std::string& app_key) {
  return std::make_unique<RegistryStore>(platform::Widen(app_key));
}

Store& UserStore() {
  static RegistryStore store(L"Software\\" + platform::Widen(platform::kAppTitle));
  return store;
}

}  // namespace vellorin::settings
