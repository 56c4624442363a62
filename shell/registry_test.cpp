/*
 * Checks the folder-menu functions by the exact calls they make and by what is left in the store
 * afterwards. The fixture's context sends key calls through a logging wrapper to a real
 * file-backed store in a temporary folder, and mirror calls to a recorder that writes nothing.
 * MakeEntry and Value are used on the underlying store directly, so preparing and checking an
 * entry neither adds to the log nor uses up an injected failure. The two tests at the end take the
 * overloads without a context, and so point the XDG variables at a temporary folder before their
 * first call.
 */
#include "shell/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <vector>

#include "shell/key_store_file.h"
#include "shell/test_dir.h"

namespace vellorin::shell {
namespace {

constexpr char kProgram[] = "/opt/vellorin/bin/vellorin";
constexpr char kEntry[] = "Directory\\shell\\Vellorin";
constexpr char kCommand[] = "Directory\\shell\\Vellorin\\command";

// Passes every call to a real store and logs it; the call numbered fail_at
// is not made and returns kErrorAccessDenied instead.
class LoggingKeyStore : public KeyStore {
 public:
  explicit LoggingKeyStore(KeyStore* inner) : inner_(inner) {}
  long RegOpenKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override {
    return Call("open " + sub_key, [&] { return inner_->RegOpenKeyA(key, sub_key, result); });
  }
  long RegCreateKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override {
    return Call("create " + sub_key, [&] { return inner_->RegCreateKeyA(key, sub_key, result); });
  }
  long RegSetValueA(KeyHandle key, const std::string& sub_key, int type, const std::string& data,
                    unsigned long length) override {
    return Call("set " + data,
                [&] { return inner_->RegSetValueA(key, sub_key, type, data, length); });
  }
  long RegQueryValueA(KeyHandle key, const std::string& sub_key, char* buffer,
                      long* size) override {
    return Call("query " + sub_key,
                [&] { return inner_->RegQueryValueA(key, sub_key, buffer, size); });
  }
  long RegCloseKey(KeyHandle key) override {
    return Call("close", [&] { return inner_->RegCloseKey(key); });
  }
  long SHDeleteKeyA(KeyHandle key, const std::string& sub_key) override {
    return Call("delete " + sub_key, [&] { return inner_->SHDeleteKeyA(key, sub_key); });
  }

  std::vector<std::string> log;
  int fail_at = -1;

 private:
  // The number is the log's size before this call is added, so counting starts at 0 and clearing
  // the log restarts it. A refused call is logged too, but the inner store never sees it and an
  // output handle or buffer stays as the caller left it. With fail_at at -1 no call matches.
  long Call(const std::string& what, const std::function<long()>& call) {
    const bool fail = static_cast<int>(log.size()) == fail_at;
    log.push_back(what);
    return fail ? kErrorAccessDenied : call();
  }
  KeyStore* inner_;
};

class RecordingMirror : public MenuMirror {
 public:
  bool Write(const std::string& caption, const std::string& program_path) override {
    calls.push_back("write " + caption + " | " + program_path);
    return result;
  }
  bool Remove() override {
    calls.push_back("remove");
    return result;
  }
  std::vector<std::string> calls;
  bool result = true;
};

std::string Value(KeyStore& keys, const std::string& path) {
  char buffer[1024];
  long size = sizeof buffer;
  if (keys.RegQueryValueA(kClassesRoot, path, buffer, &size) != kErrorSuccess) return "<none>";
  return std::string(buffer, static_cast<std::size_t>(size) - 1);
}

class RegistryTest : public ::testing::Test {
 protected:
  // Declared first so that the folder exists before store_ takes a path in it and is removed only
  // after the other members are gone.
  TestDir dir_;
  FileKeyStore store_{dir_ / "keys.reg", {"Directory\\shell"}};
  LoggingKeyStore keys_{&store_};
  RecordingMirror mirror_;
  MenuContext context_{&keys_, kProgram, &mirror_};

