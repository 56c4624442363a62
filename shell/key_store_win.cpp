// The key store on Windows: the registry itself, through its ANSI functions.
//
// The entry's root is the current user's classes (HKEY_CURRENT_USER, key
// Software\Classes) and not HKEY_CLASSES_ROOT: a standard user may not
// create keys under HKEY_CLASSES_ROOT\Directory\shell, whose writes go to
// the machine's part of the registry. Explorer merges the user's classes into
// HKEY_CLASSES_ROOT, so the entry shows there all the same.
#include <windows.h>
#include <shlwapi.h>

#include <cstring>
#include <utility>

#include "shell/key_store_win.h"

namespace vellorin::shell {

namespace {

constexpr char kUserClasses[] = "Software\\Classes";

// A key and subkey as the registry functions take them: kClassesRoot and a
// path below it become HKEY_CURRENT_USER and the path below the user's
// classes. Only the predefined key is rewritten; handles opened from it
// already point into the user's classes.
std::pair<HKEY, std::string> Resolve(KeyHandle key, const std::string& sub_key) {
  if (key != kClassesRoot) return {reinterpret_cast<HKEY>(key), sub_key};
  if (sub_key.empty()) return {HKEY_CURRENT_USER, kUserClasses};
  return {HKEY_CURRENT_USER, std::string(kUserClasses) + "\\" + sub_key};
}

// A verb folder of a class (Directory\shell): every Windows has it in the
// machine's classes, but a fresh or trimmed registry may lack it.
bool IsVerbFolder(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  constexpr char kVerbs[] = "\\shell";
  const std::size_t n = sizeof kVerbs - 1;
  return path.size() > n && _stricmp(path.c_str() + path.size() - n, kVerbs) == 0;
}

bool ExistsInMergedView(const std::string& sub_key) {
  HKEY merged = nullptr;
  if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, sub_key.c_str(), 0, KEY_READ, &merged) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(merged);
  return true;
}

class RegistryKeyStore : public KeyStore {
 public:
  long RegOpenKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override {
    const auto [root, path] = Resolve(key, sub_key);
    HKEY opened = nullptr;
    LONG status = ::RegOpenKeyA(root, path.c_str(), &opened);
    // Directory\shell is the machine's on every Windows and seldom in the
    // user's classes. A key that the merged view holds counts as existing,
    // and so does a verb folder even where the machine's is missing: its
    // user part is made so that writes through it stay with the user.
    if (status == ERROR_FILE_NOT_FOUND && key == kClassesRoot &&
        (IsVerbFolder(sub_key) || ExistsInMergedView(sub_key)))
      status = ::RegCreateKeyA(root, path.c_str(), &opened);
    if (status == ERROR_SUCCESS) *result = reinterpret_cast<KeyHandle>(opened);
    return status;
  }

  long RegCreateKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override {
    const auto [root, path] = Resolve(key, sub_key);
    HKEY created = nullptr;
    const LONG status = ::RegCreateKeyA(root, path.c_str(), &created);
    if (status == ERROR_SUCCESS) *result = reinterpret_cast<KeyHandle>(created);
    return status;
  }

  long RegSetValueA(KeyHandle key, const std::string& sub_key, int type, const std::string& data,
                    unsigned long length) override {
    const auto [root, path] = Resolve(key, sub_key);
    return ::RegSetValueA(root, path.c_str(), static_cast<DWORD>(type), data.c_str(), length);
  }

  long RegSetValueExA(KeyHandle key, const std::string& value_name, int type,
                      const std::string& data) override {
    // The key itself, or below the user's classes for the predefined root.
    const auto [root, path] = Resolve(key, "");
    const std::string text = data.substr(0, data.find('\0'));
    return ::RegSetKeyValueA(root, path.empty() ? nullptr : path.c_str(), value_name.c_str(),
                             static_cast<DWORD>(type), text.c_str(),
                             static_cast<DWORD>(text.size() + 1));
  }

  long RegQueryValueA(KeyHandle key, const std::string& sub_key, char* buffer,
                      long* size) override {
    const auto [root, path] = Resolve(key, sub_key);
    return ::RegQueryValueA(root, path.c_str(), buffer, size);
  }

  // The predefined root is never opened, so closing it has nothing to do.
  long RegCloseKey(KeyHandle key) override {
    return key == kClassesRoot ? ERROR_SUCCESS : ::RegCloseKey(reinterpret_cast<HKEY>(key));
  }

  long SHDeleteKeyA(KeyHandle key, const std::string& sub_key) override {
    const auto [root, path] = Resolve(key, sub_key);
    return static_cast<long>(::SHDeleteKeyA(root, path.c_str()));
  }
};

}  // namespace

std::unique_ptr<KeyStore> OpenUserKeyStore() { return std::make_unique<RegistryKeyStore>(); }

}  // namespace vellorin::shell
