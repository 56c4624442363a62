/*
 * Checks the Windows answers of app_info.h: the split of raw command lines, the parts of the
 * running program's path, and path normalisation. The first test passes literal lines to
 * TextAfterProgramName, while the others depend on the real process and its current folder.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/app_info.h"
#include "platform/app_info_win.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {
namespace {

TEST(WinCommandLine, TextAfterTheProgramNameIsUnaltered) {
  // Quotes, doubled quotes and trailing blanks after the name must survive. In the fourth case the
  // name ends at its closing quote, so the argument may follow without a blank.
  const struct {
    std::wstring line;
    std::string after;
  } cases[] = {
      {L"\"C:\\Program Files\\Vellorin.exe\" \"D:\\Music\"", "\"D:\\Music\""},
      {L"C:\\Vellorin.exe D:\\My Music  ", "D:\\My Music  "},
      {L"Vellorin.exe \t \"D:\\a\"\"b\"", "\"D:\\a\"\"b\""},
      {L"\"C:\\V.exe\"\"D:\\x\"", "\"D:\\x\""},
      {L"\"C:\\V.exe\"", ""},
      {L"Vellorin.exe", ""},
      {L"Vellorin.exe \x041C\x0443\x0437\x044B\x043A\x0430", "Музыка"},
      {L"\"unclosed name", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextAfterProgramName(c.line), c.after);
}

TEST(WinAppInfo, RunningFileIsDescribedByItsFolderAndName) {
  const std::string path = ExecutablePath();
  ASSERT_GT(path.size(), 4u);
  EXPECT_EQ(AppFolder() + ExecutableBaseName() + ".exe", path);
  EXPECT_EQ(AppFolder().back(), '\\');
  EXPECT_EQ(ExecutableBaseName(), "platform_tests");
}

TEST(WinAppInfo, MakeAbsoluteNormalisesLikeTheSystem) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"C:\\a\\.\\b\\..\\c\\", "C:\\a\\c"},
      {"C:/x//y", "C:\\x\\y"},
      {"C:\\", "C:\\"},
      {"C:\\..", "C:\\"},
      {"\\\\server\\share\\dir\\", "\\\\server\\share\\dir"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeAbsolute(c.in), c.out) << c.in;
  wchar_t cwd[MAX_PATH];
  const DWORD len = GetCurrentDirectoryW(MAX_PATH, cwd);
  ASSERT_GT(len, 0u);
  // The current folder goes through MakeAbsolute too, so both sides have the same form.
  const std::string expected = MakeAbsolute(Narrow(std::wstring_view(cwd, len)));
  // A drive root such as "C:\" keeps its backslash, so a separator is added only where one is
  // missing.
  EXPECT_EQ(MakeAbsolute("sub\\..\\x"), expected + (expected.back() == '\\' ? "" : "\\") + "x");
}

}  // namespace
}  // namespace vellorin::platform
