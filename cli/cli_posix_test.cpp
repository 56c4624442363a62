// vellorin-cli on a real tree with names only POSIX file systems hold.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "cli/cli_test_support.h"

namespace vellorin::cli {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// A small real tree with hostile names: spaces, quotes, "%", a leading dash,
// Cyrillic, a name that is not valid UTF-8, a link back to the root.
class CliTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vellorin-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = fs::path(pattern) / "Музыка 50%1";
    fs::create_directories(root_ / "Rock 'n' \"Roll\"" / "Live");
    fs::create_directories(root_ / "-dash");
    Touch("intro.MP3", 3);
    Touch("Ёлка.mp3", 5);
    Touch("notes.txt", 7);
    Touch("Rock 'n' \"Roll\"/$(echo hi).mp3", 11);
    Touch("Rock 'n' \"Roll\"/Live/gig.mp3", 13);
    Touch("-dash/\xff\xfe.mp3", 17);
    fs::create_directory_symlink("..", root_ / "-dash" / "up");
  }
  void TearDown() override { fs::remove_all(root_.parent_path()); }

  void Touch(const std::string& name, int size) {
    std::ofstream(root_ / name, std::ios::binary) << std::string(size, 'x');
  }

  fs::path root_;
};

TEST_F(CliTreeTest, WholeIndexOfARecursiveRun) {
  const std::string templ = root_.parent_path() / "t.txt";
  std::ofstream(templ, std::ios::binary) << "[%1] %9 %8\n%0\r\n%2.%3.%5 %7";
  CliResult r = Invoke({"-r", "-q", "-m", "*.mp3", "-t", templ, root_}, platform::RealFileSystem());
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  const fs::path index = root_ / "(index) Музыка 50%1.txt";
  EXPECT_EQ(ReadFile(index),
            "[Музыка 50%1] 5 49 байт\r\n"
            "intro.MP3\r\n"
            "Ёлка.mp3\r\n"
            "-dash/\xff\xfe.mp3\r\n"
            "Rock 'n' \"Roll\"/$(echo hi).mp3\r\n"
            "Rock 'n' \"Roll\"/Live/gig.mp3\r\n"
            "22.12.2026 23:05:09\r\n");
  EXPECT_EQ(r.out,
            "Создание индекса завершено, обработано 5 файлов и 4 папок.\n"
            "Данные записаны в файл " +
                index.string() + "\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(CliTreeTest, FoldersOnlyWithDefaultsAndARelativeFolder) {
  const fs::path cwd = fs::current_path();
  fs::current_path(root_ / "-dash");
  CliResult r = Invoke({"--folders", "--recursive", "--", "../"}, platform::RealFileSystem());
  fs::current_path(cwd);
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  const std::string index = ReadFile(root_ / "(index) Музыка 50%1.txt");
  EXPECT_EQ(index.substr(0, index.find("Индекс создан")),
            "Индекс для \"Музыка 50%1\":\r\n"
            "-dash\r\n"
            "Rock 'n' \"Roll\"\r\n"
            "-dash/up\r\n"
            "Rock 'n' \"Roll\"/Live\r\n"
            "Общий размер: н/д, Количество: 4\r\n"
            "_________________________________________________\r\n");
}

}  // namespace
}  // namespace vellorin::cli
