// The key store on Windows: the registry itself, through its ANSI functions.
#include <windows.h>
#include <shlwapi.h>

#include "shell/key_store.h"

namespace vellorin::shell {

namespace {

// kClassesRoot is the predefined key's value as 32 bits; the real handle is
// that value sign-extended to the pointer's width.
HKEY ToHkey(KeyHandle key) {
  return key == kClassesRoot ? HKEY_CLASSES_ROOT : reinterpret_cast<HKEY>(key);
}

KeyHandle FromHkey(HKEY key) {
  return key == HKEY_CLASSES_ROOT ? kClassesRoot : reinterpret_cast<KeyHandle>(key);
}

class RegistryKeyStore : public KeyStore {
 public:
  long RegOpenKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override {
    HKEY opened = nullptr;
    const LONG status = ::RegOpenKeyA(ToHkey(key), sub_key.c_str(), &opened);
    if (status == ERROR_SUCCESS) *result = FromHkey(opened);
    return status;
  }

  long RegCreateKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override {
    HKEY created = nullptr;
    const LONG status = ::RegCreateKeyA(ToHkey(key), sub_key.c_str(), &created);
    if (status == ERROR_SUCCESS) *result = FromHkey(created);
    return status;
  }

  long RegSetValueA(KeyHandle key, const std::string& sub_key, int type, const std::string& data,
                    unsigned long length) override {
    return ::RegSetValueA(ToHkey(key), sub_key.c_str(), static_cast<DWORD>(type), data.c_str(),
                          length);
  }

  long RegQueryValueA(KeyHandle key, const std::string& sub_key, char* buffer,
                      long* size) override {
    return ::RegQueryValueA(ToHkey(key), sub_key.c_str(), buffer, size);
  }

  long RegCloseKey(KeyHandle key) override { return ::RegCloseKey(ToHkey(key)); }

  long SHDeleteKeyA(KeyHandle key, const std::string& sub_key) override {
    return static_cast<long>(::SHDeleteKeyA(ToHkey(key), sub_key.c_str()));
  }
};

}  // namespace

std::unique_ptr<KeyStore> OpenUserKeyStore() { return std::make_unique<RegistryKeyStore>(); }

}  // namespace vellorin::shell