  // An ASSERT in a helper leaves only the helper, so a failure here is reported but the calling
  // test runs on.
  void MakeEntry(const std::string& caption, const std::string& command) {
    ASSERT_EQ(store_.RegSetValueA(kClassesRoot, kEntry, kRegSz, caption, 0), kErrorSuccess);
    ASSERT_EQ(store_.RegSetValueA(kClassesRoot, kCommand, kRegSz, command, 0), kErrorSuccess);
  }
};

TEST_F(RegistryTest, CommandTextQuotesTheProgramAndTheFolder) {
  EXPECT_EQ(CommandText(kProgram), "\"/opt/vellorin/bin/vellorin\" \"%1\"");
  EXPECT_EQ(CommandText("/my dir/v"), "\"/my dir/v\" \"%1\"");
}

TEST_F(RegistryTest, CreateMakesBothKeysInOrderAndWritesTheMirrors) {
  ASSERT_TRUE(CreateMenuItem(context_, "Создать Индекс"));
  EXPECT_EQ(
      keys_.log,
      (std::vector<std::string>{
          "open Directory\\shell\\", "create Vellorin", "set Создать Индекс", "create command",
          "close", "close", "close", "open Directory\\shell\\Vellorin\\command\\",
          "set \"/opt/vellorin/bin/vellorin\" \"%1\"", "close", "query Directory\\shell\\Vellorin",
          "query Directory\\shell\\Vellorin"}));
  EXPECT_EQ(Value(store_, kEntry), "Создать Индекс");
  EXPECT_EQ(Value(store_, kCommand), "\"/opt/vellorin/bin/vellorin\" \"%1\"");
  EXPECT_EQ(GetMenuItemName(context_), "Создать Индекс");
  EXPECT_EQ(mirror_.calls,
            (std::vector<std::string>{"write Создать Индекс | /opt/vellorin/bin/vellorin"}));
}

TEST_F(RegistryTest, CreateOnAnExistingEntryReplacesCaptionAndCommandOnly) {
  MakeEntry("Old", "\"/old/place\" \"%1\"");
  // A third subkey shows that Create works on the entry in place: deleting and remaking it would
  // lose this value.
  ASSERT_EQ(
      store_.RegSetValueA(kClassesRoot, "Directory\\shell\\Vellorin\\extra", kRegSz, "kept", 0), 0);
  ASSERT_TRUE(CreateMenuItem(context_, "New"));
  EXPECT_EQ(Value(store_, kEntry), "New");
  EXPECT_EQ(Value(store_, kCommand), "\"/opt/vellorin/bin/vellorin\" \"%1\"");
  EXPECT_EQ(Value(store_, "Directory\\shell\\Vellorin\\extra"), "kept");
}

TEST_F(RegistryTest, AnyFailedStepFailsCreateButTheCommandIsStillWritten) {
  // The calls of CreateMenuItem on an existing entry, numbered as logged;
  // closing the entry and shell keys (5, 6) does not count.
  const struct {
    int fail_at;
    bool result;
    // Whether the command is new is separate from the result. A failure at 0 to 4 spoils a step of
    // making the entry, yet the entry exists already, so its command can still be opened and set.
    // At 7 or 8 the command's own open or set is refused and the old text stays. At 9 the text is
    // already set when the close fails, so it is new but Create returns false.
    bool command_written;
  } cases[] = {
      {0, false, true}, {1, false, true}, {2, false, true},  {3, false, true},  {4, false, true},
      {5, true, true},  {6, true, true},  {7, false, false}, {8, false, false}, {9, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail_at);
    MakeEntry("Old", "old command");
    keys_.log.clear();
    keys_.fail_at = c.fail_at;
    EXPECT_EQ(CreateMenuItem(context_, "New"), c.result);
    EXPECT_EQ(Value(store_, kCommand) == CommandText(kProgram), c.command_written);
  }
  keys_.fail_at = -1;
  mirror_.result = false;
  EXPECT_FALSE(CreateMenuItem(context_, "New"))
      << "a mirror that could not be written fails it too";
}

// With no entry in the store the second open fails by itself, so the log ends there; fail_at
// refuses just the first call.
TEST_F(RegistryTest, StepsAfterAFailedOpenAreNotMade) {
  keys_.fail_at = 0;
  EXPECT_FALSE(CreateMenuItem(context_, "New"));
  EXPECT_EQ(keys_.log, (std::vector<std::string>{"open Directory\\shell\\",
                                                 "open Directory\\shell\\Vellorin\\command\\"}));
  EXPECT_EQ(Value(store_, kEntry), "<none>");
}

TEST_F(RegistryTest, UpdateWithNoEntryCreatesNothing) {
  EXPECT_FALSE(UpdateMenuCommand(context_));
  EXPECT_EQ(Value(store_, kEntry), "<none>");
  EXPECT_TRUE(mirror_.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "keys.reg"));
}

TEST_F(RegistryTest, UpdatePointsAnExistingEntryAtTheProgram) {
  MakeEntry("Caption", "\"/old/Vellorin\" \"%1\"");
  EXPECT_TRUE(UpdateMenuCommand(context_));
  EXPECT_EQ(Value(store_, kCommand), "\"/opt/vellorin/bin/vellorin\" \"%1\"");
  // UpdateMenuCommand is given no caption, so the one the mirrors get has to come from the stored
  // entry.
  EXPECT_EQ(mirror_.calls,
            (std::vector<std::string>{"write Caption | /opt/vellorin/bin/vellorin"}));
}

TEST_F(RegistryTest, RemoveDeletesTheEntryWithItsSubkeysAndTheMirrors) {
  MakeEntry("Caption", "cmd");
  ASSERT_EQ(store_.RegSetValueA(kClassesRoot, "Directory\\shell\\Other", kRegSz, "other", 0), 0);
  EXPECT_TRUE(RemoveMenuItem(context_));
  EXPECT_EQ(Value(store_, kEntry), "<none>");
  EXPECT_EQ(Value(store_, kCommand), "<none>");
  EXPECT_EQ(Value(store_, "Directory\\shell\\Other"), "other");
  EXPECT_EQ(mirror_.calls, (std::vector<std::string>{"remove"}));
}

TEST_F(RegistryTest, RemoveWithNoEntrySucceedsAndStillClearsStaleMirrors) {
  EXPECT_TRUE(RemoveMenuItem(context_));
  EXPECT_EQ(keys_.log, (std::vector<std::string>{"open Directory\\shell\\Vellorin"}));
  EXPECT_EQ(mirror_.calls, (std::vector<std::string>{"remove"}));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "keys.reg"));
}

