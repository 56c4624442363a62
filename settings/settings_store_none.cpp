// Builds without Qt have no settings store: nothing is kept between starts,
// and every caller falls back to its defaults.
#include "settings/settings.h"

namespace vellorin::settings {

namespace {

class NoStore : public Store {
 public:
  std::optional<std::string> Read(const std::string&) override { return std::nullopt; }
  bool Write(const std::string&, const std::string&) override { return false; }
  bool Remove(const std::string&) override { return false; }
  bool Sync() override { return false; }
};

}  // namespace

Store& UserStore() {
  static NoStore store;
  return store;
}

bool StoreIsAvailable() { return false; }

}  // namespace vellorin::settings
