/*
 * Finds the running program's path, cuts it into folder and base name, takes the arguments out of
 * the raw command line and makes paths absolute. System calls work in UTF-16, and Widen and Narrow
 * convert where texts enter and leave. AppFolder and ExecutableBaseName each ask ExecutablePath
 * afresh, so no state is shared.
 */
#include <windows.h>

#include "platform/app_info.h"
#include "platform/app_info_win.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Length of the root of a full path: "C:\" or "\\server\share\".
std::size_t RootLength(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
  if (path.starts_with(L"\\\\")) {
    // The second backslash after the leading pair ends the share name: in "\\server\share\dir" it
    // is at index 14, so the root is 15 long. With fewer, the whole path counts as root.
    std::size_t slashes = 0;
    for (std::size_t i = 2; i < path.size(); ++i) {
      if (path[i] == L'\\' && ++slashes == 2) return i + 1;
    }
  }
  return path.size();
}

}  // namespace

std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD len = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (len == 0) return {};
    // A truncated result reports the full buffer size, so only a strictly smaller length is a
    // complete path.
    if (len < buffer.size()) {
      buffer.resize(len);
      return Narrow(buffer);
    }
    buffer.resize(buffer.size() * 2);  // truncated: try a larger buffer
  }
}

std::string AppFolder() {
  std::string path = ExecutablePath();
  std::size_t cut = path.size();
  while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
  path.resize(cut);
  // The folder always ends in a separator, so callers can append a name directly. If the path
  // could not be read, the result is a lone backslash.
  if (path.empty() || !IsSeparator(path.back())) path += '\\';
  return path;
}

std::string ExecutableBaseName() {
  const std::string path = ExecutablePath();
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  std::string name = path.substr(start);
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes: "a.b.exe" becomes "a.b".
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string TextAfterProgramName(std::wstring_view line) {
  std::size_t i = 0;
  if (!line.empty() && line[0] == L'"') {
    // The search starts past the opening quote. An unclosed name takes up the whole line and
    // leaves no arguments.
    const std::size_t close = line.find(L'"', 1);
    i = close == std::wstring_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
  }
  while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
  return Narrow(line.substr(i));
}

std::string CommandLineText(int, char**) { return TextAfterProgramName(GetCommandLineW()); }

std::string MakeAbsolute(std::string_view path) {
  const std::wstring wide = Widen(path);
  const DWORD need = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (need == 0) return std::string(path);
  std::wstring full(need, L'\0');
  // The first call counts the terminating null and this one does not, so success means got < need.
  // A larger value means the result outgrew the buffer in between, and the input is returned
  // unchanged.
  const DWORD got = GetFullPathNameW(wide.c_str(), need, full.data(), nullptr);
  if (got == 0 || got >= need) return std::string(path);
  full.resize(got);
  const std::size_t root = RootLength(full);
  while (full.size() > root && full.back() == L'\\') full.pop_back();
  return Narrow(full);
}

}  // namespace vellorin::platform
