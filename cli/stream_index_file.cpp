#include "cli/stream_index_file.h"

#include <cerrno>

namespace vellorin::cli {

namespace {

platform::Error StateOf(const std::ostream& out) {
  return out ? platform::Error{} : platform::ErrorFromCode(EIO);
}

}  // namespace

platform::Error StreamIndexFile::Write(std::string_view bytes) {
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return StateOf(out_);
}

platform::Error StreamIndexFile::Commit() {
  out_.flush();
  return StateOf(out_);
}

}  // namespace vellorin::cli
