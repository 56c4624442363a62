#include "cli/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/fake_file_system.h"
#include "settings/memory_store.h"
#include "settings/settings.h"

namespace vellorin::cli {
namespace {

namespace fs = std::filesystem;

class FixedClock : public platform::Clock {
 public:
  platform::LocalTime Now() override { return {2026, 12, 22, 23, 5, 9}; }
};

struct Result {
  int status;
  std::string out, err;
};

Result Invoke(const std::vector<std::string>& args, platform::FileSystem& file_system,
           settings::Store* store = nullptr, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  FixedClock clock;
  CliEnvironment env;
  env.in = &in;
  env.out = &out;
  env.err = &err;
  env.fs = &file_system;
  env.clock = &clock;
  env.store = store;
  env.read_ahead_threads = 2;
  const int status = RunCli(args, env);
  return {status, out.str(), err.str()};
}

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
  Result r = Invoke({"-r", "-q", "-m", "*.mp3", "-t", templ, root_}, platform::RealFileSystem());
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
  EXPECT_EQ(r.out, "Создание индекса завершено, обработано 5 файлов и 4 папок.\n"
                   "Данные записаны в файл " + index.string() + "\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(CliTreeTest, FoldersOnlyWithDefaultsAndARelativeFolder) {
  const fs::path cwd = fs::current_path();
  fs::current_path(root_ / "-dash");
  Result r = Invoke({"--folders", "--recursive", "--", "../"}, platform::RealFileSystem());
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

TEST(CliTest, ExitStatuses) {
  platform::FakeFileSystem fake;
  fake.AddFile("/m/a.mp3", 1);
  fake.AddFile("/m/bad/b.mp3", 1);
  fake.AddFile("/m/file.txt", 1);
  fake.AddFile("/m/(index) m.txt", 1, "old");
  fake.FailListing("/m/bad", platform::ErrorFromCode(EACCES));

  EXPECT_EQ(Invoke({"--bogus", "/m"}, fake).status, kExitUsage);
  EXPECT_EQ(Invoke({"-m"}, fake).status, kExitUsage);
  EXPECT_EQ(Invoke({}, fake).status, kExitUsage);
  EXPECT_EQ(Invoke({"/m", "/m"}, fake).status, kExitUsage);
  Result missing = Invoke({"/nowhere"}, fake);
  EXPECT_EQ(missing.status, kExitUsage);
  EXPECT_EQ(missing.err, "Недопустимая папка!\n");
  EXPECT_EQ(Invoke({"/m/file.txt"}, fake).status, kExitUsage);

  // Not a terminal and no -y: the overwrite question is answered No.
  EXPECT_EQ(Invoke({"--ask", "/m"}, fake).status, kExitDeclined);
  EXPECT_EQ(fake.Content("/m/(index) m.txt"), "old");

  Result folder_error = Invoke({"-r", "--ask", "-y", "/m"}, fake);
  EXPECT_EQ(folder_error.status, kExitFolderErrors);
  EXPECT_EQ(folder_error.err.rfind("Unexpected Error: Error: ", 0), 0u) << folder_error.err;
  EXPECT_EQ(Invoke({"/m"}, fake).status, kExitCompleted);

  fake.FailOpenForOutput("/m/(index) m.txt", platform::ErrorFromCode(EACCES));
  Result file_error = Invoke({"/m"}, fake);
  EXPECT_EQ(file_error.status, kExitFileError);
  EXPECT_EQ(file_error.err.rfind("Ошибка работы с файлом индекса: ", 0), 0u);
  EXPECT_EQ(file_error.out, "");
}

TEST(CliTest, StoredOptionsAreTheDefaultsAndAreNeverWritten) {
  platform::FakeFileSystem fake;
  fake.AddFile("/m/a.mp3", 1);
  fake.AddFile("/m/stored.txt", 1, "old");
  settings::MemoryStore store;
  store.values[settings::SectionKey("File")] = "stored.txt";
  store.values[settings::SectionKey("Template")] = "T:%0";
  store.values[settings::SectionKey("AskOverwrite")] = "1";

  EXPECT_EQ(Invoke({"/m"}, fake, &store).status, kExitDeclined) << "stored ask flag";
  EXPECT_EQ(Invoke({"--no-ask", "/m"}, fake, &store).status, kExitCompleted);
  EXPECT_EQ(fake.Content("/m/stored.txt"), "T:a.mp3\r\nT:stored.txt\r\n");
  // other.txt does not exist, so the stored ask flag asks nothing; "-t -"
  // reads the template from standard input.
  EXPECT_EQ(Invoke({"-o", "other.txt", "-t", "-", "/m"}, fake, &store, "X\nY").status, kExitCompleted);
  EXPECT_EQ(fake.Content("/m/other.txt"), "X\r\nY\r\n");
  EXPECT_EQ(store.writes, 0);
}

}  // namespace
}  // namespace vellorin::cli
