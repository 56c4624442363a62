/*
 * Keeps a tree of keys in memory and rewrites the whole tree to a text file after a change. The
 * constructor parses the file and adds the base keys; later calls work on memory. A call turns its
 * handle into a node with Resolve, walks down the names that SplitPath yields, changes the node,
 * then runs Save and puts the old state back when that fails. Handles share ownership of their
 * nodes, so a deleted node outlives its place in the tree and can still report its state.
 */
#include "shell/key_store_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include "shell/atomic_file.h"

namespace vellorin::shell {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Key names compare as the registry compares them, ignoring letter case.
struct CaseLess {
  // Two names are the same key when neither sorts before the other, so "Shell" finds a child
  // stored as "shell".
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return AsciiLower(x) < AsciiLower(y);
    });
  }
};

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The names of a "\"-separated key path; empty parts (a trailing "\") are
// skipped. false for a name the file could not hold.
bool SplitPath(const std::string& path, std::vector<std::string>* names) {
  std::string name;
  // The added separator ends the last name too: "a\b" runs as "a\b\" and gives a and b with no
  // extra step after the loop.
  for (char c : path + '\\') {
    if (c != '\\') {
      // A line break in a name would split its section line in the file, and names have no escapes
      // as values do.
      if (IsControl(static_cast<unsigned char>(c))) return false;
      name += c;
    } else if (!name.empty()) {
      names->push_back(name);
      name.clear();
    }
  }
  return true;
}

