#include "shell/earlier_entry_posix.h"

#include <sstream>
#include <vector>

#include "platform/app_info.h"
#include "platform/encoding.h"
#include "platform/xdg_dirs_posix.h"

namespace vellorin::shell {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A key path as the file may write it ("Directory\Shell\Vellorin\"), in one
// form: lower case, without empty names.
std::string KeyPath(const std::string& path) {
  std::string key;
  for (char c : path + '\\') {
    if (c != '\\')
      key += AsciiLower(c);
    else if (!key.empty() && key.back() != '\\')
      key += '\\';
  }
  if (!key.empty()) key.pop_back();
  return key;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text of a quoted value; nullopt when it is malformed.
std::optional<std::string> Unescape(const std::string& quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    const char c = quoted[i];
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      value += c;
      continue;
    }
    if (++i + 1 >= quoted.size()) return std::nullopt;
    static constexpr char kFrom[] = "\\\"nrt", kTo[] = "\\\"\n\r\t";
    const std::size_t at = std::string_view(kFrom).find(quoted[i]);
    if (at != std::string_view::npos) {
      value += kTo[at];
    } else if (quoted[i] == 'x' && i + 3 < quoted.size() && HexDigit(quoted[i + 1]) >= 0 &&
               HexDigit(quoted[i + 2]) >= 0) {
      value += static_cast<char>(HexDigit(quoted[i + 1]) * 16 + HexDigit(quoted[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

std::optional<EarlierEntry> ParseEarlierEntry(const std::string& text) {
  const std::string entry_key = KeyPath(std::string("Directory\\shell\\") + platform::kAppTitle);
  EarlierEntry entry;
  std::istringstream lines(text);
  std::string line, key;
  bool valued = false;  // the current key's value was read
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      key = KeyPath(line.substr(1, line.size() - 2));
      if (key.empty()) return std::nullopt;
      valued = false;
      if (key == entry_key && !entry.caption) entry.caption = "";
      continue;
    }
    if (line.compare(0, 2, "@=") != 0 || key.empty() || valued) return std::nullopt;
    const std::optional<std::string> value = Unescape(line.substr(2));
    if (!value) return std::nullopt;
    valued = true;
    if (key == entry_key)
      entry.caption = platform::NativeToDisplay(platform::SystemToNative(*value));
  }
  return entry;
}

std::string EarlierEntryPath() {
  std::string path = platform::ConfigHome();
  path += "/";
  path += platform::kAppTitle;
  path += "/classes-root.reg";
  return path;
}

}  // namespace vellorin::shell
