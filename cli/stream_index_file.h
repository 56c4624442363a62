// The index written to a stream (standard output) as it is made.
#pragma once

#include <ostream>
#include <string_view>

#include "platform/file_system.h"

namespace vellorin::cli {

// How the summary and the messages name standard output.
inline constexpr char kStandardOutputName[] = "-";

// There is nothing to put in place: Commit only flushes. A stream that fails
// is a write failure.
class StreamIndexFile : public platform::OutputFile {
 public:
  explicit StreamIndexFile(std::ostream& out) : out_(out) {}
  platform::Error Write(std::string_view bytes) override;
  platform::Error Commit() override;

 private:
  std::ostream& out_;
};

}  // namespace vellorin::cli
