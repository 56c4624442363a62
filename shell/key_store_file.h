// A KeyStore kept in one human-readable file, with the registry's key layout
// and results, for systems without a registry.
//
// The file holds every key as a "[Directory\shell\Vellorin]" line followed
// by its default value as @="..." when one is set. It is read once, when the
// store is made, and replaced as a whole (written beside it, then renamed
// over it) after every change, so a crash leaves the old or the new file,
// never a mixture. A file that cannot be read (also one past
// platform::kMaxOwnFileSize) or parsed counts as empty, and
// is kept beside the new one as "<file>.damaged" when the store first
// changes; so is anything but a regular file at its name (a FIFO is never
// opened). A change that cannot be saved is undone and fails with
// kErrorAccessDenied. Key names compare case-insensitively (ASCII). Keys are
// at most 512 levels deep, as in the registry: a file with a deeper one is
// damaged, and creating one fails with kErrorInvalidParameter.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/key_store.h"

namespace vellorin::shell {

class FileKeyStore : public KeyStore {
 public:
  // path: native bytes. base_keys (e.g. Directory\shell) exist even when the
  // file does not hold them, as the registry's standard keys always do.
  explicit FileKeyStore(std::string path, const std::vector<std::string>& base_keys = {});
  ~FileKeyStore() override;

  long RegOpenKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override;
  long RegCreateKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override;
  long RegSetValueA(KeyHandle key, const std::string& sub_key, int type, const std::string& data,
                    unsigned long length) override;
  long RegQueryValueA(KeyHandle key, const std::string& sub_key, char* buffer, long* size) override;
  long RegCloseKey(KeyHandle key) override;
  long SHDeleteKeyA(KeyHandle key, const std::string& sub_key) override;

  // true when the file existed but could not be read or parsed.
  bool damaged() const { return damaged_; }

  struct Node;  // one key: its default value and its subkeys

 private:
  std::shared_ptr<Node> Resolve(KeyHandle key, long* status) const;
  KeyHandle NewHandle(std::shared_ptr<Node> node);
  bool Save();

  std::string path_;
  std::shared_ptr<Node> root_;
  std::map<KeyHandle, std::shared_ptr<Node>> handles_;
  KeyHandle next_handle_ = 0x1000;
  bool damaged_ = false;
};

}  // namespace vellorin::shell
