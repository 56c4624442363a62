// A KeyStore in memory for the tests of the entry's steps: the registry's
// key layout and results, without touching the registry. Key names compare
// ignoring ASCII letter case, as the registry compares them.
#pragma once

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/key_store_win.h"

namespace vellorin::shell {

class FakeKeyStore : public KeyStore {
 public:
  // base_keys (e.g. Directory\shell) exist from the start, as the registry's
  // standard keys do.
  explicit FakeKeyStore(const std::vector<std::string>& base_keys = {}) {
    for (const std::string& key : base_keys) MakePath(Normal(key));
  }

  long RegOpenKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override {
    const std::optional<std::string> base = PathOf(key);
    if (!base) return open_.count(key) ? kErrorKeyDeleted : kErrorInvalidHandle;
    const std::string path = Join(*base, sub_key);
    if (!path.empty() && !keys_.count(path)) return kErrorFileNotFound;
    *result = NewHandle(path);
    return kErrorSuccess;
  }

  long RegCreateKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override {
    const std::optional<std::string> base = PathOf(key);
    if (!base) return open_.count(key) ? kErrorKeyDeleted : kErrorInvalidHandle;
    const std::string path = Join(*base, sub_key);
    MakePath(path);
    *result = NewHandle(path);
    return kErrorSuccess;
  }

  long RegSetValueA(KeyHandle key, const std::string& sub_key, int type, const std::string& data,
                    unsigned long /*length*/) override {
    if (type != kRegSz) return kErrorInvalidParameter;
    const std::optional<std::string> base = PathOf(key);
    if (!base) return open_.count(key) ? kErrorKeyDeleted : kErrorInvalidHandle;
    const std::string path = Join(*base, sub_key);
    MakePath(path);
    keys_[path] = data.substr(0, data.find('\0'));
    return kErrorSuccess;
  }

  long RegSetValueExA(KeyHandle key, const std::string& value_name, int type,
                      const std::string& data) override {
    if (type != kRegSz) return kErrorInvalidParameter;
    const std::optional<std::string> base = PathOf(key);
    if (!base) return open_.count(key) ? kErrorKeyDeleted : kErrorInvalidHandle;
    named_[*base][Lower(value_name)] = data.substr(0, data.find('\0'));
    return kErrorSuccess;
  }

  // The value value_name of the key at path, or nullopt when either is
  // missing.
  std::optional<std::string> NamedValue(const std::string& path,
                                        const std::string& value_name) const {
    const auto key = named_.find(Normal(path));
    if (key == named_.end()) return std::nullopt;
    const auto value = key->second.find(Lower(value_name));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
  }

  long RegQueryValueA(KeyHandle key, const std::string& sub_key, char* buffer,
                      long* size) override {
    const std::optional<std::string> base = PathOf(key);
    if (!base) return open_.count(key) ? kErrorKeyDeleted : kErrorInvalidHandle;
    const auto it = keys_.find(Join(*base, sub_key));
    if (it == keys_.end()) return kErrorFileNotFound;
    const std::string value = it->second.value_or("");
    const long needed = static_cast<long>(value.size()) + 1;
    if (buffer && *size < needed) {
      *size = needed;
      return kErrorMoreData;
    }
    if (buffer) std::memcpy(buffer, value.c_str(), static_cast<std::size_t>(needed));
    *size = needed;
    return kErrorSuccess;
  }

  long RegCloseKey(KeyHandle key) override {
    if (key == kClassesRoot) return kErrorSuccess;
    return open_.erase(key) ? kErrorSuccess : kErrorInvalidHandle;
  }

  long SHDeleteKeyA(KeyHandle key, const std::string& sub_key) override {
    const std::optional<std::string> base = PathOf(key);
    if (!base) return open_.count(key) ? kErrorKeyDeleted : kErrorInvalidHandle;
    const std::string path = Join(*base, sub_key);
    if (path == *base) return kErrorInvalidParameter;
    if (!keys_.count(path)) return kErrorFileNotFound;
    const auto under = [&](const auto& entry) {
      return entry.first == path || entry.first.rfind(path + "\\", 0) == 0;
    };
    std::erase_if(keys_, under);
    std::erase_if(named_, under);
    return kErrorSuccess;
  }

 private:
  static std::string Lower(std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  }
  // A path in one form: lower case, no empty names.
  static std::string Normal(const std::string& path) {
    std::string normal;
    for (char c : Lower(path) + '\\') {
      if (c != '\\')
        normal += c;
      else if (!normal.empty() && normal.back() != '\\')
        normal += '\\';
    }
    if (!normal.empty()) normal.pop_back();
    return normal;
  }
  static std::string Join(const std::string& base, const std::string& sub_key) {
    const std::string sub = Normal(sub_key);
    if (base.empty() || sub.empty()) return base + sub;
    return base + "\\" + sub;
  }
  void MakePath(const std::string& path) {
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
      keys_.try_emplace(path.substr(0, at));
    if (!path.empty()) keys_.try_emplace(path);
  }
  // The path of an open key, or nullopt when the handle is unknown or its key
  // was deleted.
  std::optional<std::string> PathOf(KeyHandle key) const {
    if (key == kClassesRoot) return std::string();
    const auto it = open_.find(key);
    if (it == open_.end() || (!it->second.empty() && !keys_.count(it->second))) return std::nullopt;
    return it->second;
  }
  KeyHandle NewHandle(const std::string& path) {
    const KeyHandle handle = next_handle_;
    next_handle_ += 4;  // never reused, so a closed handle stays invalid
    open_[handle] = path;
    return handle;
  }

  std::map<std::string, std::optional<std::string>> keys_;  // every key, by normal path
  // The named values of the keys, by normal path and lower-case name.
  std::map<std::string, std::map<std::string, std::string>> named_;
  std::map<KeyHandle, std::string> open_;
  KeyHandle next_handle_ = 0x1000;
};

}  // namespace vellorin::shell
