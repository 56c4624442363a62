// A Windows console shows UTF-16 text whatever its code page, which for
// Russian is the OEM one (866) and not the ANSI one: only the W functions
// show every character right. Redirected output is read by other programs as
// the ANSI code page, like the index file.
#include "platform/standard_streams_win.h"

#include <windows.h>

#include <iostream>

#include "platform/standard_streams.h"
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

bool WriteFileText(HANDLE handle, std::string_view utf8) {
  const std::string ansi = WideToAnsi(Widen(utf8));
  std::size_t done = 0;
  while (done < ansi.size()) {
    DWORD written = 0;
    if (!WriteFile(handle, ansi.data() + done, static_cast<DWORD>(ansi.size() - done), &written,
                   nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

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
  if (IsConsole(handle)) {
    DWORD mode = 0;
    GetConsoleMode(handle, &mode);
    // Older consoles refuse the flag; the redraw then shows its sequences.
    SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return std::make_unique<TextSinkBuffer>(
        [handle](std::string_view utf8) { return WriteConsoleText(handle, utf8); });
  }
  return std::make_unique<TextSinkBuffer>(
      [handle](std::string_view utf8) { return WriteFileText(handle, utf8); });
}

std::unique_ptr<std::streambuf> MakeConsoleInputBuffer(void* handle) {
  if (!IsConsole(handle)) return nullptr;
  return std::make_unique<ConsoleInputBuffer>(handle);
}

void AttachStandardStreams() {
  // Never freed: the streams are flushed once more after static objects die.
  std::cout.rdbuf(MakeOutputBuffer(GetStdHandle(STD_OUTPUT_HANDLE)).release());
  std::cerr.rdbuf(MakeOutputBuffer(GetStdHandle(STD_ERROR_HANDLE)).release());
  if (auto in = MakeConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE)))
    std::cin.rdbuf(in.release());
}

}  // namespace vellorin::platform
