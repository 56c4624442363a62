// The standard streams as the user's terminal reads and writes them. The
// program's texts are UTF-8; the terminal's encoding is the system's.
#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace vellorin::platform {

// Points std::cin, std::cout and std::cerr at buffers that convert:
// - Windows: a console is written with WriteConsoleW and read with
//   ReadConsoleW (UTF-16, whatever its code page); a file or a pipe is
//   written in the ANSI code page, as the index is, and read unchanged.
// - POSIX: output in the locale's codeset (a copy where that is UTF-8);
//   input unchanged.
// Call once, after setlocale and before any output.
void AttachStandardStreams();

// An output buffer that hands its UTF-8 text to sink in pieces that never
// split a character, at every flush and when 4 KiB have gathered. A sink
// that returns false makes the stream's writes fail.
class TextSinkBuffer : public std::streambuf {
 public:
  using Sink = std::function<bool(std::string_view utf8)>;
  explicit TextSinkBuffer(Sink sink);
  ~TextSinkBuffer() override;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Hands over everything but an unfinished character at the end.
  bool Drain();

  Sink sink_;
  std::string pending_;
};

}  // namespace vellorin::platform
