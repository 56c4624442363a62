/*
 * Runs the create, update, remove and read operations of the menu entry against a fake key store
 * and checks both the keys left behind and the exact calls made. The operations get a
 * LoggingKeyStore, which records each call and passes it on to the fake, or fails it when its turn
 * matches fail_at. Entries are prepared and stored values inspected on the fake directly, so that
 * work adds nothing to the log and does not shift the numbering. Failure cases therefore depend on
 * the order of calls inside the operations: adding, dropping or moving a key store call there
 * means renumbering them here.
 */
#include "shell/registry_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/encoding.h"
#include "shell/fake_key_store_win.h"

namespace vellorin::shell {
namespace {

constexpr char kProgram[] = "/opt/vellorin/bin/vellorin";
// Spelled out rather than built with CommandText, so that a change in the quoting fails the tests
// instead of changing both sides alike.
constexpr char kCommandText[] = "\"/opt/vellorin/bin/vellorin\" \"%1\"";
constexpr char kIcon[] = "/opt/vellorin/bin/vellorin,0";
// The entry's keys in the folders' class and in the drives'.
struct EntryKeys {
  // shell ends in a backslash because that is the text the operations open and log; entry and
  // command have none, so a test that expects the command key's open in the log adds it.
  std::string shell, entry, command;
};
const EntryKeys kFolders{"Directory\\shell\\", "Directory\\shell\\Vellorin",
                         "Directory\\shell\\Vellorin\\command"};
const EntryKeys kDrives{"Drive\\shell\\", "Drive\\shell\\Vellorin",
                        "Drive\\shell\\Vellorin\\command"};

// Passes every call to a real store and logs it; the call numbered fail_at
// is not made and returns kErrorAccessDenied instead.
class LoggingKeyStore : public KeyStore {
 public:
  // inner is borrowed, not owned, and must outlive this object.
  explicit LoggingKeyStore(KeyStore* inner) : inner_(inner) {}
  long RegOpenKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override {
    return Call("open " + sub_key, [&] { return inner_->RegOpenKeyA(key, sub_key, result); });
  }
  long RegCreateKeyA(KeyHandle key, const std::string& sub_key, KeyHandle* result) override {
    return Call("create " + sub_key, [&] { return inner_->RegCreateKeyA(key, sub_key, result); });
  }
  long RegSetValueA(KeyHandle key, const std::string& sub_key, int type, const std::string& data,
                    unsigned long length) override {
    // Only the data is logged, not the key, sub-key or length, so the log alone cannot tell which
    // key was written; tests read the value back for that.
    return Call("set " + data,
                [&] { return inner_->RegSetValueA(key, sub_key, type, data, length); });
  }
  long RegSetValueExA(KeyHandle key, const std::string& value_name, int type,
                      const std::string& data) override {
    // The name and "=" set this apart from a default value's entry in the log: "set Icon=..."
    // against "set ...".
    return Call("set " + value_name + "=" + data,
                [&] { return inner_->RegSetValueExA(key, value_name, type, data); });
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
  // A zero-based index into log, so it counts from the last log.clear(). With -1 no call fails, as
  // a log's size is never negative.
  int fail_at = -1;

 private:
  long Call(const std::string& what, const std::function<long()>& call) {
    // Compared before the push, so the first call has number 0. A failed call is logged too and
    // takes up a number like the others.
    const bool fail = static_cast<int>(log.size()) == fail_at;
    log.push_back(what);
    return fail ? kErrorAccessDenied : call();
  }
  KeyStore* inner_;
};

std::string Value(KeyStore& keys, const std::string& path) {
  char buffer[1024];
  long size = sizeof buffer;
  if (keys.RegQueryValueA(kClassesRoot, path, buffer, &size) != kErrorSuccess) return "<none>";
  return std::string(buffer, static_cast<std::size_t>(size) - 1);
}

class RegistryTest : public ::testing::Test {
 protected:
  // Both shell keys exist from the start because a create only opens them; without them it would
  // fail at its first step. The order of these three members matters, since each later one takes
  // the address of the one before.
  FakeKeyStore store_{{"Directory\\shell", "Drive\\shell"}};
  LoggingKeyStore keys_{&store_};
  MenuContext context_{&keys_, kProgram};