std::string EscapeValue(const std::string& value) {
  std::string out;
  for (unsigned char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Bytes from 0x80 up are not control characters here and go out unchanged, which keeps
        // UTF-8 text readable in the file.
        if (IsControl(c)) {
          // Room for the backslash, the x, two digits and the NUL: byte 0x01 becomes \x01.
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text of a quoted value written by EscapeValue; false when malformed.
bool UnescapeValue(const std::string& quoted, std::string* value) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    char c = quoted[i];
    if (c == '"') return false;
    if (c != '\\') {
      *value += c;
      continue;
    }
    // Steps to the character after the backslash, which must not be the closing quote: in "a\"
    // nothing is left to escape.
    if (++i + 1 >= quoted.size()) return false;
    switch (quoted[i]) {
      case '\\':
        *value += '\\';
        break;
      case '"':
        *value += '"';
        break;
      case 'n':
        *value += '\n';
        break;
      case 'r':
        *value += '\r';
        break;
      case 't':
        *value += '\t';
        break;
      case 'x': {
        // Both digits and the closing quote must still follow the x, so index i + 3 has to exist.
        // \x1f gives 1 * 16 + 15 = 31.
        if (i + 3 >= quoted.size()) return false;
        int high = HexDigit(quoted[i + 1]);
        int low = HexDigit(quoted[i + 2]);
        if (high < 0 || low < 0) return false;
        *value += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// The registry's own limit of key levels. A deeper key (only a damaged or
// hostile file holds one) is refused, which also bounds the recursion of
// saving, deleting and destroying the tree.
constexpr std::size_t kMaxDepth = 512;

constexpr char kFileHeader[] =
    "; Vellorin: the folder menu entry's keys, laid out as in the registry.\n";

}  // namespace

struct FileKeyStore::Node {
  explicit Node(std::size_t levels = 0) : depth(levels) {}
  // Set at creation to the parent's depth plus one, so RegCreateKeyA can check the limit without
  // walking up the tree.
  std::size_t depth;                 // levels below the root
  std::optional<std::string> value;  // the default value, when set
  std::map<std::string, std::shared_ptr<Node>, CaseLess> children;
  bool deleted = false;  // removed from the tree; handles to it fail
};

namespace {

using Node = FileKeyStore::Node;

// Writes a key before its subkeys, each under its full path. A key without a value still gets a
// section line, or it would be lost at the next read.
void SerializeNode(const Node& node, const std::string& path, std::string* out) {
  if (!path.empty()) {
    *out += "\n[" + path + "]\n";
    if (node.value) *out += "@=\"" + EscapeValue(*node.value) + "\"\n";
  }
  for (const auto& [name, child] : node.children)
    SerializeNode(*child, path.empty() ? name : path + '\\' + name, out);
}

// The tree a file's text describes, or null when the text is not such a file.
std::shared_ptr<Node> ParseKeys(const std::string& text) {
  auto root = std::make_shared<Node>();
  std::shared_ptr<Node> current;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == ';') continue;
    // A value cannot pass for a section: its line starts with @= and its line breaks are escaped.
    if (line.front() == '[' && line.back() == ']') {
      std::vector<std::string> names;
      if (!SplitPath(line.substr(1, line.size() - 2), &names) || names.empty()) return nullptr;
      // Checked before any node is made, so a path of huge depth costs no more than its list of
      // names.
      if (names.size() > kMaxDepth) return nullptr;
      current = root;
      for (const std::string& name : names) {
        // A new name starts as a null pointer and is filled at once. Missing parents are made on
        // the way, so "[A\B]" alone yields both A and B.
        auto& child = current->children[name];
        if (!child) child = std::make_shared<Node>(current->depth + 1);
        current = child;
      }
    } else if (line.compare(0, 2, "@=") == 0 && current && !current->value) {
      std::string value;
      if (!UnescapeValue(line.substr(2), &value)) return nullptr;
      current->value = value;
    } else {
      return nullptr;
    }
  }
  return root;
}

// Flags the whole subtree, because open handles may point to any level of it.
void MarkDeleted(Node& node) {
  node.deleted = true;
  for (auto& entry : node.children) MarkDeleted(*entry.second);
}

// Takes MarkDeleted back after a failed save. Clearing each flag is right because the nodes still
// linked in the tree were not deleted before.
void UnmarkDeleted(Node& node) {
  node.deleted = false;
  for (auto& entry : node.children) UnmarkDeleted(*entry.second);
}

}  // namespace

FileKeyStore::FileKeyStore(std::string path, const std::vector<std::string>& base_keys)
    : path_(std::move(path)), root_(std::make_shared<Node>()) {
  std::string text;
  std::error_code ignored;
  if (ReadWholeFile(path_, &text)) {
    std::shared_ptr<Node> parsed = ParseKeys(text);
    damaged_ = !parsed;
    if (parsed) root_ = parsed;
  } else {
    // A failed read means damage unless nothing is there. symlink_status looks at the name itself,
    // so a dangling link counts as something there.
    damaged_ = std::filesystem::symlink_status(path_, ignored).type() !=
               std::filesystem::file_type::not_found;
  }
  // Base keys are added in memory without a save; they reach the file with the first change.
  for (const std::string& base : base_keys) {
    std::vector<std::string> names;
    if (!SplitPath(base, &names)) continue;
    Node* node = root_.get();
    for (const std::string& name : names) {
      auto& child = node->children[name];
      if (!child) child = std::make_shared<Node>(node->depth + 1);
      node = child.get();
    }
  }
}

FileKeyStore::~FileKeyStore() = default;

std::shared_ptr<Node> FileKeyStore::Resolve(KeyHandle key, long* status) const {
  // The root has no entry in handles_ and no deleted check: SHDeleteKeyA needs a name below its
  // key, so the root cannot be removed.
  if (key == kClassesRoot) return root_;
  auto it = handles_.find(key);
  if (it == handles_.end()) {
    *status = kErrorInvalidHandle;
    return nullptr;
  }
  if (it->second->deleted) {
    *status = kErrorKeyDeleted;
    return nullptr;
  }
  return it->second;
}

KeyHandle FileKeyStore::NewHandle(std::shared_ptr<Node> node) {
  KeyHandle handle = next_handle_;
  next_handle_ += 4;  // never reused, so a closed handle stays invalid
  handles_[handle] = std::move(node);
  return handle;
}

bool FileKeyStore::Save() {
  std::string text = kFileHeader;
  SerializeNode(*root_, "", &text);
  // The unreadable file is moved away before the new one takes its name; ENOENT means there is
  // nothing to keep. Clearing the flag stops the next save from moving the good file over the kept
  // copy.
  if (damaged_) {
    // Keep what could not be read beside the new file instead of losing it.
    if (std::rename(path_.c_str(), (path_ + ".damaged").c_str()) != 0 && errno != ENOENT)
      return false;
    damaged_ = false;
  }
  return WriteFileAtomically(path_, text, 0644);
}

long FileKeyStore::RegOpenKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) {
  if (!result) return kErrorInvalidParameter;
  long status = kErrorSuccess;
  std::shared_ptr<Node> node = Resolve(key, &status);
  if (!node) return status;
  std::vector<std::string> names;
  // A name the file could not hold cannot exist, hence "not found". An empty path gives no names
  // and so another handle to the same key.
  if (!SplitPath(sub_key, &names)) return kErrorFileNotFound;
  for (const std::string& name : names) {
    auto it = node->children.find(name);
    if (it == node->children.end()) return kErrorFileNotFound;
    node = it->second;
  }
  *result = NewHandle(node);
  return kErrorSuccess;
}

long FileKeyStore::RegCreateKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) {
  if (!result) return kErrorInvalidParameter;
  long status = kErrorSuccess;
  std::shared_ptr<Node> node = Resolve(key, &status);
  if (!node) return status;
  std::vector<std::string> names;
  // Tested before the loop, so a refused path leaves no part of itself behind: from depth 511,
  // "b\c" would reach 513.
  if (!SplitPath(sub_key, &names) || node->depth + names.size() > kMaxDepth)
    return kErrorInvalidParameter;
  // The first key that had to be made, so that a failed save can undo it.
  std::shared_ptr<Node> created_in;
  std::string created_name;
  for (const std::string& name : names) {
    auto& child = node->children[name];
    if (!child) {
      child = std::make_shared<Node>(node->depth + 1);
      // The topmost new key is enough to remember, since erasing it takes the keys made below it
      // along.
      if (!created_in) {
        created_in = node;
        created_name = name;
      }
    }
    node = child;
  }
  if (created_in && !Save()) {
    created_in->children.erase(created_name);
    return kErrorAccessDenied;
  }
  *result = NewHandle(node);
  return kErrorSuccess;
}

