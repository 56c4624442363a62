#include "platform/encoding_streambuf.h"

namespace vellorin::platform {

namespace {

// Past this much text held, it is passed on without waiting for a flush.
constexpr std::size_t kHeldLimit = 4096;

// Bytes of the sequence that lead starts, 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::size_t CompleteUtf8Prefix(std::string_view text) {
  // Only the last three bytes can belong to an unfinished character.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    return SequenceLength(byte) > back ? text.size() - back : text.size();
  }
  return text.size();
}

EncodingStreambuf::EncodingStreambuf(std::streambuf* target, Convert convert)
    : target_(target), convert_(convert) {}

EncodingStreambuf::~EncodingStreambuf() { sync(); }

EncodingStreambuf::int_type EncodingStreambuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  held_ += traits_type::to_char_type(c);
  if (held_.size() >= kHeldLimit && !Drain(false)) return traits_type::eof();
  return c;
}

std::streamsize EncodingStreambuf::xsputn(const char* text, std::streamsize n) {
  held_.append(text, static_cast<std::size_t>(n));
  if (held_.size() >= kHeldLimit && !Drain(false)) return 0;
  return n;
}

int EncodingStreambuf::sync() {
  const bool drained = Drain(true);
  return drained && target_->pubsync() == 0 ? 0 : -1;
}

bool EncodingStreambuf::Drain(bool all) {
  const std::size_t end = all ? held_.size() : CompleteUtf8Prefix(held_);
  if (end > 0) {
    const std::string converted = convert_(std::string_view(held_).substr(0, end));
    const auto size = static_cast<std::streamsize>(converted.size());
    // Once target has refused text, the stream stays failed, as a file
    // stream's would.
    if (target_->sputn(converted.data(), size) != size) failed_ = true;
    held_.erase(0, end);
  }
  return !failed_;
}

}  // namespace vellorin::platform
