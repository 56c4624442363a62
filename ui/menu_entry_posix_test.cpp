#include "ui/menu_entry_posix.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "settings/ini_store.h"
#include "settings/memory_store.h"
#include "platform/test_dir_posix.h"
#include "ui/program_context.h"

namespace vellorin::ui {
namespace {

namespace fs = std::filesystem;
using platform::testing::ReadText;
using platform::testing::TestDir;
using platform::testing::WriteText;
using Calls = std::vector<std::string>;

constexpr char kProgram[] = "/opt/vellorin/bin/vellorin";

class RecordingMirror : public shell::MenuMirror {
 public:
  bool Write(const std::string& caption, const std::string& program_path) override {
    calls.push_back("write " + caption + " | " + program_path);
    return result;
  }
  bool Remove() override {
    calls.push_back("remove");
    return result;
  }
  Calls calls;
  bool result = true;
};

std::string Times(int n, const std::string& piece) {
  std::string text;
  for (int i = 0; i < n; ++i) text += piece;
  return text;
}

class FolderMenuTest : public ::testing::Test {
 protected:
  std::optional<std::string> Stored() { return store_.Read(kCaptionKey); }

  TestDir dir_;
  settings::MemoryStore store_;
  RecordingMirror mirror_;
  FolderMenu menu_{&store_, &mirror_, kProgram, dir_ / "classes-root.reg"};
};

TEST_F(FolderMenuTest, CreateStoresTheCaptionAndWritesTheMirrors) {
  ASSERT_TRUE(CreateMenuItem(menu_, "Создать Индекс"));
  EXPECT_EQ(Stored(), "Создать Индекс");
  EXPECT_EQ(GetMenuItemName(menu_), "Создать Индекс");
  ASSERT_TRUE(CreateMenuItem(menu_, ""));
  EXPECT_EQ(Stored(), "") << "an empty caption is an entry too";
  EXPECT_TRUE(UpdateMenuCommand(menu_));
  EXPECT_EQ(mirror_.calls,
            (Calls{"write Создать Индекс | " + std::string(kProgram),
                   "write  | " + std::string(kProgram), "write  | " + std::string(kProgram)}));
}

TEST_F(FolderMenuTest, WithoutAnEntryUpdateWritesNothingAndRemoveClearsStaleMirrors) {
  EXPECT_FALSE(UpdateMenuCommand(menu_));
  EXPECT_TRUE(mirror_.calls.empty());
  EXPECT_EQ(GetMenuItemName(menu_), "");
  EXPECT_TRUE(RemoveMenuItem(menu_));
  EXPECT_EQ(mirror_.calls, (Calls{"remove"}));
  EXPECT_TRUE(store_.values.empty());
  EXPECT_FALSE(fs::exists(dir_ / "classes-root.reg"));
}

TEST_F(FolderMenuTest, RemoveDeletesTheCaptionThenTheMirrors) {
  ASSERT_TRUE(CreateMenuItem(menu_, "Index"));
  store_.values["ContextMenu/Other"] = "kept";
  mirror_.calls.clear();
  EXPECT_TRUE(RemoveMenuItem(menu_));
  EXPECT_EQ(Stored(), std::nullopt);
  EXPECT_EQ(store_.values["ContextMenu/Other"], "kept");
  EXPECT_EQ(mirror_.calls, (Calls{"remove"}));
  EXPECT_FALSE(UpdateMenuCommand(menu_));
}

TEST_F(FolderMenuTest, FailuresKeepTheEntryThatWorked) {
  ASSERT_TRUE(CreateMenuItem(menu_, "Old"));
  mirror_.calls.clear();
  store_.refuse_writes = true;
  EXPECT_FALSE(CreateMenuItem(menu_, "New"));
  EXPECT_EQ(mirror_.calls, (Calls{"write Old | " + std::string(kProgram)}))
      << "a refused caption leaves the mirrors showing the stored one";
  mirror_.calls.clear();
  EXPECT_FALSE(RemoveMenuItem(menu_));
  EXPECT_TRUE(mirror_.calls.empty()) << "the mirrors stay while the caption does";
  EXPECT_EQ(Stored(), "Old");

  store_.refuse_writes = false;
  mirror_.result = false;
  EXPECT_FALSE(CreateMenuItem(menu_, "New")) << "a mirror that could not be written fails it";
  EXPECT_FALSE(UpdateMenuCommand(menu_));
  EXPECT_FALSE(RemoveMenuItem(menu_));
}

TEST_F(FolderMenuTest, MenuItemNameReadsEmptyUnlessTheCaptionFieldHoldsItWhole) {
  // The field counts UTF-16 code units: "€" one in 3 bytes, "🦔" two in 4.
  const struct {
    std::string stored;
    bool read;
  } cases[] = {
      {"", true},
      {"Создать Индекс", true},
      {Times(127, "x"), true},
      {Times(128, "x"), false},
      {Times(127, "Ж"), true},
      {Times(128, "Ж"), false},
      {Times(127, "€"), true},
      {Times(63, "🦔") + "x", true},
      {Times(64, "🦔"), false},
      {Times(127, "€") + "x", false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(CreateMenuItem(menu_, c.stored));
    EXPECT_EQ(GetMenuItemName(menu_), c.read ? c.stored : "") << c.stored.size() << " bytes";
    EXPECT_EQ(mirror_.calls.back(), "write " + c.stored + " | " + kProgram)
        << "the mirrors show the whole caption whatever its length";
  }
}

// What earlier versions wrote: the header, the base key, the entry's two keys.
std::string EarlierFile(const std::string& caption_line) {
  return "; Vellorin: the folder menu entry's keys, laid out as in the registry.\n\n"
         "[Directory\\shell]\n\n[Directory\\shell\\Vellorin]\n" +
         caption_line + "\n\n[Directory\\shell\\Vellorin\\command]\n" +
         "@=\"\\\"/opt/old/vellorin\\\" \\\"%1\\\"\"\n";
}

TEST_F(FolderMenuTest, AnEarlierEntryIsTakenOverOnceAndItsFileGoes) {
  WriteText(menu_.earlier_file, EarlierFile("@=\"Создать Индекс\""));
  EXPECT_TRUE(UpdateMenuCommand(menu_));
  EXPECT_EQ(Stored(), "Создать Индекс");
  EXPECT_EQ(mirror_.calls, (Calls{"write Создать Индекс | " + std::string(kProgram)}))
      << "the mirrors run the program started now, as every start made them";
  EXPECT_FALSE(fs::exists(menu_.earlier_file));
  EXPECT_EQ(GetMenuItemName(menu_), "Создать Индекс");
  ASSERT_TRUE(RemoveMenuItem(menu_));
  EXPECT_FALSE(UpdateMenuCommand(menu_)) << "once removed, the earlier entry does not come back";
  EXPECT_EQ(Stored(), std::nullopt);
}

TEST_F(FolderMenuTest, EachOperationTakesTheEarlierEntryOver) {
  using Operation = std::function<void(const FolderMenu&)>;
  const struct {
    const char* name;
    Operation operation;
    std::optional<std::string> stored;  // the caption stored after it
  } cases[] = {
      {"update", [](const FolderMenu& m) { UpdateMenuCommand(m); }, "Old"},
      {"read", [](const FolderMenu& m) { GetMenuItemName(m); }, "Old"},
      {"create", [](const FolderMenu& m) { CreateMenuItem(m, "New"); }, "New"},
      {"remove", [](const FolderMenu& m) { RemoveMenuItem(m); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store_.values.clear();
    WriteText(menu_.earlier_file, EarlierFile("@=\"Old\""));
    c.operation(menu_);
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_FALSE(fs::exists(menu_.earlier_file));
  }
}

TEST_F(FolderMenuTest, AnEarlierEntryNeverReplacesACaptionOrIsLost) {
  // The store's own caption stays; the earlier file has had its turn.
  ASSERT_TRUE(CreateMenuItem(menu_, "Mine"));
  WriteText(menu_.earlier_file, EarlierFile("@=\"Old\""));
  EXPECT_EQ(GetMenuItemName(menu_), "Mine");
  EXPECT_FALSE(fs::exists(menu_.earlier_file));

  // A store that refuses the caption: the file stays for the next start.
  store_.values.clear();
  WriteText(menu_.earlier_file, EarlierFile("@=\"Old\""));
  store_.refuse_writes = true;
  EXPECT_FALSE(UpdateMenuCommand(menu_));
  EXPECT_EQ(ReadText(menu_.earlier_file), EarlierFile("@=\"Old\""));
  store_.refuse_writes = false;
  EXPECT_EQ(GetMenuItemName(menu_), "Old");

  // A file that cannot be parsed is left byte for byte.
  store_.values.clear();
  const std::string damaged = EarlierFile("@=\"unterminated");
  WriteText(menu_.earlier_file, damaged);
  EXPECT_FALSE(UpdateMenuCommand(menu_));
  EXPECT_EQ(ReadText(menu_.earlier_file), damaged);
  EXPECT_TRUE(store_.values.empty());
}

// The places of a user of its own, in dir; set in the process that runs the
// check, as the user's store is fixed at its first use.
void UseUserPlacesIn(const TestDir& dir) {
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (dir / "etc").c_str(), 1);
}

// The current user's entry, from an earlier version's file to its removal:
// the user's settings file and menu folders, the running program.
bool UserEntryLivesInTheUsersPlaces() {
  TestDir dir;
  UseUserPlacesIn(dir);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // An entry an earlier version left, with a program elsewhere.
  WriteText(dir / "config/Vellorin/classes-root.reg", EarlierFile("@=\"Создать Индекс\""));
  const std::string pcmanfm = dir / "data/file-manager/actions/vellorin-index.desktop";
  const std::string caja = dir / "config/caja/scripts/Создать Индекс";
  const std::string ini = dir / "config/Vellorin/Vellorin.ini";
  const MenuEntry entry = UserMenuEntry();
  bool ok = entry.update_command() && entry.caption() == "Создать Индекс" &&
            !fs::exists(dir / "config/Vellorin/classes-root.reg") &&
            ReadText(pcmanfm).find("Exec=\"" + self + "\" %f") != std::string::npos &&
            fs::exists(caja) && settings::OpenIniStore(ini)->Read(kCaptionKey) == "Создать Индекс";
  ok = ok && entry.create("Новый") && entry.caption() == "Новый" && !fs::exists(caja);
  return ok && entry.remove() && entry.caption().empty() && !fs::exists(pcmanfm) &&
         !entry.update_command() && !settings::OpenIniStore(ini)->Read(kCaptionKey);
}

// Create with a file where the folder named blocked should be.
bool CreateFailsWithoutPartFiles(const std::string& blocked) {
  TestDir dir;
  UseUserPlacesIn(dir);
  WriteText(dir / blocked, "not a folder");
  bool ok = !UserMenuEntry().create("Создать Индекс");
  for (const auto& item : fs::recursive_directory_iterator(dir.path()))
    ok = ok && item.path().filename().string().find(".tmp-") == std::string::npos;
  return ok;
}

// Each in a fresh process, which makes and removes its own folder.
TEST(UserFolderMenuTest, PlainFunctionsUseTheUsersPlacesAndTheRunningProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(UserEntryLivesInTheUsersPlaces() ? 0 : 1), ::testing::ExitedWithCode(0),
              "");
}

TEST(UserFolderMenuTest, UnwritableFoldersFailCreate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* blocked : {"config", "data"}) {
    SCOPED_TRACE(blocked);
    EXPECT_EXIT(std::exit(CreateFailsWithoutPartFiles(blocked) ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace vellorin::ui
