// mdlMain: the per-user settings store, the remembered masks and the three
// index options with their keys and defaults.
//
// Every value lives under application "Vellorin", section "<major>.<minor>"
// of the running program ("1.0"), and a key. Texts are UTF-8 and are stored
// exactly as given (line breaks, an empty text, "%", "\" and any script).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellorin::settings {

// A per-user key/value store of texts. Keys are "<section>/<key>", e.g.
// "1.0/Mask0"; the functions below build them.
class Store {
 public:
  virtual ~Store() = default;
  // The stored text, or nullopt when nothing is stored or it cannot be read
  // (a damaged store counts as empty). A stored empty text is "".
  virtual std::optional<std::string> Read(const std::string& key) = 0;
  // Stores the text, creating or replacing it, and flushes it. false: the
  // store refused it (unwritable or full folder, a file in the folder's place).
  virtual bool Write(const std::string& key, const std::string& value) = 0;
  // Stores each (key, text) in order, as Write does, flushing once at the
  // end: a window storing several values at once stays responsive. false: at
  // least one was refused. This one calls Write for each.
  virtual bool WriteAll(const std::vector<std::pair<std::string, std::string>>& entries);
  // Deletes what is stored under key, and flushes. true also when nothing was
  // stored. false: the store refused it.
  virtual bool Remove(const std::string& key) = 0;
  // Flushes pending writes. false: the store refused them.
  virtual bool Sync() = 0;
  // Where the store keeps its texts, for telling the user (a file's path,
  // native bytes); "" when it has no place to name.
  virtual std::string Location() const { return {}; }
  // True when the store's file is too large to be read
  // (platform::kMaxOwnFileSize), so that nothing it holds counts as stored.
  virtual bool TooLargeToRead() const { return false; }
  // True when the last write or Sync was refused because another process
  // kept the store locked for longer than the store waits.
  virtual bool Busy() const { return false; }
};

// The user's store: on Windows the registry (settings_store_win.h), elsewhere
// an INI file in $XDG_CONFIG_HOME/Vellorin/Vellorin.ini (~/.config when unset
// or not an absolute path, as the XDG rules say), the location fixed at the
// first call. Only a regular file there is read or written: anything else (a
// FIFO, a folder) makes a store that finds nothing and refuses writes, never
// one that waits.
Store& UserStore();

// "<major>.<minor>/<key>" of the running program.
std::string SectionKey(const std::string& key);

// The text stored under key in the program's section, or default_value when
// nothing is stored. A stored empty text is returned as "".
std::string GetAppSetting(Store& store, const std::string& key, const std::string& default_value);

// Stores value under key in the program's section. false: refused.
bool SaveAppSetting(Store& store, const std::string& key, const std::string& value);

// The smaller of a and b (b when they are equal).
std::int16_t MinInt(std::int16_t a, std::int16_t b);

// The file-name pattern when nothing is stored.
extern const char kDefaultFilePattern[];  // "(index) %1.txt"

// The default template: six lines, each ending in CR LF; the sixth names the
// program, its version and the maker of this build.
std::string DefaultTemplate();

// The three index options as the options window holds them.
struct IndexOptions {
  std::string file;   // file-name pattern
  int ask = 0;        // ask before overwriting: 0 no, 1 yes, 2 grayed (kept)
  std::string templ;  // template, lines separated by CR LF
};

// "(index) %1.txt", 0, DefaultTemplate().
IndexOptions DefaultIndexOptions();

// Reads File, AskOverwrite and Template, in this order, each with the field
// of current as its default. AskOverwrite: "0", "1", "2" (as a whole number,
// blanks around it allowed) give that state; anything else gives 0.
IndexOptions LoadIndexOptions(Store& store, const IndexOptions& current);

// Writes File, AskOverwrite (decimal) and Template, in this order, all three
// even when one is refused. false: at least one was refused.
bool SaveIndexOptions(Store& store, const IndexOptions& options);

// Mask0, Mask1, ... Mask4 in order, up to the first one that is empty or not
// stored. An empty result means: keep the design-time list.
std::vector<std::string> LoadMaskHistory(Store& store);

// Writes text under Mask0, then each of the first five entries of list that
// differs from text (exact, case-sensitive) under Mask1, Mask2, ... in list
// order. Deletes nothing. false: at least one write was refused (all are tried).
bool SaveMaskHistory(Store& store, const std::string& text, const std::vector<std::string>& list);

}  // namespace vellorin::settings
