// The index written to a stream (standard output) as it is made.
#pragma once

#include <functional>
#include <ostream>
#include <string_view>

#include "platform/file_system.h"

namespace vellorin::cli {

// How the summary and the messages name standard output.
inline constexpr char kStandardOutputName[] = "-";

// There is nothing to put in place: Commit only flushes. A stream that fails
// is a write failure, named by the system's code of it (an I/O error when the
// stream left none). When it fails because nothing reads it any more (a
// closed pipe), on_reader_gone is called first, once.
class StreamIndexFile : public platform::OutputFile {
 public:
  explicit StreamIndexFile(std::ostream& out, std::function<void()> on_reader_gone = {})
      : out_(out), on_reader_gone_(std::move(on_reader_gone)) {}
  platform::Error Write(std::string_view bytes) override;
  platform::Error Commit() override;

 private:
  platform::Error StateAfter(bool failed_before);

  std::ostream& out_;
  std::function<void()> on_reader_gone_;
};

}  // namespace vellorin::cli
