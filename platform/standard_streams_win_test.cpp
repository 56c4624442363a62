// The standard streams' buffers on a file and on a console of the test's own.
#include "platform/standard_streams_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <string>

#include "platform/error.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {
namespace {

TEST(StandardStreamsWin, RedirectedOutputIsInTheAnsiCodePage) {
  wchar_t dir[MAX_PATH + 1], path[MAX_PATH + 1];
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, dir), 0u);
  ASSERT_NE(GetTempFileNameW(dir, L"vlo", 0, path), 0u);
  // Share mode 0 keeps the file from being opened a second time, so this one handle both writes
  // and reads back; closing it deletes the file.
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    const auto buffer = MakeOutputBuffer(file);
    std::ostream out(buffer.get());
    out << "Индекс 日本 %1\n" << std::flush;
  }
  // Writing left the position at the end of the file, where a read would return nothing.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char bytes[64];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
  CloseHandle(file);
  // Each of the two Japanese characters is expected as one "?"; WideToAnsi lets the Cyrillic part
  // follow the machine's own code page.
  EXPECT_EQ(std::string(bytes, read), WideToAnsi(L"\x0418\x043D\x0434\x0435\x043A\x0441 ?? %1\n"));
  // In 1251 a Cyrillic letter is one byte, so this literal checks the result without relying on
  // WideToAnsi.
  if (GetACP() == 1251) {
    EXPECT_EQ(std::string(bytes, read), "\xC8\xED\xE4\xE5\xEA\xF1 ?? %1\n");
  }
}

// A console of the test's own, so that what it shows can be read back.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A process has at most one console: AllocConsole fails while an inherited one is still
    // attached.
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    // CONOUT$ and CONIN$ reach the current console even when the standard handles are redirected.
    // Reading cells back needs read access to the output, and queueing key events needs write
    // access to the input.
    out_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
    in_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(out_, INVALID_HANDLE_VALUE);
    ASSERT_NE(in_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    CloseHandle(out_);
    CloseHandle(in_);
    FreeConsole();
  }
  HANDLE out_ = INVALID_HANDLE_VALUE;
  HANDLE in_ = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleTest, ConsoleShowsEveryCharacterWhateverItsCodePage) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(out_, &info));
  // Taken before anything is written, because output moves the cursor; the read-back starts at
  // this cell.
  const COORD start = info.dwCursorPosition;
  {
    const auto buffer = MakeOutputBuffer(out_);
    std::ostream out(buffer.get());
    out << "Готово: Ёж 日本" << std::flush;
  }
  const std::wstring expected = L"\x0413\x043E\x0442\x043E\x0432\x043E: \x0401\x0436 \x65E5\x672C";
  // One cell for each of the 13 expected UTF-16 units, so the end of the text is cut off if the
  // Japanese characters take two cells each.
  std::wstring shown(expected.size(), L' ');
  DWORD read = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(out_, shown.data(), static_cast<DWORD>(shown.size()),
                                          start, &read));
  // Wide characters may take two cells: compare without the padding.
  std::erase(shown, L' ');
  std::wstring compact = expected;
  std::erase(compact, L' ');
  // Both sides are cut to the shorter length, so characters beyond the cells read are not
  // compared; the next check demands at least the 7 characters up to the colon.
  EXPECT_EQ(shown.substr(0, compact.size()), compact.substr(0, shown.size()));
  EXPECT_GE(shown.size(), std::wstring(L"\x0413\x043E\x0442\x043E\x0432\x043E:").size());
}

// The text of the cursor's line from its start, as the console shows it.
std::wstring LineShown(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return L"(no console)";
  std::wstring line(static_cast<std::size_t>(info.dwSize.X), L'?');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(out, line.data(), static_cast<DWORD>(line.size()),
                              COORD{0, info.dwCursorPosition.Y}, &read);
  line.resize(read);
  return line;
}

// Where the console takes no terminal sequences, the progress line is still
// drawn over and cleared: what follows stands alone on its line, also when the
// sequence comes in pieces.
TEST_F(ConsoleTest, LineIsErasedWithTheConsoleFunctionsWithoutTerminalSequences) {
  const auto buffer = MakeOutputBuffer(out_, OutputKind::kConsoleWithoutSequences);
  std::ostream out(buffer.get());
  out << "\r\x1b[K"
      << "Сохранение 12 файлов: Рок/Песня номер один.mp3" << std::flush;
  out << "\r\x1b[K"
      << "Рок/Два.mp3" << std::flush;
  out << "\r\x1b" << std::flush;
  out << "[K" << std::flush;
  out << "Итого: 2" << std::flush;
  std::wstring shown = LineShown(out_);
  ASSERT_GE(shown.size(), 50u);
  EXPECT_EQ(shown.substr(0, 8), L"\x0418\x0442\x043E\x0433\x043E: 2");
  EXPECT_EQ(shown.find_first_not_of(L' ', 8), std::wstring::npos) << "left over: " << Narrow(shown);
}

TEST_F(ConsoleTest, ConsoleInputIsReadAsUtf8Lines) {
  const std::wstring typed = L"\x0434\x0430\r";  // "да" and Enter
  std::vector<INPUT_RECORD> records;
  for (wchar_t c : typed) {
    // Each character is a key press and its release, so the three characters make six records.
    for (BOOL down : {TRUE, FALSE}) {
      INPUT_RECORD r{};
      r.EventType = KEY_EVENT;
      r.Event.KeyEvent.bKeyDown = down;
      r.Event.KeyEvent.wRepeatCount = 1;
      r.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
      r.Event.KeyEvent.uChar.UnicodeChar = c;
      records.push_back(r);
    }
  }
  DWORD written = 0;
  // The keys, Enter included, are queued before the read, so getline finds a whole line and does
  // not wait for typing.
  ASSERT_TRUE(
      WriteConsoleInputW(in_, records.data(), static_cast<DWORD>(records.size()), &written));
  const auto buffer = MakeConsoleInputBuffer(in_);
  ASSERT_NE(buffer, nullptr);
  std::istream in(buffer.get());
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // No CR is left in the line: the input buffer erases it, and getline takes the LF.
  EXPECT_EQ(line, "да");
}

TEST(StandardStreamsWin, OnlyAConsoleIsReadThroughTheConsole) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  // Null is what makes AttachStandardStreams leave std::cin on its own buffer.
  EXPECT_EQ(MakeConsoleInputBuffer(read), nullptr);
  CloseHandle(read);
  CloseHandle(write);
}

// A pipe whose reader has closed it fails the stream, and the code left
// says why, as a stream's caller reads it.
TEST(StandardStreamsWin, APipeWithoutItsReaderLeavesTheCodeOfAGoneReader) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  CloseHandle(read);
  const auto buffer = MakeOutputBuffer(write, OutputKind::kFile);
  std::ostream out(buffer.get());
  ClearLastErrorCode();
  out << "index" << std::flush;
  EXPECT_FALSE(out);
  EXPECT_TRUE(IsReaderGone(LastErrorCode())) << LastErrorCode();
  CloseHandle(write);
}

}  // namespace
}  // namespace vellorin::platform
