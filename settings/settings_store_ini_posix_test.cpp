#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/test_file_kinds_posix.h"
#include "platform/test_tree_posix.h"
#include "settings/ini_store.h"
#include "settings/settings.h"

namespace vellorin::settings {
namespace {

namespace fs = std::filesystem;

class IniStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vellorin-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // Also the folder a test shut to its owner.
  void TearDown() override { platform::testing::RemoveTree(dir_.string()); }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_;
};

TEST_F(IniStoreTest, TextsRoundTripExactlyThroughTheFile) {
  const std::string texts[] = {
      "",
      "plain",
      "Индекс для \"%1\":\r\n%0\r\nОбщий размер: %8\r\n",
      "50% \\ back\\slash %%1 \"quoted\"",
      "a, b, c",
      "@Variant(\\0\\0\\0\\x7f)",
      "@at start",
      "  leading and trailing blanks  ",
      "semi;colon #hash =equals [section]",
      "tab\there\nlf only\rcr only",
      "Ёж 🦔 日本",
  };
  const fs::path file = dir_ / "sub" / "Vellorin.ini";
  {
    // The first half one by one, the rest in one flush.
    auto store = OpenIniStore(file.string());
    std::vector<std::pair<std::string, std::string>> rest;
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      const std::string key = "1.0/Key" + std::to_string(i);
      if (i < std::size(texts) / 2) {
        ASSERT_TRUE(store->Write(key, texts[i])) << i;
      } else {
        rest.emplace_back(key, texts[i]);
      }
    }
    ASSERT_TRUE(store->WriteAll(rest));
  }
  auto reopened = OpenIniStore(file.string());
  for (std::size_t i = 0; i < std::size(texts); ++i)
    EXPECT_EQ(reopened->Read("1.0/Key" + std::to_string(i)), std::optional<std::string>(texts[i]))
        << i;
  EXPECT_EQ(reopened->Read("1.0/Missing"), std::nullopt);
  EXPECT_EQ(reopened->Read("2.0/Key1"), std::nullopt);
}

TEST_F(IniStoreTest, SectionWithAFullStopIsAnIniGroup) {
  const fs::path file = dir_ / "Vellorin.ini";
  auto store = OpenIniStore(file.string());
  ASSERT_TRUE(SaveAppSetting(*store, "Mask0", "*.mp3"));
  ASSERT_TRUE(SaveAppSetting(*store, "AskOverwrite", "1"));
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("[1.0]"), std::string::npos) << text;
  EXPECT_NE(text.find("Mask0=*.mp3"), std::string::npos) << text;
  EXPECT_EQ(GetAppSetting(*OpenIniStore(file.string()), "Mask0", ""), "*.mp3");
}

TEST_F(IniStoreTest, RefusedWritesAreReported) {
  // A file where the store's folder should be: refused even for root.
  std::ofstream(dir_ / "blocker") << "x";
  auto blocked = OpenIniStore((dir_ / "blocker" / "Vellorin.ini").string());
  EXPECT_FALSE(blocked->Write("1.0/File", "x"));
  EXPECT_FALSE(blocked->WriteAll({{"1.0/File", "x"}, {"1.0/Mask0", "y"}}));
  EXPECT_FALSE(blocked->Sync());

  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  fs::create_directory(dir_ / "ro");
  std::ofstream(dir_ / "ro" / "damaged.ini") << "[1.0\nFile=old\n";
  fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  auto read_only = OpenIniStore((dir_ / "ro" / "Vellorin.ini").string());
  EXPECT_FALSE(read_only->Write("1.0/File", "x"));
  // A damaged file does not hide the refusal.
  auto damaged = OpenIniStore((dir_ / "ro" / "damaged.ini").string());
  EXPECT_FALSE(damaged->Write("1.0/File", "x"));
  EXPECT_FALSE(damaged->WriteAll({{"1.0/File", "x"}, {"1.0/Mask0", "y"}}));
}

