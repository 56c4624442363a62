#include "cli/stream_index_file.h"

#include <cerrno>
#include <utility>

namespace vellorin::cli {

platform::Error StreamIndexFile::StateAfter(bool failed_before) {
  if (out_) return {};
  // A stream that had failed before is not written again: the code left now
  // would be another call's.
  const int code = failed_before ? 0 : platform::LastErrorCode();
  if (platform::IsReaderGone(code) && on_reader_gone_) std::exchange(on_reader_gone_, {})();
  return platform::ErrorFromCode(code != 0 ? code : EIO);
}

platform::Error StreamIndexFile::Write(std::string_view bytes) {
  const bool failed_before = !out_;
  platform::ClearLastErrorCode();
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return StateAfter(failed_before);
}

platform::Error StreamIndexFile::Commit() {
  const bool failed_before = !out_;
  platform::ClearLastErrorCode();
  out_.flush();
  return StateAfter(failed_before);
}

}  // namespace vellorin::cli
