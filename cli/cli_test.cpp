#include "cli/cli.h"
#include "cli/cli_test_support.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/app_info.h"
#include "platform/fake_file_system.h"
#include "settings/memory_store.h"
#include "settings/settings.h"

namespace vellorin::cli {
namespace {

// The fake tree's folder as the CLI makes it absolute on this platform.
const std::string kM = platform::MakeAbsolute("/m");

TEST(CliTest, ExitStatuses) {
  platform::FakeFileSystem fake;
  fake.AddFile(kM + "/a.mp3", 1);
  fake.AddFile(kM + "/bad/b.mp3", 1);
  fake.AddFile(kM + "/file.txt", 1);
  fake.AddFile(kM + "/(index) m.txt", 1, "old");
  fake.FailListing(kM + "/bad", platform::ErrorFromCode(EACCES));

  EXPECT_EQ(Invoke({"--bogus", kM}, fake).status, kExitUsage);
  EXPECT_EQ(Invoke({"-m"}, fake).status, kExitUsage);
  EXPECT_EQ(Invoke({}, fake).status, kExitUsage);
  EXPECT_EQ(Invoke({"/m", kM}, fake).status, kExitUsage);
  CliResult missing = Invoke({kM + "/nowhere"}, fake);
  EXPECT_EQ(missing.status, kExitUsage);
  EXPECT_EQ(missing.err, "Недопустимая папка!\n");
  EXPECT_EQ(Invoke({kM + "/file.txt"}, fake).status, kExitUsage);

  // Not a terminal and no -y: the overwrite question is answered No.
  EXPECT_EQ(Invoke({"--ask", kM}, fake).status, kExitDeclined);
  EXPECT_EQ(fake.Content(kM + "/(index) m.txt"), "old");

  CliResult folder_error = Invoke({"-r", "--ask", "-y", kM}, fake);
  EXPECT_EQ(folder_error.status, kExitFolderErrors);
  EXPECT_EQ(folder_error.err.rfind("Unexpected Error: Error: ", 0), 0u) << folder_error.err;
  EXPECT_EQ(Invoke({kM}, fake).status, kExitCompleted);

  fake.FailOpenForOutput(kM + "/(index) m.txt", platform::ErrorFromCode(EACCES));
  CliResult file_error = Invoke({kM}, fake);
  EXPECT_EQ(file_error.status, kExitFileError);
  EXPECT_EQ(file_error.err.rfind("Ошибка работы с файлом индекса: ", 0), 0u);
  EXPECT_EQ(file_error.out, "");
}

TEST(CliTest, EachFolderFailureLineNamesItsFolder) {
  platform::FakeFileSystem fake;
  fake.AddFile(kM + "/a.mp3", 1);
  fake.AddFile(kM + "/bad/b.mp3", 1);
  fake.AddFile(kM + "/ok/deep/worse/c.mp3", 1);
  fake.FailListing(kM + "/bad", platform::ErrorFromCode(EACCES));
  fake.FailListing(kM + "/ok/deep/worse", platform::ErrorFromCode(ENOENT));
  const CliResult result = Invoke({"-r", "-q", kM}, fake);
  EXPECT_EQ(result.status, kExitFolderErrors);
  const char sep = platform::PathSeparator();
  EXPECT_EQ(result.err, "Unexpected Error: Error: " + std::to_string(EACCES) + " - " +
                            platform::ErrorFromCode(EACCES).description + ": " + kM + sep + "bad" +
                            sep + "\n" + "Unexpected Error: Error: " + std::to_string(ENOENT) +
                            " - " + platform::ErrorFromCode(ENOENT).description + ": " + kM + sep +
                            "ok" + sep + "deep" + sep + "worse" + sep + "\n");
}

TEST(CliTest, StoredOptionsAreTheDefaultsAndAreNeverWritten) {
  platform::FakeFileSystem fake;
  fake.AddFile(kM + "/a.mp3", 1);
  fake.AddFile(kM + "/stored.txt", 1, "old");
  settings::MemoryStore store;
  store.values = {{settings::SectionKey("File"), "stored.txt"},
                  {settings::SectionKey("Template"), "T:%0"},
                  {settings::SectionKey("AskOverwrite"), "1"}};

  EXPECT_EQ(Invoke({kM}, fake, &store).status, kExitDeclined) << "stored ask flag";
  EXPECT_EQ(Invoke({"--no-ask", kM}, fake, &store).status, kExitCompleted);
  EXPECT_EQ(fake.Content(kM + "/stored.txt"), "T:a.mp3\r\nT:stored.txt\r\n");
  // other.txt does not exist, so the stored ask flag asks nothing; "-t -"
  // reads the template from standard input.
  EXPECT_EQ(Invoke({"-o", "other.txt", "-t", "-", kM}, fake, &store, "X\nY").status,
            kExitCompleted);
  EXPECT_EQ(fake.Content(kM + "/other.txt"), "X\r\nY\r\n");
  EXPECT_EQ(store.writes, 0);
}

}  // namespace
}  // namespace vellorin::cli
