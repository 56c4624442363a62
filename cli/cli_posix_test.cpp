// vellorin-cli on a real tree with names only POSIX file systems hold.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "platform/encoding.h"
#include "platform/fake_file_system.h"
#include "platform/regular_file.h"
#include "platform/test_locale_posix.h"
#include "platform/test_file_kinds_posix.h"
#include "platform/test_tree_posix.h"

namespace vellorin::cli {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF as it is on disk, so the comparisons are byte for byte. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// A small real tree with hostile names: spaces, quotes, "%", a leading dash,
// Cyrillic, a name that is not valid UTF-8, a link back to the root.
class CliTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vellorin-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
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

  // The parent folder must exist already: the stream does not create it, and a failed open goes
  // unreported.
  void Touch(const std::string& name, int size) {
    std::ofstream(root_ / name, std::ios::binary) << std::string(size, 'x');
  }

  fs::path root_;
};

TEST_F(CliTreeTest, WholeIndexOfARecursiveRun) {
  const std::string templ = root_.parent_path() / "t.txt";
  // One line ends in LF, the next in CR LF and the last in nothing; the index must have CR LF
  // after all three.
  std::ofstream(templ, std::ios::binary) << "[%1] %9 %8\n%0\r\n%2.%3.%5 %7";
  CliResult r = Invoke({"-r", "-q", "-m", "*.mp3", "-t", templ, root_}, platform::RealFileSystem());
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  const fs::path index = root_ / "(index) Музыка 50%1.txt";
  // The mask ignores case, so intro.MP3 is listed. A folder's own files come before those of its
  // subfolders, and the bytes that are not UTF-8 pass through unchanged.
  EXPECT_EQ(ReadFile(index),
            "[Музыка 50%1] 5 49 байт\r\n"
            "intro.MP3\r\n"
            "Ёлка.mp3\r\n"
            "-dash/\xff\xfe.mp3\r\n"
            "Rock 'n' \"Roll\"/$(echo hi).mp3\r\n"
            "Rock 'n' \"Roll\"/Live/gig.mp3\r\n"
            "22.12.2026 23:05:09\r\n");
  // The four folders are -dash, -dash/up, the Rock folder and its Live: the link is counted but
  // not entered, and the root is not counted.
  EXPECT_EQ(r.out,
            "Создание индекса завершено, обработано 5 файлов и 4 папок.\n"
            "Данные записаны в файл " +
                index.string() + "\n");
  EXPECT_EQ(r.err, "");
}

// Every line of a JSON-lines index reads back as JSON, names that are not
// UTF-8 included: their stray bytes come back as U+FFFD.
TEST_F(CliTreeTest, JsonLinesReadBackWhateverTheNames) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  const CliResult r =
      Invoke({"--stdout", "-r", "-q", "-m", "*.mp3", "-t", "-", root_}, platform::RealFileSystem(),
             nullptr, "{\"name\": \"%{name|json}\", \"dir\": \"%{dir|json}\"}");
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  const fs::path index = root_.parent_path() / "index.jsonl";
  std::ofstream(index, std::ios::binary) << r.out;
  const std::string read_back = root_.parent_path() / "read-back.txt";
  const std::string command =
      "PYTHONIOENCODING=utf-8 python3 -c 'import json, sys\n"
      "for line in sys.stdin.buffer.read().split(b\"\\r\\n\")[:-1]:\n"
      "    o = json.loads(line); print(o[\"dir\"] + \"|\" + o[\"name\"])' <'" +
      index.string() + "' >'" + read_back + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << r.out;
  EXPECT_EQ(ReadFile(read_back),
            "|intro.MP3\n|Ёлка.mp3\n-dash|\xEF\xBF\xBD\xEF\xBF\xBD.mp3\n"
            "Rock 'n' \"Roll\"|$(echo hi).mp3\nRock 'n' \"Roll\"/Live|gig.mp3\n");
}

// A folder whose name takes the 255 bytes a name may have gets its index
// under the default pattern all the same: the name is cut between two
// letters, before ".txt", and the summary names it.
TEST(CliLongNameTest, TheIndexOfAFolderWithALongNameGetsAShorterName) {
  platform::testing::TempTree tree;
  ASSERT_TRUE(tree.ok());
  std::string name;
  for (int i = 0; i < 127; ++i) name += "Д";
  name += "x";
  const fs::path folder = fs::path(tree.root()) / name;
  fs::create_directory(folder);
  std::ofstream(folder / "a.mp3") << "x";
  const CliResult r = Invoke({"-q", "-t", "-", folder}, platform::RealFileSystem(), nullptr, "%0");
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  std::string used = "(index) ";
  for (int i = 0; i < 121; ++i) used += "Д";
  used += ".txt";
  EXPECT_EQ(ReadFile(folder / used), "a.mp3\r\n");
  EXPECT_EQ(r.out,
            "Создание индекса завершено, обработано 1 файлов и 0 папок.\n"
            "Данные записаны в файл " +
                (folder / used).string() + "\nИмя файла сокращено до допустимой длины.\n");
}

