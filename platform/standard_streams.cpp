#include "platform/standard_streams.h"

#include <utility>

namespace vellorin::platform {

namespace {

constexpr std::size_t kDrainAt = 4096;

// Bytes at the end of text that begin a character whose remaining bytes have
// not come yet. Malformed bytes count as complete: the sink replaces them.
std::size_t UnfinishedTail(const std::string& text) {
  const std::size_t n = text.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const unsigned char c = static_cast<unsigned char>(text[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

TextSinkBuffer::TextSinkBuffer(Sink sink) : sink_(std::move(sink)) {}

TextSinkBuffer::~TextSinkBuffer() {
  if (!pending_.empty()) sink_(pending_);
}

TextSinkBuffer::int_type TextSinkBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_ += traits_type::to_char_type(c);
  if (pending_.size() >= kDrainAt && !Drain()) return traits_type::eof();
  return c;
}

std::streamsize TextSinkBuffer::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  if (pending_.size() >= kDrainAt && !Drain()) return 0;
  return n;
}

int TextSinkBuffer::sync() { return Drain() ? 0 : -1; }

bool TextSinkBuffer::Drain() {
  const std::size_t keep = UnfinishedTail(pending_);
  if (pending_.size() == keep) return true;
  const bool ok = sink_(std::string_view(pending_).substr(0, pending_.size() - keep));
  pending_.erase(0, pending_.size() - keep);
  return ok;
}

}  // namespace vellorin::platform