TEST_F(IniStoreTest, RemovedKeysAreGoneFromTheFileAndTheOthersStay) {
  const fs::path file = dir_ / "Vellorin.ini";
  auto store = OpenIniStore(file.string());
  ASSERT_TRUE(store->WriteAll({{"Menu/Caption", "Индекс"}, {"Menu/Other", "kept"}}));
  EXPECT_TRUE(store->Remove("Menu/Caption"));
  EXPECT_EQ(store->Read("Menu/Caption"), std::nullopt);
  EXPECT_TRUE(store->Remove("Menu/Caption")) << "nothing left to remove";
  auto reopened = OpenIniStore(file.string());
  EXPECT_EQ(reopened->Read("Menu/Caption"), std::nullopt);
  EXPECT_EQ(reopened->Read("Menu/Other"), std::optional<std::string>("kept"));

  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(reopened->Remove("Menu/Other")) << "a folder that takes no file refuses it";
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(OpenIniStore(file.string())->Read("Menu/Other"), std::optional<std::string>("kept"));
}

TEST_F(IniStoreTest, DamagedFileReadsAsNotStoredAndIsReplacedOnWrite) {
  const fs::path file = dir_ / "Vellorin.ini";
  std::ofstream(file, std::ios::binary)
      << "\x01\xff\xfe[1.0\nMask0\n=\n[[[\nFile=@Variant(\\xff\\xff\\xff\\xff\\x0)\n"
      << std::string(1000, '\0') << "\n[1.0]\nTemplate=ok\n[2.0\n";
  auto store = OpenIniStore(file.string());
  EXPECT_EQ(store->Read("1.0/File"), std::nullopt);
  EXPECT_EQ(store->Read("1.0/Template"), std::optional<std::string>("ok"));
  EXPECT_TRUE(store->WriteAll({{"1.0/Mask0", "*.avi"}, {"1.0/Mask1", "*.mp3"}}));
  EXPECT_TRUE(store->Sync());
  auto reopened = OpenIniStore(file.string());
  EXPECT_EQ(reopened->Read("1.0/Mask0"), std::optional<std::string>("*.avi"));
  EXPECT_EQ(reopened->Read("1.0/Mask1"), std::optional<std::string>("*.mp3"));
}

// A value with a comma but no quotes, as a hand writes it, would be a list
// in the file's form; it reads as the text it holds.
TEST_F(IniStoreTest, HandWrittenValuesWithCommasAreTexts) {
  const fs::path file = dir_ / "Vellorin.ini";
  std::ofstream(file, std::ios::binary) << "[1.0]\r\nFile=a, b\r\nTemplate = x,y,  z \r\n"
                                           "Mask0=\"q, r\"\r\nMask1=*.mp3\r\n"
                                           "[2.0]\r\nFile=other, one\r\n";
  auto store = OpenIniStore(file.string());
  EXPECT_EQ(store->Read("1.0/File"), std::optional<std::string>("a, b"));
  EXPECT_EQ(store->Read("1.0/Template"), std::optional<std::string>("x,y,  z"));
  EXPECT_EQ(store->Read("1.0/Mask0"), std::optional<std::string>("q, r"));
  EXPECT_EQ(store->Read("1.0/Mask1"), std::optional<std::string>("*.mp3"));
  EXPECT_EQ(store->Read("2.0/File"), std::optional<std::string>("other, one"));
  // Rewritten by the program, the text survives as it was.
  ASSERT_TRUE(store->Write("1.0/Mask1", "*.avi"));
  EXPECT_EQ(OpenIniStore(file.string())->Read("1.0/File"), std::optional<std::string>("a, b"));
}

// Whatever stands at the file's name, nothing waits: only a regular file (or
// a link to one) is read, a missing one is made, anything else is refused.
TEST_F(IniStoreTest, EachKindAtTheFilesName) {
  using platform::testing::FileKind;
  for (const platform::testing::FileKindCase& c : platform::testing::AllFileKinds()) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name / "Vellorin.ini";
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(platform::testing::MakeFileKind(c.kind, file.string()));
    if (c.kind == FileKind::kRegular || c.kind == FileKind::kLinkToRegular) {
      std::ofstream(fs::canonical(file), std::ios::binary) << "[1.0]\nFile=stored\n";
    }
    auto store = OpenIniStore(file.string());
    const bool file_there = c.kind == FileKind::kRegular || c.kind == FileKind::kLinkToRegular;
    const bool usable =
        file_there || c.kind == FileKind::kMissing || c.kind == FileKind::kDanglingLink;
    EXPECT_EQ(store->Read("1.0/File"),
              file_there ? std::optional<std::string>("stored") : std::nullopt);
    EXPECT_EQ(store->Write("1.0/Mask0", "*.mp3"), usable);
    EXPECT_EQ(store->Sync(), usable);
    if (usable) {
      EXPECT_EQ(OpenIniStore(file.string())->Read("1.0/Mask0"),
                std::optional<std::string>("*.mp3"));
    }
    if (c.kind == FileKind::kFifo) {
      EXPECT_EQ(fs::status(file).type(), fs::file_type::fifo);
    }
  }
}