TEST_F(CliTreeTest, FoldersOnlyWithDefaultsAndARelativeFolder) {
  const fs::path cwd = fs::current_path();
  fs::current_path(root_ / "-dash");
  CliResult r = Invoke({"--folders", "--recursive", "--", "../"}, platform::RealFileSystem());
  // Restored before the first ASSERT, which would otherwise leave the whole process in a folder
  // that TearDown deletes.
  fs::current_path(cwd);
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  const std::string index = ReadFile(root_ / "(index) Музыка 50%1.txt");
  // Only the text before the creation line is compared. Here both folders of the first level come
  // before the deeper ones.
  EXPECT_EQ(index.substr(0, index.find("Индекс создан")),
            "Индекс для \"Музыка 50%1\":\r\n"
            "-dash\r\n"
            "Rock 'n' \"Roll\"\r\n"
            "-dash/up\r\n"
            "Rock 'n' \"Roll\"/Live\r\n"
            "Общий размер: н/д, Количество: 4\r\n"
            "_________________________________________________\r\n");
}

// -t with each kind of thing at its path: a file (also through a link, and a
// device) is read; anything else ends in a message naming it, and exit 2. A
// FIFO is left out: it is read as it comes, as "-t <(command)" gives one.
TEST_F(CliTreeTest, TemplateFileOfEachKind) {
  using platform::testing::FileKind;
  for (const platform::testing::FileKindCase& c : platform::testing::AllFileKinds()) {
    if (c.kind == FileKind::kFifo) continue;
    SCOPED_TRACE(c.name);
    const std::string file = root_.parent_path() / ("template " + std::string(c.name));
    ASSERT_TRUE(platform::testing::MakeFileKind(c.kind, file));
    const CliResult r =
        Invoke({"-q", "-o", "index.txt", "-t", file, root_}, platform::RealFileSystem());
    const bool readable = c.kind == FileKind::kRegular || c.kind == FileKind::kLinkToRegular ||
                          c.kind == FileKind::kDevice;
    EXPECT_EQ(r.status, readable ? kExitCompleted : kExitUsage) << r.err;
    if (readable) {
      EXPECT_EQ(ReadFile(root_ / "index.txt"), c.kind == FileKind::kDevice ? "" : "content\r\n");
      continue;
    }
    const std::string named = "vellorin-cli: не удаётся прочитать файл шаблона \"" + file + "\"";
    EXPECT_EQ(r.err.rfind(named, 0), 0u) << r.err;
    if (c.kind == FileKind::kFolder || c.kind == FileKind::kLinkToFolder) {
      EXPECT_EQ(r.err, named + ": это папка\n");
    }
    if (c.kind == FileKind::kMissing) {
      EXPECT_EQ(r.err, named + ": " + platform::ErrorFromCode(ENOENT).description + "\n");
    }
  }
}

// An answer typed in a single-byte locale's codeset reads as typed: the
// locale's letter rules apply to none of its bytes.
TEST(CliAnswerTest, TypedInTheLocalesCodeset) {
  platform::testing::LocaleScope locale;
  if (!locale.Use("ru_RU.CP1251")) GTEST_SKIP() << "no ru_RU.CP1251 locale here";
  const std::string m = "/m";
  for (const auto& [typed, yes] :
       {std::pair{"да", true}, {"Да", true}, {"ДА", true}, {"нет", false}}) {
    SCOPED_TRACE(typed);
    platform::FakeFileSystem fake;
    fake.AddFile(m + "/(index) m.txt", 1, "old");
    // The answer goes in as the locale's bytes, "Да" as C4 E0. Standard input has to count as a
    // terminal, or the question would not be asked.
    const CliResult r =
        Invoke({"--ask", m}, fake, nullptr, platform::ToSystemEncoding(typed) + "\n",
               Terminals{true, false, false});
    EXPECT_EQ(r.status, yes ? kExitCompleted : kExitDeclined) << r.err;
  }
}

TEST(CliTemplateTest, AnUnreadableTemplateFileIsNamed) {
  platform::testing::TempTree tree;
  ASSERT_TRUE(tree.ok());
  platform::testing::RunUnprivileged(tree, [&] {
    tree.Write("locked.txt", "secret");
    ASSERT_EQ(chmod(tree.Path("locked.txt").c_str(), 0), 0);
    const CliResult r =
        Invoke({"-t", tree.Path("locked.txt"), tree.root()}, platform::RealFileSystem());
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.err, "vellorin-cli: не удаётся прочитать файл шаблона \"" +
                         tree.Path("locked.txt") +
                         "\": " + platform::ErrorFromCode(EACCES).description + "\n");
    EXPECT_EQ(tree.Names(), std::vector<std::string>{"locked.txt"});
  });
}

}  // namespace
}  // namespace vellorin::cli