long FileKeyStore::RegSetValueA(KeyHandle key, const std::string& sub_key, int type,
                                const std::string& data, unsigned long /*length*/) {
  if (type != kRegSz) return kErrorInvalidParameter;
  KeyHandle target = key;
  // A missing subkey is created and saved here first; setting its value below saves again.
  if (!sub_key.empty()) {
    long status = RegCreateKeyA(key, sub_key, &target);
    if (status != kErrorSuccess) return status;
  }
  long status = kErrorSuccess;
  std::shared_ptr<Node> node = Resolve(target, &status);
  // node keeps the key alive, so the temporary handle can go before any of the returns below.
  if (target != key) RegCloseKey(target);
  if (!node) return status;
  std::optional<std::string> before = node->value;
  // The text ends at its first NUL; without one, find gives npos and substr takes it all.
  node->value = data.substr(0, data.find('\0'));
  if (!Save()) {
    node->value = before;
    return kErrorAccessDenied;
  }
  return kErrorSuccess;
}

long FileKeyStore::RegQueryValueA(KeyHandle key, const std::string& sub_key, char* buffer,
                                  long* size) {
  if (!size) return kErrorInvalidParameter;
  KeyHandle target = key;
  if (!sub_key.empty()) {
    long status = RegOpenKeyA(key, sub_key, &target);
    if (status != kErrorSuccess) return status;
  }
  long status = kErrorSuccess;
  std::shared_ptr<Node> node = Resolve(target, &status);
  if (target != key) RegCloseKey(target);
  if (!node) return status;
  const std::string value = node->value.value_or("");
  const long needed = static_cast<long>(value.size()) + 1;
  // A null buffer asks for the size alone and succeeds. A buffer that is too small stays
  // unwritten, and *size reports the need, NUL included: 4 for "abc".
  if (buffer && *size < needed) {
    *size = needed;
    return kErrorMoreData;
  }
  if (buffer) std::memcpy(buffer, value.c_str(), static_cast<std::size_t>(needed));
  *size = needed;
  return kErrorSuccess;
}

long FileKeyStore::RegCloseKey(KeyHandle key) {
  if (key == kClassesRoot) return kErrorSuccess;
  // The deleted flag is not looked at, so a handle to a deleted key can still be closed.
  return handles_.erase(key) ? kErrorSuccess : kErrorInvalidHandle;
}

long FileKeyStore::SHDeleteKeyA(KeyHandle key, const std::string& sub_key) {
  long status = kErrorSuccess;
  std::shared_ptr<Node> parent = Resolve(key, &status);
  if (!parent) return status;
  std::vector<std::string> names;
  if (!SplitPath(sub_key, &names)) return kErrorFileNotFound;
  if (names.empty()) return kErrorInvalidParameter;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    auto it = parent->children.find(names[i]);
    if (it == parent->children.end()) return kErrorFileNotFound;
    parent = it->second;
  }
  auto it = parent->children.find(names.back());
  if (it == parent->children.end()) return kErrorFileNotFound;
  // Copied before the erase frees the entry. It is the stored spelling, which may differ in letter
  // case from sub_key, so an undo restores the key as it was.
  std::string name = it->first;
  std::shared_ptr<Node> gone = it->second;
  parent->children.erase(it);
  MarkDeleted(*gone);
  if (!Save()) {
    UnmarkDeleted(*gone);
    parent->children[name] = gone;
    return kErrorAccessDenied;
  }
  return kErrorSuccess;
}

}  // namespace vellorin::shell