TEST_F(RegistryTest, FailedRemoveKeepsTheMirrors) {
  // On an existing entry calls 0 and 1 come before these. At 4 the key is already deleted when the
  // close fails, and even then the mirrors must be left alone; MakeEntry restores the entry for
  // the next round.
  for (int fail_at : {2, 3, 4}) {  // open shell key, delete, close
    SCOPED_TRACE(fail_at);
    MakeEntry("Caption", "cmd");
    keys_.log.clear();
    mirror_.calls.clear();
    keys_.fail_at = fail_at;
    EXPECT_FALSE(RemoveMenuItem(context_));
    EXPECT_TRUE(mirror_.calls.empty());
  }
}

TEST_F(RegistryTest, MenuItemNameReadsEmptyUnlessTheCaptionFieldHoldsItWhole) {
  EXPECT_EQ(kCaptionBufferBytes, 127 * 3 + 1);
  EXPECT_EQ(GetMenuItemName(context_), "") << "no entry";
  const auto times = [](int n, const std::string& piece) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  // The field counts UTF-16 code units: "€" one in 3 bytes, "🦔" two in 4.
  const struct {
    std::string stored;
    // Two limits apply: 127 units for the field, and 382 bytes with the NUL for the buffer. 63
    // hedgehogs and an "x" make 126 + 1 = 127 units and are read; 64 make 128 and are not, though
    // their 256 bytes fit. 127 euro signs and an "x" need 381 + 1 + 1 = 383 bytes and break both.
    // The empty caption gives "" whichever way it is judged.
    bool read;
  } cases[] = {
      {"", true},
      {"Создать Индекс", true},
      {times(127, "x"), true},
      {times(128, "x"), false},
      {times(127, "Ж"), true},
      {times(128, "Ж"), false},  // 256 bytes: fits the buffer, not the field
      {times(127, "€"), true},   // 381 bytes, the most the field holds
      {times(63, "🦔") + "x", true},
      {times(64, "🦔"), false},
      {times(127, "🦔"), false},
      {times(127, "€") + "x", false},  // does not fit the buffer either
  };
  for (const auto& c : cases) {
    ASSERT_EQ(store_.RegSetValueA(kClassesRoot, kEntry, kRegSz, c.stored, 0), kErrorSuccess);
    EXPECT_EQ(GetMenuItemName(context_), c.read ? c.stored : "") << c.stored.size() << " bytes";
  }
  // Reading the name is an open, a query and a close, so the close is two calls past the current
  // end of the log. The caption stored next is short enough to be read in full, so the "" comes
  // from the failed close.
  keys_.fail_at = static_cast<int>(keys_.log.size()) + 2;  // the close after the query
  ASSERT_EQ(store_.RegSetValueA(kClassesRoot, kEntry, kRegSz, "Индекс", 0), kErrorSuccess);
  EXPECT_EQ(GetMenuItemName(context_), "");
}

