/*
 * Tests the file-backed store through its registry-style calls and through the file it leaves on
 * disk. The fixture gives a test its own file path, and Query and Exists look keys up from the
 * root. To check what was really saved, many tests open a second store on the same path and read
 * from that. Others put a broken, oversized, non-regular or unwritable thing at the path first and
 * check both the results and what is left there. The last one kills a writing process in mid-work.
 */
#include "shell/key_store_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "shell/test_dir.h"

namespace vellorin::shell {
namespace {

// The default value of root\path, or the status when it cannot be read.
std::string Query(KeyStore& keys, const std::string& path, long* status = nullptr) {
  // Holds the largest value used here, 3000 bytes and a NUL.
  char buffer[4096];
  long size = sizeof buffer;
  long result = keys.RegQueryValueA(kClassesRoot, path, buffer, &size);
  if (status) *status = result;
  // On success size counts the NUL, so one is taken off. A failure also reads as an empty string;
  // the status tells the two apart.
  return result == kErrorSuccess ? std::string(buffer, static_cast<std::size_t>(size) - 1) : "";
}

bool Exists(KeyStore& keys, const std::string& path) {
  KeyHandle key = 0;
  if (keys.RegOpenKeyA(kClassesRoot, path, &key) != kErrorSuccess) return false;
  // Closes what it opened, so a check leaves no handle behind in the store.
  keys.RegCloseKey(key);
  return true;
}

class FileKeyStoreTest : public ::testing::Test {
 protected:
  // Must stay declared before file_, whose initializer uses it.
  TestDir dir_;
  std::string file_ = dir_ / "Vellorin/classes-root.reg";
};

TEST_F(FileKeyStoreTest, OpenNeverCreatesAndCreateMakesEveryMissingKey) {
  FileKeyStore keys(file_, {"Directory\\shell"});
  KeyHandle key = 0;
  // The trailing backslash adds no name, so this asks for "command" below a key that does not
  // exist yet.
  EXPECT_EQ(keys.RegOpenKeyA(kClassesRoot, "Directory\\shell\\Vellorin\\command\\", &key),
            kErrorFileNotFound);
  EXPECT_FALSE(Exists(keys, "Directory\\shell\\Vellorin"));
  EXPECT_FALSE(std::filesystem::exists(file_)) << "a failed open wrote the file";
  // The base key is there although no file exists, since the constructor adds it in memory.
  ASSERT_TRUE(Exists(keys, "Directory\\shell\\"));

  // Two levels are missing here, Vellorin and command, and one call makes both.
  ASSERT_EQ(keys.RegCreateKeyA(kClassesRoot, "Directory\\shell\\Vellorin\\command", &key),
            kErrorSuccess);
  EXPECT_EQ(keys.RegCloseKey(key), kErrorSuccess);
  EXPECT_TRUE(Exists(keys, "directory\\SHELL\\vellorin\\Command\\")) << "names ignore letter case";
  // Finds the existing key under another spelling. Nothing is created, so the spelling in the tree
  // and in the file stays.
  ASSERT_EQ(keys.RegCreateKeyA(kClassesRoot, "DIRECTORY\\Shell\\VELLORIN", &key), kErrorSuccess);
  EXPECT_EQ(keys.RegCloseKey(key), kErrorSuccess);
  EXPECT_NE(ReadText(file_).find("[Directory\\shell\\Vellorin\\command]"), std::string::npos)
      << "an existing key keeps the case it was created with:\n"
      << ReadText(file_);
}

TEST_F(FileKeyStoreTest, QueryReportsSizesWithTheNulAndFailsWhenTheValueDoesNotFit) {
  FileKeyStore keys(file_);
  // The explicit count of 8 carries the NUL and "tail" into the string. The store cuts at the NUL
  // and keeps "abc", which needs 4 bytes with its terminator; the length 99 has no effect.
  ASSERT_EQ(keys.RegSetValueA(kClassesRoot, "A\\B", kRegSz, std::string("abc\0tail", 8), 99),
            kErrorSuccess);
  KeyHandle a = 0;
  ASSERT_EQ(keys.RegOpenKeyA(kClassesRoot, "A", &a), kErrorSuccess);
  // Capacity 4 is the exact fit and 3 is one short. The last row passes no buffer and so succeeds
  // even with capacity 0, as a question for the size.
  const struct {
    long capacity;
    bool with_buffer;
    long status;
    long size_out;
  } cases[] = {
      {4, true, kErrorSuccess, 4},  {100, true, kErrorSuccess, 4}, {3, true, kErrorMoreData, 4},
      {0, true, kErrorMoreData, 4}, {0, false, kErrorSuccess, 4},
  };
  for (const auto& c : cases) {
    char buffer[100] = "untouched";
    long size = c.capacity;
    EXPECT_EQ(keys.RegQueryValueA(a, "B", c.with_buffer ? buffer : nullptr, &size), c.status)
        << c.capacity;
    EXPECT_EQ(size, c.size_out) << c.capacity;
    if (c.status == kErrorSuccess && c.with_buffer) {
      EXPECT_STREQ(buffer, "abc");
    }
  }
  long size = 10;
  char buffer[10];
  EXPECT_EQ(keys.RegQueryValueA(a, "missing", buffer, &size), kErrorFileNotFound);
  EXPECT_EQ(keys.RegQueryValueA(a, "", buffer, &size), kErrorSuccess)
      << "an unset value reads as empty";
  // Just the NUL. The failed query before left size at 10, so the 1 comes from the successful one.
  EXPECT_EQ(size, 1);
  EXPECT_EQ(keys.RegSetValueA(a, "", 2, "x", 1), kErrorInvalidParameter) << "REG_SZ only";
  EXPECT_EQ(keys.RegCloseKey(a), kErrorSuccess);
}

TEST_F(FileKeyStoreTest, DeleteRemovesTheWholeSubtreeAndItsOpenHandles) {
  FileKeyStore keys(file_);
  ASSERT_EQ(
      keys.RegSetValueA(kClassesRoot, "Directory\\shell\\Vellorin\\command", kRegSz, "cmd", 3), 0);
  ASSERT_EQ(keys.RegSetValueA(kClassesRoot, "Directory\\shell\\Other", kRegSz, "other", 5), 0);
  KeyHandle shell = 0, command = 0;
  ASSERT_EQ(keys.RegOpenKeyA(kClassesRoot, "Directory\\shell", &shell), kErrorSuccess);
  // Opened before the delete and two levels below "shell", to show that the mark reaches keys
  // deeper than the one named in the call.
  ASSERT_EQ(keys.RegOpenKeyA(kClassesRoot, "Directory\\shell\\Vellorin\\command", &command),
            kErrorSuccess);

  EXPECT_EQ(keys.SHDeleteKeyA(shell, "VELLORIN"), kErrorSuccess);
  EXPECT_FALSE(Exists(keys, "Directory\\shell\\Vellorin"));
  EXPECT_EQ(Query(keys, "Directory\\shell\\Other"), "other");
  // The same key under its stored spelling is gone as well, so the delete matched it despite the
  // different case.
  EXPECT_EQ(keys.SHDeleteKeyA(shell, "Vellorin"), kErrorFileNotFound);
  long size = 0;
  EXPECT_EQ(keys.RegQueryValueA(command, "", nullptr, &size), kErrorKeyDeleted);
  EXPECT_EQ(keys.RegSetValueA(command, "", kRegSz, "x", 1), kErrorKeyDeleted);
  EXPECT_FALSE(Exists(keys, "Directory\\shell\\Vellorin"))
      << "a write through a stale handle came back";
  // Closing a handle works even after its key was deleted.
  EXPECT_EQ(keys.RegCloseKey(command), kErrorSuccess);
  EXPECT_EQ(keys.RegCloseKey(shell), kErrorSuccess);

  // A second store sees just what the file holds, so this proves that the delete was saved.
  FileKeyStore reread(file_);
  EXPECT_FALSE(Exists(reread, "Directory\\shell\\Vellorin"));
  EXPECT_EQ(Query(reread, "Directory\\shell\\Other"), "other");
}

TEST_F(FileKeyStoreTest, ClosedAndUnknownHandlesFail) {
  FileKeyStore keys(file_, {"Directory\\shell"});
  KeyHandle shell = 0, out = 0;
  ASSERT_EQ(keys.RegOpenKeyA(kClassesRoot, "Directory\\shell", &shell), kErrorSuccess);
  ASSERT_EQ(keys.RegCloseKey(shell), kErrorSuccess);
  char buffer[8];
  // A handle that was closed, zero, and a number not given out: handles start at 0x1000 (4096) and
  // go up by 4, so they are even and 12345 is not among them.
  for (KeyHandle bad : {shell, KeyHandle{0}, KeyHandle{12345}}) {
    long size = sizeof buffer;
    EXPECT_EQ(keys.RegCloseKey(bad), kErrorInvalidHandle) << bad;
    EXPECT_EQ(keys.RegOpenKeyA(bad, "", &out), kErrorInvalidHandle) << bad;
    EXPECT_EQ(keys.RegCreateKeyA(bad, "x", &out), kErrorInvalidHandle) << bad;
    EXPECT_EQ(keys.RegSetValueA(bad, "", kRegSz, "x", 1), kErrorInvalidHandle) << bad;
    EXPECT_EQ(keys.RegQueryValueA(bad, "", buffer, &size), kErrorInvalidHandle) << bad;
    EXPECT_EQ(keys.SHDeleteKeyA(bad, "x"), kErrorInvalidHandle) << bad;
  }
  EXPECT_EQ(keys.RegCloseKey(kClassesRoot), kErrorSuccess) << "the root needs no closing";
  // Neither the failed calls nor opening and closing a key wrote the file.
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(FileKeyStoreTest, ValuesSurviveTheFileExactlyAndItStaysReadable) {
  // Picked to strain the escaping: an empty text, UTF-8, quotes and backslashes, control
  // characters with a "]" at the line's end, a text that looks like a section with a value, and
  // bytes that are not valid UTF-8.
  const std::string values[] = {
      "",
      "Создать Индекс",
      "\"/opt/it's \\\"a\\\" $b `c`\\d/vellorin\" \"%1\"",
      "line\nbreak\rreturn\ttab\x01\x7f end]",
      "[Fake\\Key]\n@=\"x\"",
      "\xff\xfe not UTF-8",
  };
  {
    // The inner block ends this store before the file is read again, so the values below can come
    // from the file alone.
    FileKeyStore keys(file_);
    for (std::size_t i = 0; i < std::size(values); ++i)
      ASSERT_EQ(keys.RegSetValueA(kClassesRoot, "K\\V" + std::to_string(i), kRegSz, values[i], 0),
                0)
          << i;
  }
  FileKeyStore reread(file_);
  EXPECT_FALSE(reread.damaged());
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(Query(reread, "K\\V" + std::to_string(i)), values[i]) << i;
  const std::string text = ReadText(file_);
  // UTF-8 text stands in the file as it is, not as \x escapes.
  EXPECT_NE(text.find("[K\\V1]\n@=\"Создать Индекс\"\n"), std::string::npos) << text;
}

TEST_F(FileKeyStoreTest, DamagedFileCountsAsEmptyAndIsKeptBeside) {
  // One way to fail for each: a line of no known form, a missing end quote, a second value for one
  // key, a value before any section, an unknown escape, and a section without a name.
  const std::string damaged[] = {
      "garbage\n",      "[A]\n@=\"unterminated\n",     "[A]\n@=\"x\"\n@=\"twice\"\n",
      "@=\"no key\"\n", "[A]\n@=\"bad \\q escape\"\n", "[]\n"};
  for (const std::string& text : damaged) {
    WriteText(file_, text);
    // Removes the copy kept in the round before, so that the check below sees the one made in this
    // round.
    std::filesystem::remove(file_ + ".damaged");
    FileKeyStore keys(file_, {"Directory\\shell"});
    EXPECT_TRUE(keys.damaged()) << text;
    // Some samples hold a good "[A]" line before the bad one; a tree parsed halfway is dropped as
    // a whole.
    EXPECT_FALSE(Exists(keys, "A")) << text;
    EXPECT_TRUE(Exists(keys, "Directory\\shell")) << text;
    EXPECT_EQ(ReadText(file_), text) << "reading alone changes nothing";
    ASSERT_EQ(keys.RegSetValueA(kClassesRoot, "B", kRegSz, "new", 3), kErrorSuccess) << text;
    EXPECT_EQ(ReadText(file_ + ".damaged"), text);
    FileKeyStore reread(file_);
    EXPECT_FALSE(reread.damaged()) << text;
    EXPECT_EQ(Query(reread, "B"), "new") << text;
  }
}

// Neither a hostile nor a damaged file may crash the program: a key deeper
// than the registry allows makes the file damaged, however deep it is.
TEST_F(FileKeyStoreTest, KeysDeeperThanTheRegistryAllowsAreRefused) {
  // Gives a path of that many levels: path(3) is "a\a\a".
  const auto path = [](std::size_t levels) {
    std::string text = "a";
    for (std::size_t i = 1; i < levels; ++i) text += "\\a";
    return text;
  };
  // Its section line, appended piece by piece: GCC 12 at -O3 warns falsely
  // (-Wrestrict) on a literal prepended to a temporary string.
  const auto section = [&path](std::size_t levels) {
    std::string text = "[";
    text += path(levels);
    text += "]\n";
    return text;
  };
  // 513 is the first depth over the limit. 200000 would make recursion over such a tree very deep,
  // had it been built.
  for (std::size_t levels : {std::size_t(513), std::size_t(200000)}) {
    WriteText(file_, section(levels) + "@=\"deep\"\n");
    FileKeyStore keys(file_, {"Directory\\shell"});
    EXPECT_TRUE(keys.damaged()) << levels;
    EXPECT_FALSE(Exists(keys, "a")) << levels;
  }
  // 512 levels are still allowed, so the same kind of file now loads.
  WriteText(file_, section(512) + "@=\"deepest\"\n");
  FileKeyStore keys(file_);
  EXPECT_FALSE(keys.damaged());
  EXPECT_EQ(Query(keys, path(512)), "deepest");
  KeyHandle key = 0;
  EXPECT_EQ(keys.RegCreateKeyA(kClassesRoot, path(513), &key), kErrorInvalidParameter);
  KeyHandle deep = 0;
  ASSERT_EQ(keys.RegOpenKeyA(kClassesRoot, path(511), &deep), kErrorSuccess);
  // Starts at depth 511, so two more levels make 513 and are refused, while "b" alone makes 512
  // and passes.
  EXPECT_EQ(keys.RegCreateKeyA(deep, "b\\c", &key), kErrorInvalidParameter);
  EXPECT_EQ(keys.RegCreateKeyA(deep, "b", &key), kErrorSuccess);
  keys.RegCloseKey(key);
  keys.RegCloseKey(deep);
  EXPECT_FALSE(Exists(keys, path(511) + "\\b\\c"));
}

// A file far larger than any the store writes (a sparse terabyte) is damaged
// at once: neither read for hours nor held in memory.
TEST_F(FileKeyStoreTest, AnOversizedFileCountsAsDamaged) {
  WriteText(file_, "[A]\n@=\"x\"\n");
  // Extends the small valid file to 2^40 bytes, so the size and not the first lines decides.
  std::filesystem::resize_file(file_, std::uintmax_t(1) << 40);
  FileKeyStore keys(file_, {"Directory\\shell"});
  EXPECT_TRUE(keys.damaged());
  EXPECT_FALSE(Exists(keys, "A"));
  ASSERT_EQ(keys.RegSetValueA(kClassesRoot, "B", kRegSz, "new", 3), kErrorSuccess);
  // The old file was renamed and not copied, so it keeps its full size.
  EXPECT_EQ(std::filesystem::file_size(file_ + ".damaged"), std::uintmax_t(1) << 40);
  FileKeyStore reread(file_);
  EXPECT_EQ(Query(reread, "B"), "new");
}

// Anything but a regular file at the file's name is damaged: never opened
// (a FIFO would wait for a writer), kept aside at the first change.
TEST_F(FileKeyStoreTest, AFifoAtTheFileNameCountsAsDamaged) {
  // mkfifo does not make parent folders, and the store has not saved anything yet that would have
  // made them.
  std::filesystem::create_directories(std::filesystem::path(file_).parent_path());
  ASSERT_EQ(mkfifo(file_.c_str(), 0644), 0);
  FileKeyStore keys(file_, {"Directory\\shell"});
  EXPECT_TRUE(keys.damaged());
  ASSERT_EQ(keys.RegSetValueA(kClassesRoot, "B", kRegSz, "new", 3), kErrorSuccess);
  // Asks for the type without opening the FIFO, which could block.
  EXPECT_EQ(std::filesystem::status(file_ + ".damaged").type(), std::filesystem::file_type::fifo);
  FileKeyStore reread(file_);
  EXPECT_EQ(Query(reread, "B"), "new");
}

TEST_F(FileKeyStoreTest, RefusedSaveFailsAndChangesNothing) {
  // With a plain file in the folder's place, no file can be made below it, so each save fails.
  WriteText(dir_.path() / "Vellorin", "a file where the folder should be");
  FileKeyStore keys(file_, {"Directory\\shell"});
  KeyHandle key = 0, shell = 0;
  EXPECT_EQ(keys.RegCreateKeyA(kClassesRoot, "Directory\\shell\\Vellorin", &key),
            kErrorAccessDenied);
  EXPECT_FALSE(Exists(keys, "Directory\\shell\\Vellorin"));
  // The key exists already, so this fails at the save of the value and not at creating a key. The
  // query after it shows the value taken back.
  EXPECT_EQ(keys.RegSetValueA(kClassesRoot, "Directory\\shell", kRegSz, "x", 1),
            kErrorAccessDenied);
  EXPECT_EQ(Query(keys, "Directory\\shell"), "");
  ASSERT_EQ(keys.RegOpenKeyA(kClassesRoot, "Directory", &shell), kErrorSuccess);
  EXPECT_EQ(keys.SHDeleteKeyA(shell, "shell"), kErrorAccessDenied);
  // The removed key is back in the tree after the failed save and can be opened again.
  EXPECT_TRUE(Exists(keys, "Directory\\shell"));
  EXPECT_EQ(keys.RegCloseKey(shell), kErrorSuccess);
}

TEST_F(FileKeyStoreTest, AKilledWriterLeavesAReadableFile) {
  // A child rewrites the value as fast as it can and is killed at once.
  const std::string first(3000, 'a'), second(3000, 'b');
  {
    // Leaves a complete file first, so a child killed before its first write still leaves a value
    // to read.
    FileKeyStore keys(file_);
    ASSERT_EQ(keys.RegSetValueA(kClassesRoot, "K", kRegSz, first, 0), kErrorSuccess);
  }
  for (int round = 0; round < 20; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileKeyStore keys(file_);
      // Has no end on purpose: the child must not return into the test runner, and SIGKILL stops
      // it.
      for (int i = 0;; ++i) keys.RegSetValueA(kClassesRoot, "K", kRegSz, i % 2 ? first : second, 0);
    }
    // The wait grows from 1 ms in round 0 to 10.5 ms in round 19, so the kill hits different
    // moments of the writing.
    usleep(1000 + 500 * round);
    kill(child, SIGKILL);
    // Waits until the child is gone, so nothing writes to the file while it is read.
    waitpid(child, nullptr, 0);
    FileKeyStore reread(file_);
    ASSERT_FALSE(reread.damaged()) << "round " << round;
    const std::string value = Query(reread, "K");
    EXPECT_TRUE(value == first || value == second) << "round " << round;
  }
}

}  // namespace
}  // namespace vellorin::shell
