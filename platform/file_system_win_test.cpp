// The Windows file services against a real folder: the attribute rule, masks
// and lengths as the system reports them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_system_win.h"
#include "platform/mask.h"
#include "platform/test_scratch.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {
namespace {

// These bits are ORed together and passed to MakeFile and MakeDir: kH | kS, for example, is 0x2 |
// 0x4 = 0x6.
constexpr DWORD kH = FILE_ATTRIBUTE_HIDDEN;
constexpr DWORD kS = FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD kR = FILE_ATTRIBUTE_READONLY;

// A fresh folder under the user's temporary folder, removed with everything
// in it (attributes cleared first) at the end.
class WinFolder : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body. root_ ends in a backslash,
  // and Path() relies on that when it appends a name directly.
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    // Static, because each test gets a new fixture object and a member would start again from 0.
    // The process number keeps apart test programs that run at the same time.
    static int serial = 0;
    root_ = Narrow(temp) + "vellorin-fs-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++serial) + "\\";
    ASSERT_TRUE(CreateDirectoryW(Widen(root_).c_str(), nullptr)) << GetLastError();
  }

  void TearDown() override { RemoveTree(ToWinPath(root_)); }

  // Goes depth first, since RemoveDirectoryW takes only an empty folder. dir must end in a
  // backslash: the search mask and every name are appended to it as they are, so entries below
  // keep the path form that ToWinPath gave the root.
  static void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = data.cFileName;
        // Following "." would recurse into the same folder without end, and ".." would climb out
        // of the test's folder.
        if (name == L"." || name == L"..") continue;
        const std::wstring path = dir + name;
        // DeleteFileW refuses a read-only file. The folder bit tested next comes from the listing,
        // so clearing the attributes here does not disturb it.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(path + L"\\");
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(find, &data));
      // The search holds the folder open, and a removed folder disappears only once its last
      // handle is closed.
      FindClose(find);
    }
    RemoveDirectoryW(dir.c_str());
  }

  std::string Path(const std::string& name) const { return root_ + name; }

  // CREATE_NEW fails on an existing name, so a test that makes a file again must delete it first.
  // The folder part of the name must exist already. An ASSERT in here leaves only this helper: the
  // test that called it goes on, marked as failed.
  void MakeFile(const std::string& name, const std::string& bytes = "", DWORD attributes = 0) {
    const std::wstring path = ToWinPath(Path(name));
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << name << ": " << GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(h);
    // Wine keeps the hidden and system bits in an extended attribute, which
    // only root may write once the file is read-only: that bit comes last.
    if ((attributes & ~kR) != 0) {
      ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes & ~kR)) << name;
    }
    // SetFileAttributesW replaces the whole set rather than adding to it, so the second call
    // repeats the earlier bits: kH | kR is set first as 0x2, then as 0x3.
    if ((attributes & kR) != 0) {
      ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes)) << name;
    }
  }

  // CreateDirectoryW makes one level at a time, so a test makes "a" before "a\\b". The name may
  // end in a backslash, as in the test of deep folders.
  void MakeDir(const std::string& name, DWORD attributes = 0) {
    const std::wstring path = ToWinPath(Path(name));
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << name << ": " << GetLastError();
    if (attributes != 0) {
      ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_DIRECTORY)) << name;
    }
  }

  // Any failure to open gives "<missing>", which matches none of the texts the tests expect and so
  // shows up in the comparison.
  std::string Content(const std::string& name) const {
    // Shared for writing: an output file may hold it open.
    HANDLE h = CreateFileW(ToWinPath(Path(name)).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out, piece(1 << 16, '\0');
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with got at 0, which ends the loop. Only the first
    // got bytes of piece are fresh, so no more than those are appended.
    while (ReadFile(h, piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr) && got > 0) {
      out.append(piece, 0, got);
    }
    CloseHandle(h);
    return out;
  }

  // Every name in the folder but "." and "..", in the system's order.
  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((ToWinPath(root_) + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      std::string name = Narrow(data.cFileName);
      if (name != "." && name != "..") names.push_back(std::move(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
  }

  // For tests where the order does not matter. The output tests compare the whole set, so that a
  // leftover temporary file shows as an extra name.
  std::set<std::string> AllNames() const {
    const std::vector<std::string> names = ListedNames();
    return {names.begin(), names.end()};
  }

  // Entries carry their name in a form that only the FolderRead they came from can turn into text,
  // so both are needed here. A set also hides a name listed twice; tests that care about that
  // compare vectors.
  static std::set<std::string> FolderPassNames(const FolderRead& read, EntryKind kind) {
    std::set<std::string> names;
    for (const auto& entry : read.names) {
      if (entry.kind == kind) names.emplace(read.Name(entry.name));
    }
    return names;
  }

  static std::set<std::string> FilePassNames(const FolderRead& read) {
    std::set<std::string> names;
    for (const auto& file : read.files) names.emplace(read.Name(file.name));
    return names;
  }

  FileSystem& fs_ = RealFileSystem();
  std::string root_;
};

using Names = std::set<std::string>;

// One ReadFolder call fills two lists under different rules: hidden.txt belongs in both,
// system.txt only in read.files, and system-sub in neither.
TEST_F(WinFolder, ListingAppliesTheAttributeRuleOfEachPass) {
  MakeFile("plain.txt");
  MakeFile("hidden.txt", "", kH);
  MakeFile("system.txt", "", kS);
  MakeFile("readonly.txt", "", kR);
  MakeFile("hidden-system.txt", "", kH | kS);
  MakeDir("sub");
  MakeDir("hidden-sub", kH);
  MakeDir("system-sub", kS);
  MakeDir("readonly-sub", kR);

  const MaskList all("*");
  const FolderRead read = fs_.ReadFolder(root_, &all);
  ASSERT_TRUE(read.error.ok()) << read.error.description;
  // Folder pass (directories and hidden): whatever carries system is left out.
  EXPECT_EQ(FolderPassNames(read, EntryKind::kDirectory),
            (Names{"sub", "hidden-sub", "readonly-sub"}));
  EXPECT_EQ(FolderPassNames(read, EntryKind::kNotDirectory),
            (Names{"plain.txt", "hidden.txt", "readonly.txt"}));
  // The listing must have settled for each entry whether it is a folder.
  EXPECT_EQ(FolderPassNames(read, EntryKind::kUnknown), Names{});
  // File pass (read-only, hidden, system): every file, no directory.
  EXPECT_EQ(FilePassNames(read),
            (Names{"plain.txt", "hidden.txt", "system.txt", "readonly.txt", "hidden-system.txt"}));
  EXPECT_TRUE(read.files_error.ok());
}

// The names are chosen so that orders differ: by bytes, Я (D0 AF) comes before а (D0 B0), while an
// order that ignores case takes а as А and puts it first. The test fixes neither and compares with
// a listing made on the spot.
TEST_F(WinFolder, FolderPassKeepsTheSystemOrderWithoutDotEntries) {
  for (const char* name : {"b", "A", "c", "Я", "а"}) MakeDir(name);
  MakeFile("z.txt");
  // A null mask is not an empty one: null leaves the file pass out, while the mask "" finds every
  // file, as the next test shows.
  const FolderRead read = fs_.ReadFolder(root_, nullptr);
  ASSERT_TRUE(read.error.ok());
  std::vector<std::string> got;
  for (const auto& entry : read.names) got.emplace_back(read.Name(entry.name));
  // The system's own order, whatever it is: the same as a plain listing.
  EXPECT_EQ(got, ListedNames());
  EXPECT_TRUE(read.files.empty()) << "no mask, no file pass";
}

// The cases pin down habits of Windows masks: "*.*" and "readme.*" also find a name without a dot,
// and case is ignored in Cyrillic too. The folder dir.mp3 fits "*.mp3" but must not appear among
// the files. Masks with a path in them find nothing.
TEST_F(WinFolder, MasksAreMatchedByTheSystem) {
  for (const char* name : {"Song.MP3", "b.mp3", "c.txt", "readme", "Песня.mp3"}) MakeFile(name);
  MakeDir("dir.mp3");
  const struct {
    std::string mask;
    Names files;
  } cases[] = {
      {"*.mp3", {"Song.MP3", "b.mp3", "Песня.mp3"}},
      {"*.*", {"Song.MP3", "b.mp3", "c.txt", "readme", "Песня.mp3"}},
      {"", {"Song.MP3", "b.mp3", "c.txt", "readme", "Песня.mp3"}},
      {"?.MP3", {"b.mp3"}},
      {"readme.*", {"readme"}},
      {"ПЕСНЯ.*", {"Песня.mp3"}},
      {"*.wav", {}},
      {"..\\*", {}},
      {"sub/*", {}},
  };
  for (const auto& c : cases) {
    const MaskList mask(c.mask);
    const FolderRead read = fs_.ReadFolder(root_, &mask);
    ASSERT_TRUE(read.error.ok()) << c.mask;
    // A mask that fits no file is an empty result, not a failure.
    EXPECT_TRUE(read.files_error.ok()) << c.mask << ": " << read.files_error.description;
    EXPECT_EQ(FilePassNames(read), c.files) << "mask " << c.mask;
  }
}

// Several masks list one after another: each file once, in the folder's
// order, with its modification time from the listing.
TEST_F(WinFolder, SeveralMasksListEachFileOnceInListingOrder) {
  for (const char* name : {"b.mp3", "a.flac", "c.MP3", "d.txt"}) MakeFile(name);
  // b.mp3 fits both the first and the third mask and must still come once. The blanks around the
  // semicolons are not part of the masks.
  const MaskList mask("*.mp3; *.flac ;b.*");
  const FolderRead read = fs_.ReadFolder(root_, &mask);
  ASSERT_TRUE(read.error.ok());
  std::vector<std::string> got, expected;
  for (const auto& file : read.files) got.emplace_back(read.Name(file.name));
  // Going mask by mask would put both mp3 files before a.flac; the expected order is that of the
  // folder, less the one file that no mask fits.
  for (const std::string& name : ListedNames()) {
    if (name != "d.txt") expected.push_back(name);
  }
  EXPECT_EQ(got, expected);
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  // Times are seconds since 1970, as std::time gives them. A value in another unit or shifted by a
  // time zone would miss by far more than the ten minutes allowed.
  for (const auto& file : read.files) {
    EXPECT_LE(std::llabs(file.mtime - now), 600) << read.Name(file.name);
  }
  EXPECT_LE(std::llabs(fs_.GetAttributes(Path("b.mp3")).mtime - now), 600);
}

TEST_F(WinFolder, NamesComeBackExactly) {
  // Cyrillic, a character outside the BMP, blanks and a trailing dot, which
  // Win32 parsing would drop from a path.
  const std::vector<std::string> names = {"Песня про ёлку.mp3", "nota \xF0\x9F\x8E\xB5.mp3",
                                          "ends in dot.", "ends in blank "};
  for (const auto& name : names) MakeFile(name, "abc");
  MakeDir("folder.");
  const MaskList all("*");
  const FolderRead read = fs_.ReadFolder(root_, &all);
  ASSERT_TRUE(read.error.ok());
  EXPECT_EQ(FilePassNames(read), Names(names.begin(), names.end()));
  EXPECT_EQ(FolderPassNames(read, EntryKind::kDirectory), Names{"folder."});
  EXPECT_EQ(FolderPassNames(read, EntryKind::kNotDirectory), Names(names.begin(), names.end()));
  for (const auto& file : read.files) EXPECT_EQ(file.length, 3) << read.Name(file.name);
  // Listing the name is not enough: the folder must also open under it, with its dot kept.
  EXPECT_TRUE(fs_.ReadFolder(Path("folder.\\"), nullptr).error.ok());
}

TEST_F(WinFolder, LengthsAreSixtyFourBit) {
  MakeFile("big.bin");
  // 5 << 30 is 5368709120, past the 4294967296 that 32 bits can count; a length cut to its low
  // half would come back as 1073741824.
  const std::int64_t five_gib = std::int64_t{5} << 30;
  {
    HANDLE h = CreateFileW(ToWinPath(Path("big.bin")).c_str(), GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    // Only spares disk space, so the result is not checked: the length can be set on a file that
    // is not sparse as well.
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = five_gib;
    // SetEndOfFile puts the end where the file pointer stands, so the pointer moves first.
    ASSERT_TRUE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    // Closed before the listing, because the size in a folder's entry may be brought up to date
    // only when the file is closed.
    CloseHandle(h);
  }
  const MaskList mask("*.bin");
  const FolderRead read = fs_.ReadFolder(root_, &mask);
  ASSERT_EQ(read.files.size(), 1u);
  EXPECT_EQ(read.files[0].length, five_gib);
}

// The second spelling differs in case and takes a detour through "..", yet self must come out
// equal, while a sibling's must differ.
TEST_F(WinFolder, FolderIdentityIsTheSameFolderWhateverTheSpelling) {
  MakeDir("one");
  MakeDir("two");
  const FolderRead one = fs_.ReadFolder(Path("one\\"), nullptr);
  const FolderRead again = fs_.ReadFolder(Path("ONE\\..\\one\\"), nullptr);
  const FolderRead two = fs_.ReadFolder(Path("two\\"), nullptr);
  ASSERT_TRUE(one.error.ok() && again.error.ok() && two.error.ok());
  EXPECT_EQ(one.self, again.self);
  EXPECT_NE(one.self, two.self);
  const Attributes attributes = fs_.GetAttributes(Path("one"));
  ASSERT_TRUE(attributes.error.ok());
  EXPECT_TRUE(attributes.directory);
}

// A subfolder is read only as the listing of its parent saw it: its
// identity is that of the folder listed, and a name that is no folder any
// more is not listed.
TEST_F(WinFolder, ASubfolderIsReadOnlyAsItsParentsListingSawIt) {
  MakeDir("plain");
  MakeFile("plain\\in.mp3");
  MakeFile("file");
  // reparse_point stays unset, which says that the parent's listing showed an ordinary folder.
  const ReadHints plain{.subfolder = true};
  const MaskList mask("*.mp3");
  const FolderRead read = fs_.ReadSubfolder(FolderPath(Path("plain\\")), plain, &mask, {});
  ASSERT_TRUE(read.error.ok()) << read.error.description;
  EXPECT_EQ(read.self, fs_.ReadFolder(Path("plain\\"), nullptr).self);
  EXPECT_EQ(FilePassNames(read), Names{"in.mp3"});
  // The path names a file but is spelled as a folder. The read must report an error and give no
  // names, not pass for an empty folder.
  const FolderRead file = fs_.ReadSubfolder(FolderPath(Path("file\\")), plain, nullptr, {});
  EXPECT_FALSE(file.error.ok());
  EXPECT_TRUE(file.names.empty());
}

// A reparse point is read where it leads only where the listing showed it
// as one; where it showed a plain folder, the folder has changed.
TEST_F(WinFolder, AReparsePointIsFollowedOnlyWhereTheListingShowedOne) {
  MakeDir("plain");
  const ReadHints plain{.subfolder = true};
  const std::wstring link = ToWinPath(Path("link"));
  // The result is not looked at, because the attributes read next decide: only a link that really
  // carries the reparse bit can serve this test. Without administrator rights, creation works only
  // where Developer Mode is on.
  CreateSymbolicLinkW(link.c_str(), ToWinPath(Path("plain")).c_str(),
                      SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // GetFileAttributesW describes the link itself, not the folder it leads to.
  const DWORD attributes = GetFileAttributesW(link.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    // Wine, for one, makes none, and opens the folder a link leads to even
    // when asked for the link itself.
    GTEST_SKIP() << "the system makes no symbolic link to a folder for this user";
  }
  const FolderRead root = fs_.ReadFolder(root_, nullptr);
  const auto listed = std::find_if(root.names.begin(), root.names.end(), [&](const ListedName& n) {
    return root.Name(n.name) == "link";
  });
  ASSERT_NE(listed, root.names.end());
  EXPECT_EQ(listed->kind, EntryKind::kDirectory);
  EXPECT_TRUE(listed->reparse_point);
  // The same path is read twice and only the hint differs: without reparse_point the read stops
  // with kErrorFolderChanged, with it the link is followed.
  EXPECT_EQ(fs_.ReadSubfolder(FolderPath(Path("link\\")), plain, nullptr, {}).error.number,
            kErrorFolderChanged);
  const FolderRead through = fs_.ReadSubfolder(
      FolderPath(Path("link\\")), {.subfolder = true, .reparse_point = true}, nullptr, {});
  ASSERT_TRUE(through.error.ok()) << through.error.description;
  // A followed link takes the identity of the folder it leads to, not one of its own.
  EXPECT_EQ(through.self, fs_.ReadFolder(Path("plain\\"), nullptr).self);
  // Removes the link alone and leaves its target. It has to go before TearDown, whose RemoveTree
  // would otherwise walk through it as through a folder.
  RemoveDirectoryW(link.c_str());
}

// The folders a folder lies in are known by identity, from the drive down,
// and a sibling is not among them.
TEST_F(WinFolder, EnclosingFoldersRunFromTheDriveDown) {
  MakeDir("a");
  MakeDir("a\\b");
  MakeDir("c");
  const std::vector<DirId> ids = fs_.EnclosingFolders(Path("a\\b\\"));
  // Reads the folder afresh for its identity and looks that up in ids. The check inside is an
  // EXPECT because an ASSERT returns void, which a lambda returning bool cannot do.
  const auto has = [&](std::string path) {
    if (path.back() != '\\') path += '\\';
    const FolderRead read = fs_.ReadFolder(path, nullptr);
    EXPECT_TRUE(read.error.ok()) << path;
    return std::find(ids.begin(), ids.end(), read.self) != ids.end();
  };
  // The folder itself counts among those expected. The first three characters of root_ are the
  // drive, such as "C:\" of "C:\Temp\".
  for (const std::string& path : {Path("a\\b"), Path("a"), root_, root_.substr(0, 3)}) {
    EXPECT_TRUE(has(path)) << path;
  }
  EXPECT_FALSE(has(Path("c")));
}

// A scratch file is made in a folder of any name, reads back what was
// written, and is gone once destroyed.
TEST_F(WinFolder, ScratchFileInAnyFolderReadsBackAndLeavesNothing) {
  MakeDir("Музыка");
  const std::string folder = Path("Музыка\\");
  std::string written;
  // Makes 688890 bytes: 488890 digits for the numbers 0 to 99999 and two bytes of line end for
  // each.
  for (int i = 0; i < 100000; ++i) written += std::to_string(i) + "\r\n";
  {
    Error error;
    const std::unique_ptr<ScratchFile> scratch = fs_.OpenScratch(folder, &error);
    ASSERT_TRUE(scratch) << error.description;
    // An Error converts to true when it holds a failure, so success is the false case here, the
    // reverse of ok().
    ASSERT_FALSE(scratch->Write(written));
    // The second pass shows that reading does not use the content up.
    for (int pass = 0; pass < 2; ++pass) {
      // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both long texts on a mismatch.
      // The tests of rewriting in place do the same.
      EXPECT_TRUE(testing::ReadBack(*scratch) == written) << "pass " << pass;
    }
  }
  const FolderRead read = fs_.ReadFolder(folder, nullptr);
  ASSERT_FALSE(read.error);
  EXPECT_TRUE(read.names.empty());
}

TEST_F(WinFolder, AttributesSayWhetherAPathIsAFolder) {
  MakeFile("hs.txt", "", kH | kS);
  MakeDir("hidden-sub", kH);
  EXPECT_FALSE(fs_.GetAttributes(Path("hs.txt")).directory);
  EXPECT_TRUE(fs_.GetAttributes(Path("hidden-sub")).directory);
  // The folder exists and only the last name is missing, hence "file not found"; the next test
  // gets "path not found" for a missing folder.
  const Attributes missing = fs_.GetAttributes(Path("missing"));
  EXPECT_EQ(missing.error.number, ERROR_FILE_NOT_FOUND);
}

TEST_F(WinFolder, FailuresCarryTheSystemNumberAndARussianDescription) {
  MakeFile("file.txt");
  // A folder missing itself and one whose parent is missing too must give the same number. The
  // text is compared whole, so it is expected in Russian whatever the language of the system
  // running the test.
  const struct {
    std::string dir;
    int number;
    std::string description;
  } cases[] = {
      {Path("missing\\"), ERROR_PATH_NOT_FOUND, "Системе не удается найти указанный путь."},
      {Path("missing\\deeper\\"), ERROR_PATH_NOT_FOUND, "Системе не удается найти указанный путь."},
  };
  for (const auto& c : cases) {
    const FolderRead read = fs_.ReadFolder(c.dir, nullptr);
    EXPECT_EQ(read.error.number, c.number) << c.dir;
    EXPECT_EQ(read.error.description, c.description) << c.dir;
  }
  // A file spelled as a folder has to fail; which number it gives is left open.
  EXPECT_FALSE(fs_.ReadFolder(Path("file.txt\\"), nullptr).error.ok());
}

TEST_F(WinFolder, DeepFoldersPastMaxPathStayReachable) {
  std::string relative;
  const std::string part(50, 'd');
  // Eight levels of 50 letters and a backslash make 408 characters, well past MAX_PATH (260) even
  // before root_ is counted. Each level is made in turn, since its parent has to exist.
  for (int i = 0; i < 8; ++i) {
    relative += part + "\\";
    MakeDir(relative);
  }
  MakeFile(relative + "deep.mp3", "12345");
  ASSERT_GT(Path(relative).size(), std::size_t{MAX_PATH});
  const MaskList mask("*.mp3");
  const FolderRead read = fs_.ReadFolder(Path(relative), &mask);
  ASSERT_TRUE(read.error.ok()) << read.error.description;
  ASSERT_EQ(read.files.size(), 1u);
  EXPECT_EQ(read.files[0].length, 5);
  EXPECT_TRUE(fs_.CanOpenForReading(Path(relative + "deep.mp3")));
}

TEST_F(WinFolder, DriveRootListsWithoutDotEntries) {
  wchar_t windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 2u);
  // The first two characters of "C:\Windows" are "C:", which alone would mean the current folder
  // on that drive; the backslash makes it the root. The length check above guarantees that both
  // characters are there.
  const std::string drive = Narrow(std::wstring(windows, 2)) + "\\";
  const FolderRead read = fs_.ReadFolder(drive, nullptr);
  ASSERT_TRUE(read.error.ok()) << read.error.description;
  EXPECT_FALSE(read.names.empty());
  for (const auto& entry : read.names) {
    EXPECT_NE(read.Name(entry.name), ".");
    EXPECT_NE(read.Name(entry.name), "..");
  }
}

// Adds nothing to WinFolder but a suite name of its own, under which the output tests can be run
// apart.
class WinOutput : public WinFolder {};

TEST_F(WinOutput, NewFileAppearsOnCommitOnly) {
  Error error;
  auto out = fs_.OpenForOutput(Path("index.txt"), &error);
  ASSERT_NE(out, nullptr) << error.description;
  ASSERT_TRUE(out->Write("line\r\n").ok());
  EXPECT_EQ(AllNames().count("index.txt"), 0u) << "nothing reaches the target before Commit";
  ASSERT_TRUE(out->Commit().ok());
  // Destroyed before the checks, so that they see what the object leaves behind for good.
  out.reset();
  EXPECT_EQ(Content("index.txt"), "line\r\n");
  EXPECT_EQ(AllNames(), Names{"index.txt"}) << "no temporary file is left";
  // For a missing file the call returns all bits set, so this check would fail then too.
  EXPECT_EQ(GetFileAttributesW(ToWinPath(Path("index.txt")).c_str()) & kH, 0u)
      << "the index is not hidden";
}

TEST_F(WinOutput, ReplacingKeepsTheOldFileUntilCommitAndItsAttributes) {
  MakeFile("index.txt", "old", kH);
  Error error;
  auto out = fs_.OpenForOutput(Path("index.txt"), &error);
  ASSERT_NE(out, nullptr) << error.description;
  ASSERT_TRUE(out->Write("new").ok());
  EXPECT_EQ(Content("index.txt"), "old");
  ASSERT_TRUE(out->Commit().ok());
  out.reset();
  EXPECT_EQ(Content("index.txt"), "new");
  EXPECT_EQ(AllNames(), Names{"index.txt"});
  // The content is new, but the hidden bit set by MakeFile must have been carried over to it.
  EXPECT_NE(GetFileAttributesW(ToWinPath(Path("index.txt")).c_str()) & kH, 0u)
      << "the replaced file's attributes";
}

TEST_F(WinOutput, AbandonedFileLeavesTheOldOneExactly) {
  MakeFile("index.txt", "old");
  {
    Error error;
    auto out = fs_.OpenForOutput(Path("index.txt"), &error);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->Write(std::string(200000, 'x')).ok());
  }
  EXPECT_EQ(Content("index.txt"), "old");
  EXPECT_EQ(AllNames(), Names{"index.txt"});
}

// The refusal has to come from OpenForOutput, before anything is written, and a folder standing at
// the path gives the same error as a read-only file.
TEST_F(WinOutput, ReadOnlyFileOrFolderCannotBeWritten) {
  MakeFile("index.txt", "old", kR);
  MakeDir("folder.txt");
  for (const char* name : {"index.txt", "folder.txt"}) {
    Error error;
    EXPECT_EQ(fs_.OpenForOutput(Path(name), &error), nullptr) << name;
    EXPECT_EQ(error.number, ERROR_ACCESS_DENIED) << name;
    EXPECT_EQ(error.description, "Отказано в доступе.");
  }
  EXPECT_EQ(Content("index.txt"), "old");
  EXPECT_EQ(AllNames(), (Names{"index.txt", "folder.txt"}));
}

TEST_F(WinOutput, CanOpenForReadingOnlyFiles) {
  // Hidden and system attributes must not stand in the way of reading.
  MakeFile("a.txt", "x", kH | kS);
  MakeDir("dir");
  EXPECT_TRUE(fs_.CanOpenForReading(Path("a.txt")));
  EXPECT_FALSE(fs_.CanOpenForReading(Path("dir")));
  EXPECT_FALSE(fs_.CanOpenForReading(Path("missing.txt")));
}

// A folder that refuses the temporary file: the existing index is rewritten
// in place, and until the commit nothing of it changes.
class WinInPlace : public WinOutput {
 protected:
  // The hook outlives a single test, so it is set only after the folder is made and taken back in
  // TearDown.
  void SetUp() override {
    WinOutput::SetUp();
    RefuseNewFilesBesideOutput(true);
  }
  // Runs after a failed ASSERT too, so neither hook can leak into a later test.
  void TearDown() override {
    RefuseNewFilesBesideOutput(false);
    FailInPlaceWriteAfter(-1);
    WinOutput::TearDown();
  }

  // Exactly size bytes, the last line cut where need be: Lines('e', 5) is "e0\r\ne". The running
  // numbers reveal a piece put at the wrong offset, and the letter tells the earlier index from
  // the new one.
  static std::string Lines(char letter, std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) text += letter + std::to_string(i) + "\r\n";
    text.resize(size);
    return text;
  }
};

// Written, made durable, then abandoned (a stop, a declined run): the
// earlier index is untouched at every step.
TEST_F(WinInPlace, NothingChangesBeforeTheCommit) {
  const std::string earlier = Lines('e', 100000);
  MakeFile("index.txt", earlier);
  {
    Error error;
    auto out = fs_.OpenForOutput(Path("index.txt"), &error);
    ASSERT_NE(out, nullptr) << error.description;
    EXPECT_TRUE(Content("index.txt") == earlier) << "after the open";
    ASSERT_TRUE(out->Write(Lines('n', 300000)).ok());
    // Sync must make the new content durable without touching the target; only Commit may do that.
    ASSERT_TRUE(out->Sync().ok());
    EXPECT_TRUE(Content("index.txt") == earlier) << "after the writes";
  }
  EXPECT_TRUE(Content("index.txt") == earlier) << "abandoned";
  EXPECT_EQ(AllNames(), Names{"index.txt"});
}

// The committed file holds the new index alone, whether shorter or longer
// than the earlier one, and keeps its attributes.
TEST_F(WinInPlace, CommitLeavesTheNewIndexAlone) {
  // Against the 100000 bytes already there, these empty the file, shorten it and lengthen it. 3 <<
  // 20 is 3145728 bytes, which WriteContent writes in three pieces.
  for (const std::size_t size : {std::size_t{0}, std::size_t{500}, std::size_t{3} << 20}) {
    SCOPED_TRACE(size);
    // MakeFile needs the name to be free. In the first round there is no file yet, and both calls
    // simply fail.
    SetFileAttributesW(ToWinPath(Path("index.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(ToWinPath(Path("index.txt")).c_str());
    MakeFile("index.txt", Lines('e', 100000), kH);
    const std::string content = Lines('n', size);
    Error error;
    auto out = fs_.OpenForOutput(Path("index.txt"), &error);
    ASSERT_NE(out, nullptr) << error.description;
    ASSERT_TRUE(out->Write(content).ok());
    const Error commit = out->Commit();
    ASSERT_TRUE(commit.ok()) << commit.description;
    out.reset();
    EXPECT_TRUE(Content("index.txt") == content) << Content("index.txt").size();
    EXPECT_NE(GetFileAttributesW(ToWinPath(Path("index.txt")).c_str()) & kH, 0u);
    EXPECT_EQ(AllNames(), Names{"index.txt"});
  }
}

// A commit whose writing fails: at the first byte, and part of the way,
// after the first piece of the earlier index has been overwritten. The
// earlier index is put back byte for byte, with its length; the new one is
// longer, so that the reservation has lengthened the file too.
TEST_F(WinInPlace, FailedCommitLeavesTheEarlierIndex) {
  const std::string earlier = Lines('e', 3 << 20);
  // With 0 the very first write fails. With 1049576 the first piece of 1048576 bytes fits and the
  // second stops after 1000. By then WriteContent has set changed to 2097152, so PutBack restores
  // two pieces and then the length of 3 << 20.
  for (const std::int64_t fails_after : {std::int64_t{0}, std::int64_t{(1 << 20) + 1000}}) {
    SCOPED_TRACE(fails_after);
    SetFileAttributesW(ToWinPath(Path("index.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(ToWinPath(Path("index.txt")).c_str());
    MakeFile("index.txt", earlier);
    Error error, commit;
    {
      auto out = fs_.OpenForOutput(Path("index.txt"), &error);
      // Set after the open and before the commit. It fails one write only, so the writes that put
      // the earlier index back get through.
      FailInPlaceWriteAfter(fails_after);
      // An if rather than an ASSERT, so that the hook is taken back below even when the open
      // fails; the error is checked after the block.
      if (out) {
        EXPECT_TRUE(out->Write(Lines('n', 4 << 20)).ok());
        commit = out->Commit();
      }
      FailInPlaceWriteAfter(-1);
    }
    ASSERT_FALSE(error) << error.description;
    EXPECT_EQ(commit.number, ERROR_DISK_FULL) << commit.description;
    EXPECT_TRUE(Content("index.txt") == earlier) << Content("index.txt").size();
    EXPECT_EQ(AllNames(), Names{"index.txt"});
  }
}

}  // namespace
}  // namespace vellorin::platform
