// A Windows console shows UTF-16 text whatever its code page, which for
// Russian is the OEM one (866) and not the ANSI one: only the W functions
// show every character right. Redirected output is read by other programs as
// the ANSI code page, like the index file.
#include "platform/standard_streams_win.h"

#include <windows.h>

#include <algorithm>
#include <iostream>

#include "platform/encoding.h"
#include "platform/encoding_streambuf.h"
#include "platform/terminal.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

bool WriteConsoleText(HANDLE handle, std::string_view utf8) {
  const std::wstring wide = Widen(utf8);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return true;
}

// The sequence the progress line clears itself with: erase to the end of the
// line.
constexpr std::string_view kEraseLine = "\x1b[K";

// What a console that takes no terminal sequences does for kEraseLine:
// blanks from the cursor to the end of its line, the cursor left in place.
bool EraseToEndOfLine(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return false;
  const SHORT rest = static_cast<SHORT>(info.dwSize.X - info.dwCursorPosition.X);
  DWORD written = 0;
  return rest <= 0 || FillConsoleOutputCharacterW(handle, L' ', static_cast<DWORD>(rest),
                                                  info.dwCursorPosition, &written) != 0;
}

bool WriteFileBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Unbuffered: every piece goes to the handle at once, to a console as UTF-16
// (the pieces are whole UTF-8 characters), to a file as its bytes. A console
// that takes no terminal sequences gets kEraseLine done by its functions.
class HandleSink : public std::streambuf {
 public:
  HandleSink(HANDLE handle, OutputKind kind) : handle_(handle), kind_(kind) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return Write(std::string_view(&byte, 1)) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    return Write(std::string_view(text, static_cast<std::size_t>(n))) ? n : 0;
  }

 private:
  bool Write(std::string_view text) {
    switch (kind_) {
      case OutputKind::kFile:
        return WriteFileBytes(handle_, text);
      case OutputKind::kConsole:
        return WriteConsoleText(handle_, text);
      case OutputKind::kConsoleWithoutSequences:
        break;
    }
    return WriteErasingLines(text);
  }

  bool WriteErasingLines(std::string_view text) {
    pending_.append(text);
    std::string_view rest = pending_;
    for (std::size_t at; (at = rest.find(kEraseLine)) != std::string_view::npos;) {
      if (!WriteConsoleText(handle_, rest.substr(0, at)) || !EraseToEndOfLine(handle_))
        return false;
      rest.remove_prefix(at + kEraseLine.size());
    }
    // A sequence cut by the end of this piece waits for the next one.
    const std::size_t cut = PrefixAtEnd(rest);
    const bool ok = WriteConsoleText(handle_, rest.substr(0, rest.size() - cut));
    pending_ = std::string(rest.substr(rest.size() - cut));
    return ok;
  }

  // How many bytes at the end of text begin kEraseLine.
  static std::size_t PrefixAtEnd(std::string_view text) {
    for (std::size_t n = std::min(text.size(), kEraseLine.size() - 1); n > 0; --n) {
      if (kEraseLine.starts_with(text.substr(text.size() - n))) return n;
    }
    return 0;
  }

  HANDLE handle_;
  OutputKind kind_;
  std::string pending_;
};

std::string Unchanged(std::string_view utf8) { return std::string(utf8); }

// The sink is a base, so that it is made before the buffer that writes to it.
struct SinkHolder {
  HandleSink sink;
};

class HandleOutput final : private SinkHolder, public EncodingStreambuf {
 public:
  HandleOutput(HANDLE handle, OutputKind kind)
      : SinkHolder{HandleSink(handle, kind)},
        EncodingStreambuf(&sink, kind == OutputKind::kFile ? &ToSystemEncoding : &Unchanged) {}
};

class ConsoleInputBuffer : public std::streambuf {
 public:
  explicit ConsoleInputBuffer(HANDLE handle) : handle_(handle) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    wchar_t wide[512];
    DWORD read = 0;
    if (!ReadConsoleW(handle_, wide, static_cast<DWORD>(std::size(wide)), &read, nullptr) ||
        read == 0)
      return traits_type::eof();
    // A surrogate pair cut by the buffer's end waits for its second half.
    std::wstring text = carry_ + std::wstring(wide, read);
    carry_.clear();
    if (text.back() >= 0xD800 && text.back() <= 0xDBFF) {
      carry_ = text.back();
      text.pop_back();
    }
    bytes_ = Narrow(text);
    // The console ends a line with CR LF; the program reads LF.
    std::erase(bytes_, '\r');
    if (bytes_.empty()) return underflow();
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  HANDLE handle_;
  std::wstring carry_;
  std::string bytes_;
};

}  // namespace

std::unique_ptr<std::streambuf> MakeOutputBuffer(void* handle) {
  if (!IsConsole(handle)) return MakeOutputBuffer(handle, OutputKind::kFile);
  DWORD mode = 0;
  GetConsoleMode(handle, &mode);
  if (SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
    return MakeOutputBuffer(handle, OutputKind::kConsole);
  // Older consoles (Windows 7 and 8.1) refuse the flag: CR still goes to
  // the line's start, the erasing is done by the console functions.
  SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT);
  return MakeOutputBuffer(handle, OutputKind::kConsoleWithoutSequences);
}

std::unique_ptr<std::streambuf> MakeOutputBuffer(void* handle, OutputKind kind) {
  return std::make_unique<HandleOutput>(static_cast<HANDLE>(handle), kind);
}

std::unique_ptr<std::streambuf> MakeConsoleInputBuffer(void* handle) {
  if (!IsConsole(handle)) return nullptr;
  return std::make_unique<ConsoleInputBuffer>(handle);
}

std::ostream& StandardOutputBytes() {
  static HandleSink sink(GetStdHandle(STD_OUTPUT_HANDLE), OutputKind::kFile);
  static std::ostream stream(&sink);
  return stream;
}

void AttachStandardStreams() {
  // Never freed: the streams are flushed once more after static objects die.
  std::cout.rdbuf(MakeOutputBuffer(GetStdHandle(STD_OUTPUT_HANDLE)).release());
  std::cerr.rdbuf(MakeOutputBuffer(GetStdHandle(STD_ERROR_HANDLE)).release());
  if (auto in = MakeConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE)))
    std::cin.rdbuf(in.release());
}

}  // namespace vellorin::platform
