#include "shell/registry_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/encoding.h"
#include "shell/fake_key_store_win.h"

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
  long Call(const std::string& what, const std::function<long()>& call) {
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
  FakeKeyStore store_{{"Directory\\shell"}};
  LoggingKeyStore keys_{&store_};
  MenuContext context_{&keys_, kProgram};

  void MakeEntry(const std::string& caption, const std::string& command) {
    ASSERT_EQ(store_.RegSetValueA(kClassesRoot, kEntry, kRegSz, caption, 0), kErrorSuccess);
    ASSERT_EQ(store_.RegSetValueA(kClassesRoot, kCommand, kRegSz, command, 0), kErrorSuccess);
  }
};

TEST_F(RegistryTest, CommandTextQuotesTheProgramAndTheFolder) {
  EXPECT_EQ(CommandText(kProgram), "\"/opt/vellorin/bin/vellorin\" \"%1\"");
  EXPECT_EQ(CommandText("/my dir/v"), "\"/my dir/v\" \"%1\"");
}

TEST_F(RegistryTest, CreateMakesBothKeysInOrder) {
  // The caption goes into the registry in the ANSI code page.
  const std::string caption = platform::ToSystemEncoding("Создать Индекс");
  ASSERT_TRUE(CreateMenuItem(context_, "Создать Индекс"));
  EXPECT_EQ(keys_.log,
            (std::vector<std::string>{"open Directory\\shell\\", "create Vellorin",
                                      "set " + caption, "create command", "close", "close", "close",
                                      "open Directory\\shell\\Vellorin\\command\\",
                                      "set \"/opt/vellorin/bin/vellorin\" \"%1\"", "close"}));
  EXPECT_EQ(Value(store_, kEntry), caption);
  EXPECT_EQ(Value(store_, kCommand), "\"/opt/vellorin/bin/vellorin\" \"%1\"");
  EXPECT_EQ(GetMenuItemName(context_), "Создать Индекс");
}

TEST_F(RegistryTest, CreateOnAnExistingEntryReplacesCaptionAndCommandOnly) {
  MakeEntry("Old", "\"/old/place\" \"%1\"");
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
}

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
  EXPECT_EQ(Value(store_, kCommand), "<none>");
}

TEST_F(RegistryTest, UpdatePointsAnExistingEntryAtTheProgram) {
  MakeEntry("Caption", "\"/old/Vellorin\" \"%1\"");
  EXPECT_TRUE(UpdateMenuCommand(context_));
  EXPECT_EQ(Value(store_, kCommand), "\"/opt/vellorin/bin/vellorin\" \"%1\"");
}

TEST_F(RegistryTest, RemoveDeletesTheEntryWithItsSubkeys) {
  MakeEntry("Caption", "cmd");
  ASSERT_EQ(store_.RegSetValueA(kClassesRoot, "Directory\\shell\\Other", kRegSz, "other", 0), 0);
  EXPECT_TRUE(RemoveMenuItem(context_));
  EXPECT_EQ(Value(store_, kEntry), "<none>");
  EXPECT_EQ(Value(store_, kCommand), "<none>");
  EXPECT_EQ(Value(store_, "Directory\\shell\\Other"), "other");
}

TEST_F(RegistryTest, RemoveWithNoEntrySucceeds) {
  EXPECT_TRUE(RemoveMenuItem(context_));
  EXPECT_EQ(keys_.log, (std::vector<std::string>{"open Directory\\shell\\Vellorin"}));
}

TEST_F(RegistryTest, FailedRemoveKeepsTheEntry) {
  for (int fail_at : {2, 3, 4}) {  // open shell key, delete, close
    SCOPED_TRACE(fail_at);
    MakeEntry("Caption", "cmd");
    keys_.log.clear();
    keys_.fail_at = fail_at;
    EXPECT_FALSE(RemoveMenuItem(context_));
    if (fail_at != 4) {  // the close after the deletion
      EXPECT_EQ(Value(store_, kEntry), "Caption");
    }
  }
}

TEST_F(RegistryTest, MenuItemNameReadsEmptyUnlessTheBufferHoldsItWhole) {
  EXPECT_EQ(kCaptionBufferBytes, 128);
  EXPECT_EQ(GetMenuItemName(context_), "") << "no entry";
  // 127 bytes and the NUL fill the buffer.
  for (const std::size_t length : {0, 1, 127, 128}) {
    const std::string stored(length, 'x');
    ASSERT_EQ(store_.RegSetValueA(kClassesRoot, kEntry, kRegSz, stored, 0), kErrorSuccess);
    EXPECT_EQ(GetMenuItemName(context_), length <= 127 ? stored : "") << length << " bytes";
  }
  keys_.fail_at = static_cast<int>(keys_.log.size()) + 2;  // the close after the query
  ASSERT_EQ(store_.RegSetValueA(kClassesRoot, kEntry, kRegSz, "Index", 0), kErrorSuccess);
  EXPECT_EQ(GetMenuItemName(context_), "");
}

}  // namespace
}  // namespace vellorin::shell
