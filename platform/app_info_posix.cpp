#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/app_info.h"

namespace vellorin::platform {

std::string ExecutablePath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return "";
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);  // may have been cut: read again with more room
  }
}

std::string AppFolder() {
  const std::string path = ExecutablePath();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string ExecutableBaseName() {
  const std::string path = ExecutablePath();
  std::string name = path.substr(path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string CommandLineText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

std::string MakeAbsolute(std::string_view path) {
  // An empty text stays empty: there is no folder to make absolute.
  if (path.empty()) return "";
  std::string full;
  if (path.front() != '/') {
    std::vector<char> cwd(4096);
    while (!getcwd(cwd.data(), cwd.size())) {
      // No working folder (it was removed): the path stays as given.
      if (errno != ERANGE) return std::string(path);
      cwd.resize(cwd.size() * 2);
    }
    full = cwd.data();
    full += '/';
  }
  full.append(path);

  // Lexical normalisation: the parts that remain, "." and empty parts
  // dropped, each ".." taking away the part before it (none above the root).
  std::vector<std::string_view> parts;
  const std::string_view text(full);
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t end = text.find('/', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(pos, end - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  std::string result;
  for (std::string_view part : parts) {
    result += '/';
    result.append(part);
  }
  return result.empty() ? "/" : result;
}

}  // namespace vellorin::platform
