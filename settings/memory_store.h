// A Store kept in memory, for tests: it can be told to refuse writes.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "settings/settings.h"

namespace vellorin::settings {

class MemoryStore : public Store {
 public:
  std::optional<std::string> Read(const std::string& key) override;
  bool Write(const std::string& key, const std::string& value) override;
  bool Remove(const std::string& key) override;
  bool Sync() override;
  std::string Location() const override { return location; }
  bool TooLargeToRead() const override { return too_large; }
  bool Busy() const override { return busy; }

  std::map<std::string, std::string> values;  // what is stored, by full key
  bool refuse_writes = false;                 // Write, Remove and Sync fail, change nothing
  int writes = 0;                             // Write calls, refused ones included
  std::string location;                       // what Location() names
  bool too_large = false;                     // what TooLargeToRead() says
  bool busy = false;                          // what Busy() says
};

}  // namespace vellorin::settings