  // An entry of keys as an earlier program left it: no icon.
  void MakeEntry(const EntryKeys& keys, const std::string& caption, const std::string& command) {
    // Clears what an earlier round of a loop left under the entry, its Icon value and subkeys
    // included, so each round starts from the same state.
    store_.SHDeleteKeyA(kClassesRoot, keys.entry);
    ASSERT_EQ(store_.RegSetValueA(kClassesRoot, keys.entry, kRegSz, caption, 0), kErrorSuccess);
    ASSERT_EQ(store_.RegSetValueA(kClassesRoot, keys.command, kRegSz, command, 0), kErrorSuccess);
  }
  void MakeEntry(const std::string& caption, const std::string& command) {
    MakeEntry(kFolders, caption, command);
  }
  std::optional<std::string> Icon(const EntryKeys& keys) const {
    return store_.NamedValue(keys.entry, "Icon");
  }
  // The calls one class's CreateMenuItem steps make, as logged.
  static std::vector<std::string> CreateLog(const EntryKeys& keys, const std::string& caption) {
    // Numbered from 0, the first three closes are the command key (4), the entry (5) and the shell
    // key (6). The command step then starts at 7 and the icon's at 10.
    return {"open " + keys.shell,
            "create Vellorin",
            "set " + caption,
            "create command",
            "close",
            "close",
            "close",
            "open " + keys.command + "\\",
            "set " + std::string(kCommandText),
            "close",
            "open " + keys.entry,
            "set Icon=" + std::string(kIcon),
            "close"};
  }
};

TEST_F(RegistryTest, CommandTextQuotesTheProgramAndTheFolder) {
  EXPECT_EQ(CommandText(kProgram), kCommandText);
  EXPECT_EQ(CommandText("/my dir/v"), "\"/my dir/v\" \"%1\"");
}

TEST_F(RegistryTest, CreateMakesTheEntryForFoldersThenForDrivesInOrder) {
  // The caption goes into the registry in the ANSI code page.
  const std::string caption = platform::ToSystemEncoding("Создать Индекс");
  ASSERT_TRUE(CreateMenuItem(context_, "Создать Индекс"));
  std::vector<std::string> expected = CreateLog(kFolders, caption);
  const std::vector<std::string> drives = CreateLog(kDrives, caption);
  expected.insert(expected.end(), drives.begin(), drives.end());
  // Compared before GetMenuItemName below, whose own calls go into the same log.
  EXPECT_EQ(keys_.log, expected);
  for (const EntryKeys& keys : {kFolders, kDrives}) {
    SCOPED_TRACE(keys.shell);
    EXPECT_EQ(Value(store_, keys.entry), caption);
    EXPECT_EQ(Value(store_, keys.command), kCommandText);
    EXPECT_EQ(Icon(keys), kIcon);
  }
  EXPECT_EQ(GetMenuItemName(context_), "Создать Индекс");
}

TEST_F(RegistryTest, CreateOnAnExistingEntryReplacesCaptionAndCommandOnly) {
  MakeEntry("Old", "\"/old/place\" \"%1\"");
  // A create opens the existing key instead of deleting it first, so a subkey it does not know has
  // to survive.
  ASSERT_EQ(
      store_.RegSetValueA(kClassesRoot, "Directory\\shell\\Vellorin\\extra", kRegSz, "kept", 0), 0);
  ASSERT_TRUE(CreateMenuItem(context_, "New"));
  EXPECT_EQ(Value(store_, kFolders.entry), "New");
  EXPECT_EQ(Value(store_, kFolders.command), kCommandText);
  EXPECT_EQ(Value(store_, "Directory\\shell\\Vellorin\\extra"), "kept");
}

TEST_F(RegistryTest, OnlyTheFoldersStepsDecideCreateAndEachCommandIsStillWritten) {
  // The calls of one class's steps on an existing entry, numbered as logged
  // (the drives' follow the folders' 13): closing the entry and shell keys
  // (5, 6) and the icon's calls (10 to 12) do not count.
  const struct {
    // Call number within one class's steps. result is what the create returns when the folders'
    // call fails; the two flags tell what the failing class holds afterwards. With 8, for example,
    // the command's write fails, yet the icon is still set, while 7 ends the update before both.
    int fail_at;
    bool result;
    bool command_written;
    bool icon_written;
  } cases[] = {
      {0, false, true, true}, {1, false, true, true},   {2, false, true, true},
      {3, false, true, true}, {4, false, true, true},   {5, true, true, true},
      {6, true, true, true},  {7, false, false, false}, {8, false, false, true},
      {9, false, true, true}, {10, true, true, false},  {11, true, true, false},
      {12, true, true, true},
  };
  constexpr int kCallsPerClass = 13;
  for (const auto& c : cases) {
    for (const bool in_drives : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.fail_at << (in_drives ? " of the drives" : ""));
      MakeEntry(kFolders, "Old", "old command");
      MakeEntry(kDrives, "Old", "old command");
      keys_.log.clear();
      // Adding 13 works because the folders' steps all succeed in these rounds and so make their
      // full number of calls: case 8 of the drives is call 21.
      keys_.fail_at = c.fail_at + (in_drives ? kCallsPerClass : 0);
      const EntryKeys& failing = in_drives ? kDrives : kFolders;
      const EntryKeys& other = in_drives ? kFolders : kDrives;
      // A failure among the drives' calls must leave the result true, whatever the table says for
      // the folders.
      EXPECT_EQ(CreateMenuItem(context_, "New"), in_drives || c.result);
      EXPECT_EQ(Value(store_, failing.command) == kCommandText, c.command_written);
      EXPECT_EQ(Icon(failing) == kIcon, c.icon_written);
      EXPECT_EQ(Value(store_, other.entry), "New");
      EXPECT_EQ(Value(store_, other.command), kCommandText);
      EXPECT_EQ(Icon(other), kIcon);
    }
  }
}

TEST_F(RegistryTest, StepsAfterAFailedOpenAreNotMade) {
  keys_.fail_at = 0;
  EXPECT_FALSE(CreateMenuItem(context_, "New"));
  // The failed open skips the create, set and close calls, and the command step still follows.
  // With no entry there, its open fails as well, so the folders make just two calls and the
  // drives' begin at index 2.
  const std::vector<std::string> folders(keys_.log.begin(), keys_.log.begin() + 2);
  EXPECT_EQ(folders, (std::vector<std::string>{"open Directory\\shell\\",
                                               "open Directory\\shell\\Vellorin\\command\\"}));
  EXPECT_EQ(Value(store_, kFolders.entry), "<none>");
  EXPECT_EQ(Value(store_, kDrives.command), kCommandText)
      << "the drives' steps are made all the same";
}

TEST_F(RegistryTest, UpdateWithNoEntryCreatesNothing) {
  EXPECT_FALSE(UpdateMenuCommand(context_));
  // One open for each class: when the command key does not open, the update returns before it
  // reaches the icon.
  EXPECT_EQ(keys_.log, (std::vector<std::string>{"open Directory\\shell\\Vellorin\\command\\",
                                                 "open Drive\\shell\\Vellorin\\command\\"}));
  for (const EntryKeys& keys : {kFolders, kDrives}) {
    EXPECT_EQ(Value(store_, keys.entry), "<none>");
    EXPECT_EQ(Value(store_, keys.command), "<none>");
  }
}

TEST_F(RegistryTest, UpdatePointsEachExistingEntryAtTheProgram) {
  // An entry for folders alone, as earlier versions made it: the drives get
  // none from a start.
  MakeEntry("Caption", "\"/old/Vellorin\" \"%1\"");
  EXPECT_TRUE(UpdateMenuCommand(context_));
  EXPECT_EQ(Value(store_, kFolders.command), kCommandText);
  EXPECT_EQ(Icon(kFolders), kIcon);
  EXPECT_EQ(Value(store_, kDrives.entry), "<none>");

  MakeEntry(kDrives, "Caption", "\"/old/Vellorin\" \"%1\"");
  EXPECT_TRUE(UpdateMenuCommand(context_));
  EXPECT_EQ(Value(store_, kDrives.command), kCommandText);
  EXPECT_EQ(Icon(kDrives), kIcon);
}

TEST_F(RegistryTest, IconNamesTheFirstIconEvenOfAPathWithACommaAndFollowsTheProgram) {
  // The appended ",0" makes the path's own comma no longer the last one, so " old\Vellorin.exe" is
  // not taken for an icon index.
  const MenuContext moved{&keys_, "C:\\Tools, old\\Vellorin.exe"};
  MakeEntry("Caption", "cmd");
  ASSERT_TRUE(UpdateMenuCommand(moved));
  EXPECT_EQ(Icon(kFolders), "C:\\Tools, old\\Vellorin.exe,0");
  const MenuContext renamed{&keys_, "D:\\Index.exe"};
  ASSERT_TRUE(UpdateMenuCommand(renamed));
  EXPECT_EQ(Icon(kFolders), "D:\\Index.exe,0");
}

TEST_F(RegistryTest, RemoveDeletesBothEntriesWithTheirSubkeys) {
  MakeEntry(kFolders, "Caption", "cmd");
  MakeEntry(kDrives, "Caption", "cmd");
  ASSERT_TRUE(UpdateMenuCommand(context_));  // the icons
  // A neighbour under the same shell key, which must outlive the removal of the entry beside it.
  ASSERT_EQ(store_.RegSetValueA(kClassesRoot, "Directory\\shell\\Other", kRegSz, "other", 0), 0);
  EXPECT_TRUE(RemoveMenuItem(context_));
  for (const EntryKeys& keys : {kFolders, kDrives}) {
    SCOPED_TRACE(keys.shell);
    EXPECT_EQ(Value(store_, keys.entry), "<none>");
    EXPECT_EQ(Value(store_, keys.command), "<none>");
    EXPECT_EQ(Icon(keys), std::nullopt);
  }
  EXPECT_EQ(Value(store_, "Directory\\shell\\Other"), "other");
}

TEST_F(RegistryTest, RemoveWithNoEntrySucceeds) {
  EXPECT_TRUE(RemoveMenuItem(context_));
  // The probe's failed open ends each class's steps, so nothing is closed or deleted.
  EXPECT_EQ(keys_.log, (std::vector<std::string>{"open Directory\\shell\\Vellorin",
                                                 "open Drive\\shell\\Vellorin"}));
}

TEST_F(RegistryTest, FailedRemoveKeepsThatEntryAndOnlyTheFoldersDecide) {
  // Per class: probe, close, open the shell key, delete, close; the drives'
  // calls follow the folders' five.
  for (const bool in_drives : {false, true}) {
    for (int fail_at : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << fail_at << (in_drives ? " of the drives" : ""));
      MakeEntry(kFolders, "Caption", "cmd");
      MakeEntry(kDrives, "Caption", "cmd");
      keys_.log.clear();
      // The drives' numbers are 7, 8 and 9, after the five calls of a folders' removal that
      // succeeds.
      keys_.fail_at = fail_at + (in_drives ? 5 : 0);
      EXPECT_EQ(RemoveMenuItem(context_), in_drives);
      const EntryKeys& failing = in_drives ? kDrives : kFolders;
      const EntryKeys& other = in_drives ? kFolders : kDrives;
      // With 4 the entry is already gone when the close fails, but the folders' result is false
      // all the same, as that status is added to the sum.
      if (fail_at != 4) {  // the close after the deletion
        EXPECT_EQ(Value(store_, failing.entry), "Caption");
      }
      EXPECT_EQ(Value(store_, other.entry), "<none>");
    }
  }
}

TEST_F(RegistryTest, MenuItemNameReadsEmptyUnlessTheBufferHoldsItWhole) {
  // Holds only where the system encoding is a single-byte code page: 127 characters and the NUL.
  EXPECT_EQ(kCaptionBufferBytes, 128);
  EXPECT_EQ(GetMenuItemName(context_), "") << "no entry";
  // 127 bytes and the NUL fill the buffer.
  for (const std::size_t length : {0, 1, 127, 128}) {
    const std::string stored(length, 'x');
    ASSERT_EQ(store_.RegSetValueA(kClassesRoot, kFolders.entry, kRegSz, stored, 0), kErrorSuccess);
    // At 128 bytes the text needs 129 with its NUL and no longer fits. No drives' entry exists
    // here, so the fallback cannot supply a caption in its place.
    EXPECT_EQ(GetMenuItemName(context_), length <= 127 ? stored : "") << length << " bytes";
  }
  // Counted on from the present log, which is not cleared here: the open is +0, the query +1 and
  // the close +2. The caption is read, but the failed close discards it.
  keys_.fail_at = static_cast<int>(keys_.log.size()) + 2;  // the close after the query
  ASSERT_EQ(store_.RegSetValueA(kClassesRoot, kFolders.entry, kRegSz, "Index", 0), kErrorSuccess);
  EXPECT_EQ(GetMenuItemName(context_), "");
}

TEST_F(RegistryTest, MenuItemNameOfTheDrivesStandsInOnlyForNoneOfTheFolders) {
  MakeEntry(kDrives, platform::ToSystemEncoding("Диски"), "cmd");
  EXPECT_EQ(GetMenuItemName(context_), "Диски") << "no folders' entry";
  // An empty caption counts as none, so the folders' entry exists here and the drives' caption is
  // still the one returned.
  MakeEntry(kFolders, "", "cmd");
  EXPECT_EQ(GetMenuItemName(context_), "Диски") << "an empty folders' caption";
  MakeEntry(kFolders, platform::ToSystemEncoding("Папки"), "cmd");
  EXPECT_EQ(GetMenuItemName(context_), "Папки");
}

}  // namespace
}  // namespace vellorin::shell
