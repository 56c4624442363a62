// The kinds of thing that may stand at a path the program opens, made for
// tests: each file-type table runs the same list.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vellorin::platform::testing {

enum class FileKind {
  kMissing,
  kRegular,  // holds "content"
  kFolder,
  kFifo,  // no writer, no reader: an open for reading or writing would wait
  kSocket,
  kDevice,         // a link to /dev/null, a character device
  kLinkToRegular,  // a link to a regular file elsewhere, holding "content"
  kDanglingLink,
  kLinkToFolder,
};

struct FileKindCase {
  FileKind kind;
  const char* name;
};

inline const std::vector<FileKindCase>& AllFileKinds() {
  static const std::vector<FileKindCase> kinds = {
      {FileKind::kMissing, "missing"},
      {FileKind::kRegular, "regular"},
      {FileKind::kFolder, "folder"},
      {FileKind::kFifo, "fifo"},
      {FileKind::kSocket, "socket"},
      {FileKind::kDevice, "device"},
      {FileKind::kLinkToRegular, "link to file"},
      {FileKind::kDanglingLink, "dangling link"},
      {FileKind::kLinkToFolder, "link to folder"},
  };
  return kinds;
}

// Makes kind at path; the link targets go to path + ".target". false: failed.
inline bool MakeFileKind(FileKind kind, const std::string& path) {
  const std::string target = path + ".target";
  switch (kind) {
    case FileKind::kMissing:
      return true;
    case FileKind::kRegular:
      return bool(std::ofstream(path, std::ios::binary) << "content");
    case FileKind::kFolder:
      return mkdir(path.c_str(), 0755) == 0;
    case FileKind::kFifo:
      return mkfifo(path.c_str(), 0644) == 0;
    case FileKind::kSocket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      const bool ok =
          fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      if (fd >= 0) close(fd);
      return ok;
    }
    case FileKind::kDevice:
      return symlink("/dev/null", path.c_str()) == 0;
    case FileKind::kLinkToRegular:
      return bool(std::ofstream(target, std::ios::binary) << "content") &&
             symlink(target.c_str(), path.c_str()) == 0;
    case FileKind::kDanglingLink:
      return symlink(target.c_str(), path.c_str()) == 0;
    case FileKind::kLinkToFolder:
      return mkdir(target.c_str(), 0755) == 0 && symlink(target.c_str(), path.c_str()) == 0;
  }
  return false;
}

}  // namespace vellorin::platform::testing
