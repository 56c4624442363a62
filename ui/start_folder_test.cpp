#include "ui/start_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/app_info.h"
#include "platform/file_system.h"

namespace vellorin::ui {
namespace {

TEST(LocalPathOfFileUri, DecodesLocalFileUrisOnly) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"file:///home/u/new%0Aline", "/home/u/new\nline"},
      {"file:///home/u/%D0%9F%D0%B5%D1%81%D0%BD%D0%B8", "/home/u/Песни"},
      {"file://localhost/tmp/a%20b", "/tmp/a b"},
      {"FILE:///tmp/x", "/tmp/x"},
      {"file:/tmp/x", "/tmp/x"},
      {"file:///tmp/ends%22", "/tmp/ends\""},
      {"file:///tmp/%ff", "/tmp/\xff"},
      {"file://server/share", std::nullopt},
      {"file:///tmp/%0", std::nullopt},
      {"file:///tmp/%zz", std::nullopt},
      {"file:///tmp/%00", std::nullopt},
      {"file:///tmp/a?b", std::nullopt},
      {"file:///tmp/a#b", std::nullopt},
      {"file://", std::nullopt},
      {"sftp://host/tmp", std::nullopt},
      {"/tmp/x", std::nullopt},
  };
  // The paths in the system's separators.
  const auto native = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', platform::PathSeparator());
    return path;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalPathOfFileUri(c.uri), c.path ? std::optional(native(*c.path)) : std::nullopt)
        << c.uri;
  }
  // A drive's folder: "/C:/a" is C:\a on Windows, a path like any other here.
  EXPECT_EQ(LocalPathOfFileUri("file:///C:/a%20b"),
            platform::PathSeparator() == '\\' ? "C:\\a b" : "/C:/a b");
}

TEST(FolderOfCommandLine, AsGivenWhenAFolderElseQuotesOffAndUrisDecoded) {
  // A relative folder named like a URI, in the working directory.
  const std::string relative = platform::MakeAbsolute("file:x");
  // Absolute in the system's form ("/m" is Z:\m under Wine).
  const auto abs = [](const char* path) { return platform::MakeAbsolute(path); };
  const std::set<std::string> folders = {abs("/m"), abs("/m/ends\""), abs("/m/\"both\""),
                                         abs("/m/new\nline"), relative};
  const auto is_directory = [&](const std::string& p) { return folders.count(p) != 0; };
  struct Case {
    const char* command_line;
    std::string folder;
    bool can_be_valid;
  };
  const Case cases[] = {
      {"\"/m\"", abs("/m"), true},
      {"/m/ends\"", abs("/m/ends\""), true},        // the closing quote is the name's
      {"\"/m/ends\"\"", abs("/m/ends\""), true},    // quoted: the outer ones come off
      {"/m/\"both\"", abs("/m/\"both\""), true},    // a folder named with quotes
      {"\"/m/missing\"", abs("/m/missing"), true},  // refused later, by the directory check
      {"\"", "", true},                             // empty once the quote is off
      {"/m//.", abs("/m"), true},
      {"file:///m/new%0Aline", abs("/m/new\nline"), true},
      {"\"file:///m\"", abs("/m"), true},
      {"file:///m/gone", abs("/m/gone"), true},
      {"file://host/m", "file://host/m", false},
      {"sftp://host/m", "sftp://host/m", false},
      {"file:x", relative, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    const StartFolder got = FolderOfCommandLine(c.command_line, is_directory);
    EXPECT_EQ(got.folder, c.folder);
    EXPECT_EQ(got.can_be_valid, c.can_be_valid);
  }
}

}  // namespace
}  // namespace vellorin::ui