// A file too large for any options the program writes (a hostile or damaged
// one) is not read, so that reading it cannot exhaust memory; nor is it
// overwritten.
TEST_F(IniStoreTest, AnOversizedFileIsLeftAlone) {
  const fs::path file = dir_ / "Vellorin.ini";
  {
    std::ofstream stream(file, std::ios::binary);
    stream << "[1.0]\nFile=stored\nTemplate=" << std::string(17 << 20, 'a') << "\n";
  }
  const auto size = fs::file_size(file);
  auto store = OpenIniStore(file.string());
  EXPECT_TRUE(store->TooLargeToRead());
  EXPECT_EQ(store->Read("1.0/File"), std::nullopt);
  EXPECT_FALSE(store->Write("1.0/File", "new"));
  EXPECT_EQ(fs::file_size(file), size);

  fs::resize_file(file, 15 << 20);
  store = OpenIniStore(file.string());
  EXPECT_FALSE(store->TooLargeToRead());
  EXPECT_EQ(store->Read("1.0/File"), std::optional<std::string>("stored"));
}

// Copies of the program running at once share the file: each write changes
// only its own keys, so each key holds what was written last.
TEST_F(IniStoreTest, StoresOnOneFileKeepEachOthersKeys) {
  const std::string file = (dir_ / "Vellorin.ini").string();
  auto first = OpenIniStore(file);
  auto second = OpenIniStore(file);
  ASSERT_TRUE(first->Write("1.0/Mask0", "*.mp3"));
  ASSERT_TRUE(second->WriteAll({{"1.0/File", "b.txt"}, {"ContextMenu/Caption", "Индекс"}}));
  ASSERT_TRUE(first->Write("1.0/File", "a.txt"));
  ASSERT_TRUE(second->Remove("ContextMenu/Caption"));
  auto third = OpenIniStore(file);
  EXPECT_EQ(third->Read("1.0/Mask0"), std::optional<std::string>("*.mp3"));
  EXPECT_EQ(third->Read("1.0/File"), std::optional<std::string>("a.txt"));
  EXPECT_EQ(third->Read("ContextMenu/Caption"), std::nullopt);
  EXPECT_EQ(ReadFile(file), "[1.0]\nFile=a.txt\nMask0=*.mp3\n");
  // A store sees the others' writes once it reads the file again.
  EXPECT_EQ(first->Read("ContextMenu/Caption"), std::optional<std::string>("Индекс"));
  EXPECT_TRUE(first->Sync());
  EXPECT_EQ(first->Read("ContextMenu/Caption"), std::nullopt);
}

