/*
 * Serves a store's calls from a public map and flags, which a test sets and inspects directly.
 */
#include "settings/memory_store.h"

namespace vellorin::settings {

std::optional<std::string> MemoryStore::Read(const std::string& key) {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool MemoryStore::Write(const std::string& key, const std::string& value) {
  ++writes;
  if (refuse_writes) return false;
  values[key] = value;
  return true;
}

bool MemoryStore::Remove(const std::string& key) {
  if (refuse_writes) return false;
  // Erasing a key that is not there does nothing, so that also returns true.
  values.erase(key);
  return true;
}

bool MemoryStore::Sync() { return !refuse_writes; }

}  // namespace vellorin::settings
