// The registry functions that the folder menu entry is kept with, as an
// interface: the real registry, or a fake in tests.
//
// Texts are in the system encoding. Status codes are the registry's: 0 is
// success, the others below as the registry returns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vellorin::shell {

using KeyHandle = std::uintptr_t;
// The predefined root the entry lives under (on Windows the current user's
// classes, which the shell merges into HKEY_CLASSES_ROOT). Never needs
// closing; closing it succeeds.
inline constexpr KeyHandle kClassesRoot = 0x80000000u;

inline constexpr int kRegSz = 1;  // REG_SZ, the only value type used

inline constexpr long kErrorSuccess = 0;
inline constexpr long kErrorFileNotFound = 2;   // key or subkey missing
inline constexpr long kErrorAccessDenied = 5;   // the store refused the change
inline constexpr long kErrorInvalidHandle = 6;  // closed or unknown handle
inline constexpr long kErrorInvalidParameter = 87;
inline constexpr long kErrorMoreData = 234;     // value does not fit the buffer
inline constexpr long kErrorKeyDeleted = 1018;  // the handle's key was deleted

class KeyStore {
 public:
  virtual ~KeyStore() = default;
  // Opens the existing key key\sub_key; never creates one. sub_key may hold
  // several names separated by "\" (a trailing "\" is allowed). On success
  // *result is a new handle to close with RegCloseKey.
  virtual long RegOpenKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) = 0;
  // Opens key\sub_key, creating every missing key on the way.
  virtual long RegCreateKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) = 0;
  // Stores data up to its first NUL as the default value of key\sub_key
  // (key itself when sub_key is ""), creating the subkey if missing. type
  // must be kRegSz; length is not used.
  virtual long RegSetValueA(KeyHandle key, const std::string& sub_key, int type,
                            const std::string& data, unsigned long length) = 0;
  // Stores data up to its first NUL, with a NUL, as the value value_name of
  // key itself. type must be kRegSz.
  virtual long RegSetValueExA(KeyHandle key, const std::string& value_name, int type,
                              const std::string& data) = 0;
  // Reads the default value of key\sub_key (an unset value reads as "").
  // *size goes in as the buffer's capacity in bytes and comes back as the
  // bytes of the value with its NUL. A null buffer only asks for the size.
  // kErrorMoreData (and the needed size) when the value does not fit.
  virtual long RegQueryValueA(KeyHandle key, const std::string& sub_key, char* buffer,
                              long* size) = 0;
  virtual long RegCloseKey(KeyHandle key) = 0;
  // Deletes key\sub_key with all its subkeys and values.
  virtual long SHDeleteKeyA(KeyHandle key, const std::string& sub_key) = 0;
};

// The current user's store: the registry.
std::unique_ptr<KeyStore> OpenUserKeyStore();

}  // namespace vellorin::shell