// Copies of the program writing at once: each keeps its own key up to date,
// and none puts back what another had just replaced.
TEST_F(IniStoreTest, ProcessesWritingAtOnceLoseNoWrite) {
  const std::string file = (dir_ / "Vellorin.ini").string();
  constexpr int kWriters = 6;
  constexpr int kWrites = 60;
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto store = OpenIniStore(file);
      bool ok = true;
      for (int i = 1; i <= kWrites; ++i) {
        ok = store->Write("1.0/Mask" + std::to_string(w), std::to_string(i)) && ok;
      }
      _exit(ok ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (const pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto store = OpenIniStore(file);
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(store->Read("1.0/Mask" + std::to_string(w)),
              std::optional<std::string>(std::to_string(kWrites)))
        << "writer " << w;
  }
}

// Another process holding the folder's lock (as a stuck copy would): a write
// waits the store's tries, then is refused as busy and stays pending; later
// writes try the lock once more without waiting, and the change is written
// once the lock is free. A lock freed during the wait is taken.
TEST_F(IniStoreTest, ALockHeldElsewhereIsWaitedForOnlyAsLongAsTheStoreSays) {
  const fs::path file = dir_ / "Vellorin.ini";
  // flock locks belong to the open folder, so this one excludes the store's
  // as another process's would.
  const int held = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  int pauses = 0;
  auto store = OpenIniStore(file.string(), LockWait{.tries = 3, .pause = [&] { ++pauses; }});
  EXPECT_FALSE(store->Write("1.0/Mask0", "*.flac"));
  EXPECT_TRUE(store->Busy());
  EXPECT_EQ(pauses, 3);
  EXPECT_EQ(store->Read("1.0/Mask0"), std::optional<std::string>("*.flac")) << "kept pending";
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(store->WriteAll({{"1.0/File", "x"}, {"1.0/Mask1", "y"}}));
  EXPECT_FALSE(store->Sync());
  EXPECT_TRUE(store->Busy());
  EXPECT_EQ(pauses, 3) << "no second wait";

  close(held);
  EXPECT_TRUE(store->Sync());
  EXPECT_FALSE(store->Busy());
  EXPECT_EQ(GetAppSetting(*OpenIniStore(file.string()), "Mask0", ""), "*.flac");

  // Freed by its holder during the wait.
  int holder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  pauses = 0;
  auto patient = OpenIniStore(file.string(), LockWait{.tries = 5, .pause = [&] {
                                                        if (++pauses == 2) close(holder);
                                                      }});
  EXPECT_TRUE(patient->Write("1.0/Mask0", "*.ogg"));
  EXPECT_FALSE(patient->Busy());
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(GetAppSetting(*OpenIniStore(file.string()), "Mask0", ""), "*.ogg");
}

// A new file gets the mode the umask leaves of 0666, a rewritten one keeps
// its own, and a link at the file's name is written through, not replaced.
TEST_F(IniStoreTest, ModesAndLinksOfTheFileAreKept) {
  const fs::path file = dir_ / "new" / "Vellorin.ini";
  const mode_t old_umask = umask(027);
  const bool written = OpenIniStore(file.string())->Write("1.0/File", "x");
  umask(old_umask);
  ASSERT_TRUE(written);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, static_cast<fs::perms>(0640));

  fs::permissions(file, static_cast<fs::perms>(0600));
  ASSERT_TRUE(OpenIniStore(file.string())->Write("1.0/File", "y"));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, static_cast<fs::perms>(0600));

  const fs::path link = dir_ / "link.ini";
  fs::create_symlink("new/Vellorin.ini", link);
  ASSERT_TRUE(OpenIniStore(link.string())->Write("1.0/Mask0", "*.avi"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(OpenIniStore(file.string())->Read("1.0/Mask0"), std::optional<std::string>("*.avi"));
  EXPECT_EQ(OpenIniStore(file.string())->Read("1.0/File"), std::optional<std::string>("y"));
  for (const auto& item : fs::directory_iterator(dir_ / "new"))
    EXPECT_EQ(item.path().filename(), "Vellorin.ini") << "no temporary left";
}

// The user's store as a fresh process meets it (the store is fixed at its
// first use, so each case runs in a child process): HOME is a new empty
// folder, XDG_CONFIG_HOME is config_home ("~/" standing for that HOME), and
// a value saved there reads back from the file at expected, relative to HOME.
// The home is made and removed in the child, as the threadsafe style runs the
// test's body again there up to the statement.
void ExpectStoreAt(const std::string& config_home, const std::string& expected) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string pattern = (fs::temp_directory_path() / "vellorin-home-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::exit(2);
        const std::string home = pattern;
        const bool in_home = config_home.rfind("~/", 0) == 0;
        const std::string xdg = in_home ? home + config_home.substr(1) : config_home;
        const std::string file = home + "/" + expected;
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
        const bool ok = SaveAppSetting(UserStore(), "File", "my %1.txt") &&
                        GetAppSetting(UserStore(), "File", "") == "my %1.txt" &&
                        UserStore().Sync() && UserStore().Location() == file &&
                        GetAppSetting(*OpenIniStore(file), "File", "") == "my %1.txt" &&
                        (in_home || !fs::exists(xdg));
        if (!ok) std::cerr << "the store is at " << UserStore().Location();
        fs::remove_all(home);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(UserStoreTest, LivesInTheUsersConfigurationFolder) {
  ExpectStoreAt("~/xdg", "xdg/Vellorin/Vellorin.ini");
}

// A relative XDG_CONFIG_HOME is ignored, as the XDG rules say: the store is
// in ~/.config, where the menu files are too.
TEST(UserStoreTest, ARelativeConfigHomeIsIgnored) {
  ExpectStoreAt("relative/config", ".config/Vellorin/Vellorin.ini");
}

}  // namespace
}  // namespace vellorin::settings
