// Failures of the runtime services, carried as values.
#pragma once

#include <string>

namespace vellorin::platform {

// A failure with a number and a description in the interface's language
// (Russian). number == 0 means success. Numbers are the platform's own error
// codes (errno on POSIX, GetLastError on Windows) or one of the codes below.
struct Error {
  int number = 0;
  std::string description;  // UTF-8

  bool ok() const { return number == 0; }
  explicit operator bool() const { return number != 0; }
};

// Codes the engine raises itself, outside the platform's range.
inline constexpr int kErrorOverflow = 1000006;        // a counter passed its limit
inline constexpr int kErrorOutOfMemory = 1000007;     // growing a list failed
inline constexpr int kErrorNotRegularFile = 1000008;  // a FIFO, device, socket or folder

// The error for a platform code, with its Russian description.
Error ErrorFromCode(int code);

// The platform's code of the last failed call of this thread (errno on POSIX,
// GetLastError on Windows), for a failure reported through a library that
// keeps no code of its own, such as a stream. Clear it before the call.
int LastErrorCode();
void ClearLastErrorCode();

// True for a write that failed because nothing reads the other end any more
// (a pipe whose reader closed it).
bool IsReaderGone(int code);

}  // namespace vellorin::platform
