// An output stream buffer that hands the program's UTF-8 text to another
// buffer in a different encoding, for a terminal or pipe whose locale is not
// UTF-8.
#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace vellorin::platform {

class EncodingStreambuf : public std::streambuf {
 public:
  using Convert = std::string (*)(std::string_view utf8);

  // Text written here reaches target as convert makes it, at the latest when
  // this buffer is flushed, which flushes target too. Text passed on before a
  // flush ends with a whole character: one split between two writes waits
  // for its end. A write that target does not take fails this buffer's
  // flush, so the stream reports it. target must outlive this.
  EncodingStreambuf(std::streambuf* target, Convert convert);
  ~EncodingStreambuf() override;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize n) override;
  int sync() override;

 private:
  // Converts and passes on the text held (all of it, or its whole
  // characters); false when target has refused some.
  bool Drain(bool all);

  std::streambuf* target_;
  Convert convert_;
  std::string held_;
  bool failed_ = false;
};

// The end of the whole characters in text: text.size(), or the start of an
// incomplete UTF-8 sequence at its end.
std::size_t CompleteUtf8Prefix(std::string_view text);

}  // namespace vellorin::platform