TEST_F(RegistryTest, TheMirrorsShowTheWholeCaptionWhateverItsLength) {
  const std::string caption(300, 'x');
  ASSERT_TRUE(CreateMenuItem(context_, caption));
  EXPECT_EQ(GetMenuItemName(context_), "");
  EXPECT_EQ(mirror_.calls, (std::vector<std::string>{"write " + caption + " | " + kProgram}));
}

TEST(UserRegistryTest, PlainFunctionsUseTheUsersFoldersAndTheRunningProgram) {
  TestDir dir;
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (dir / "etc").c_str(), 1);
  EXPECT_EQ(GetMenuItemName(), "");
  EXPECT_FALSE(UpdateMenuCommand());
  ASSERT_TRUE(CreateMenuItem("Создать Индекс"));
  EXPECT_EQ(GetMenuItemName(), "Создать Индекс");
  // A second store on the same file, made after the entry was created, so the value checked has
  // been through the disk.
  FileKeyStore keys(dir / "config/Vellorin/classes-root.reg");
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(Value(keys, kCommand), "\"" + self + "\" \"%1\"");
  EXPECT_EQ(AppFolder(), std::filesystem::path(self).parent_path().string() + "/");
  EXPECT_TRUE(std::filesystem::exists(dir / "data/kio/servicemenus/vellorin-index.desktop"));
  EXPECT_TRUE(std::filesystem::exists(dir / "config/caja/scripts/Создать Индекс"));
  EXPECT_TRUE(UpdateMenuCommand());
  ASSERT_TRUE(RemoveMenuItem());
  EXPECT_EQ(GetMenuItemName(), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "data/kio/servicemenus/vellorin-index.desktop"));
  EXPECT_FALSE(std::filesystem::exists(dir / "config/caja/scripts/Создать Индекс"));
}

TEST(UserRegistryTest, UnwritableFoldersFailCreate) {
  const struct {
    // A plain file in the folder's place stops folders from being created below it even for root,
    // whom permission bits would not stop. "data" leaves the key store writable, so there it is
    // the mirrors that fail.
    const char* blocked;  // made a file where this folder should be
  } cases[] = {{"config"}, {"data"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    TestDir dir;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (dir / "etc").c_str(), 1);
    WriteText(dir / c.blocked, "not a folder");
    EXPECT_FALSE(CreateMenuItem("Создать Индекс"));
    for (const auto& item : std::filesystem::recursive_directory_iterator(dir.path()))
      EXPECT_EQ(item.path().filename().string().find(".tmp-"), std::string::npos) << item.path();
  }
}

}  // namespace
}  // namespace vellorin::shell
