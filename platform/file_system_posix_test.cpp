#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/mask.h"
#include "platform/scratch_file.h"
#include "platform/test_locale_posix.h"
#include "platform/test_scratch.h"
#include "platform/test_tree_posix.h"

namespace vellorin::platform {
namespace {

using testing::TempTree;

// 3,221,225,472 bytes, more than a signed 32-bit length can hold (2,147,483,647).
constexpr std::int64_t kBig = 3LL << 30;  // past 32 bits, sparse

// Holds its own copy of the name, since a ListedName is only an offset and length into the text of
// its FolderRead.
struct NameKind {
  std::string name;
  EntryKind kind;
  bool operator==(const NameKind&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The kind prints as
// its number: 0 directory, 1 not a directory, 2 unknown.
void PrintTo(const NameKind& n, std::ostream* os) { *os << n.name << ":" << int(n.kind); }

struct FileLength {
  std::string name;
  std::int64_t length;
  bool operator==(const FileLength&) const = default;
};

void PrintTo(const FileLength& f, std::ostream* os) { *os << f.name << ":" << f.length; }

// Keeps the listing order, and checks on the way that an entry carries an error code exactly when
// its kind is unknown.
std::vector<NameKind> NamesOf(const FolderRead& read) {
  std::vector<NameKind> names;
  for (const auto& entry : read.names) {
    const std::string name(read.Name(entry.name));
    EXPECT_EQ(entry.kind == EntryKind::kUnknown, entry.error != 0) << name;
    names.push_back({name, entry.kind});
  }
  return names;
}

// Expects every length query to have succeeded, so a test of failing lengths has to look at
// read.files itself.
std::vector<FileLength> FilesOf(const FolderRead& read) {
  std::vector<FileLength> files;
  for (const auto& file : read.files) {
    const std::string name(read.Name(file.name));
    EXPECT_EQ(file.error, 0) << name;
    files.push_back({name, file.length});
  }
  return files;
}

// Asks stat directly, so the expected identity does not come from the code under test. Links are
// followed: for a link this is the identity of its target.
DirId IdOfPath(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return DirId{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

// A folder with every kind of entry the walker meets.
class RealFolderTest : public ::testing::Test {
 protected:
  // Makes 15 entries, 3 of which count as directories: Sub, .git and dirlink. The tests below rely
  // on these counts and on the exact content lengths, so a new entry changes their expectations. A
  // fatal failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(tree_.ok());
    tree_.Write("b.mp3", "12345");
    tree_.Write("A.MP3", "1");
    tree_.Write("c.txt", "text");
    tree_.Write(".hidden.mp3", "12");
    tree_.Write("Ёж.mp3", "123");
    tree_.Write("ёлка.mp3", "");
    tree_.Write("\xFF.mp3", "1234");  // not valid UTF-8
    tree_.Write("big.mp3", "");
    // Extends the empty file without writing any data, so its length is large but it takes up
    // hardly any disk space.
    ASSERT_EQ(truncate(tree_.Path("big.mp3").c_str(), kBig), 0);
    ASSERT_EQ(mkdir(tree_.Path("Sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tree_.Path(".git").c_str(), 0755), 0);
    // Link targets are relative to the folder that holds the link. The length of a target's text
    // matters too: a link that leads nowhere reports it as its size, 7 for "nowhere" and 8 for
    // "loop.mp3".
    ASSERT_EQ(symlink("Sub", tree_.Path("dirlink").c_str()), 0);
    ASSERT_EQ(symlink("b.mp3", tree_.Path("link.mp3").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", tree_.Path("dangling.mp3").c_str()), 0);
    ASSERT_EQ(symlink("loop.mp3", tree_.Path("loop.mp3").c_str()), 0);
    ASSERT_EQ(mkfifo(tree_.Path("pipe.mp3").c_str(), 0644), 0);
  }

  TempTree tree_;
};

// The expected order ignores case: "Sub" follows "pipe.mp3", although a capital S comes before
// every small letter in byte order.
TEST_F(RealFolderTest, ListsEveryNameInOrderWithKindsResolved) {
  const FolderRead read = RealFileSystem().ReadFolder(tree_.root(), nullptr);
  ASSERT_FALSE(read.error) << read.error.description;
  EXPECT_EQ(read.self, IdOfPath(tree_.root()));
  const auto D = EntryKind::kDirectory;
  const auto F = EntryKind::kNotDirectory;
  // Links to folders are folders; dangling and looping links and FIFOs are
  // not; "." and ".." are never listed; names not UTF-8 come last.
  EXPECT_EQ(NamesOf(read), (std::vector<NameKind>{{".git", D},
                                                  {".hidden.mp3", F},
                                                  {"A.MP3", F},
                                                  {"b.mp3", F},
                                                  {"big.mp3", F},
                                                  {"c.txt", F},
                                                  {"dangling.mp3", F},
                                                  {"dirlink", D},
                                                  {"link.mp3", F},
                                                  {"loop.mp3", F},
                                                  {"pipe.mp3", F},
                                                  {"Sub", D},
                                                  {"Ёж.mp3", F},
                                                  {"ёлка.mp3", F},
                                                  {"\xFF.mp3", F}}));
  EXPECT_TRUE(read.files.empty());  // no mask: no file pass
}

TEST_F(RealFolderTest, FilePassMatchesTheMaskAndMeasuresWithoutOpening) {
  const MaskList mask("*.MP3");
  const FolderRead read = RealFileSystem().ReadFolder(tree_.root(), &mask);
  ASSERT_FALSE(read.error) << read.error.description;
  // Links are measured where they lead; a link that leads nowhere by
  // itself (the length of its target text); the FIFO is never opened.
  EXPECT_EQ(FilesOf(read), (std::vector<FileLength>{{".hidden.mp3", 2},
                                                    {"A.MP3", 1},
                                                    {"b.mp3", 5},
                                                    {"big.mp3", kBig},
                                                    {"dangling.mp3", 7},
                                                    {"link.mp3", 5},
                                                    {"loop.mp3", 8},
                                                    {"pipe.mp3", 0},
                                                    {"Ёж.mp3", 3},
                                                    {"ёлка.mp3", 0},
                                                    {"\xFF.mp3", 4}}));
}

TEST_F(RealFolderTest, MasksAreCompiledOncePerMaskAcrossThreads) {
  const MaskList masks[] = {MaskList("*.txt"), MaskList("*"), MaskList("ё*"), MaskList("c.*")};
  const std::size_t expected[] = {1, 12, 2, 1};
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        const int m = (t + round) % 4;
        if (RealFileSystem().ReadFolder(tree_.root(), &masks[m]).files.size() != expected[m])
          ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, (std::vector<int>{0, 0, 0, 0}));
}

// A subfolder read through its parent's anchor is the read by its path, a
// link followed as the path follows it; it is opened relative to the
// anchor, so it is found still once the path above it has been renamed.
// Only a folder with subfolders keeps an anchor.
TEST_F(RealFolderTest, SubfoldersAreReadThroughTheirParentsAnchor) {
  tree_.Write("Sub/in.mp3", "123");
  tree_.Write("Sub/notes.txt", "");
  const MaskList mask("*.mp3");
  FileSystem& fs = RealFileSystem();
  const FolderPath root(tree_.root());
  const FolderRead parent = fs.ReadSubfolder(root, ReadHints{.keep_anchor = true}, &mask, {});
  ASSERT_TRUE(parent.anchor);
  const ReadHints through{.parent = parent.anchor.get()};
  for (const std::string name : {"Sub", "dirlink"}) {
    const FolderRead by_path = fs.ReadFolder(tree_.Path(name + "/"), &mask);
    const FolderRead anchored = fs.ReadSubfolder(FolderPath(root, name), through, &mask, {});
    ASSERT_FALSE(anchored.error) << name << anchored.error.description;
    EXPECT_EQ(NamesOf(anchored), NamesOf(by_path)) << name;
    EXPECT_EQ(FilesOf(anchored), FilesOf(by_path)) << name;
    EXPECT_EQ(anchored.self, by_path.self) << name;
  }
  const FolderPath sub(root, "Sub");
  EXPECT_FALSE(fs.ReadSubfolder(sub, ReadHints{.keep_anchor = true}, &mask, {}).anchor);

  const std::string moved = tree_.root().substr(0, tree_.root().size() - 1) + "-moved";
  ASSERT_EQ(rename(tree_.root().c_str(), moved.c_str()), 0);
  const FolderRead anchored = fs.ReadSubfolder(sub, through, &mask, {});
  const FolderRead by_path = fs.ReadFolder(tree_.Path("Sub/"), &mask);
  ASSERT_EQ(rename(moved.c_str(), tree_.root().c_str()), 0);
  EXPECT_EQ(FilesOf(anchored), (std::vector<FileLength>{{"in.mp3", 3}}));
  EXPECT_EQ(by_path.error.number, ENOENT);
}

// A subfolder is read only as the listing of its parent saw it, relative to
// the parent's anchor and by its path: a plain folder that lies in that
// parent, or through a link the folder the link led to. A name now
// something else, or a path through a folder now a link elsewhere, is a
// folder that changed: nothing of it is listed.
TEST_F(RealFolderTest, ASubfolderIsReadOnlyAsItsParentsListingSawIt) {
  ASSERT_EQ(mkdir(tree_.Path("Other").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tree_.Path("Other/Sub").c_str(), 0755), 0);
  tree_.Write("Other/Sub/far.mp3", "1");
  ASSERT_EQ(symlink("Other", tree_.Path("via").c_str()), 0);
  const DirId root = IdOfPath(tree_.root());
  const DirId sub = IdOfPath(tree_.Path("Sub"));
  const DirId git = IdOfPath(tree_.Path(".git"));
  const DirId other = IdOfPath(tree_.Path("Other"));
  struct Case {
    std::string dir;
    bool through_link;
    DirId seen;  // the parent it lay in, or the folder the link led to
    bool changed;
    bool by_path_only;
  };
  const Case cases[] = {
      {"Sub/", false, root, false, false},      // still the plain folder
      {"dirlink/", false, root, true, false},   // a plain folder swapped for a link
      {"b.mp3/", false, root, true, false},     // ... for a file
      {"dirlink/", true, sub, false, false},    // the link leads where it led
      {"dirlink/", true, git, true, false},     // ... elsewhere now
      {"via/Sub/", false, other, false, true},  // a link on the way, as listed
      {"via/Sub/", false, root, true, true},    // ... swapped in since
  };
  FileSystem& fs = RealFileSystem();
  const FolderPath top(tree_.root());
  const FolderRead parent = fs.ReadSubfolder(top, {.keep_anchor = true}, nullptr, {});
  ASSERT_TRUE(parent.anchor);
  for (const Case& c : cases) {
    for (const bool by_path : {false, true}) {
      if (c.by_path_only && !by_path) continue;
      ReadHints hints{.subfolder = true, .through_link = c.through_link};
      if (!by_path) hints.parent = parent.anchor.get();
      (c.through_link ? hints.target : hints.parent_self) = c.seen;
      // Anchored, the folder is its own name below the root; by path, its
      // whole path.
      const FolderPath dir = by_path ? FolderPath(tree_.Path(c.dir))
                                     : FolderPath(top, c.dir.substr(0, c.dir.size() - 1));
      const FolderRead read = fs.ReadSubfolder(dir, hints, nullptr, {});
      const std::string label = c.dir + (by_path ? " by path" : " anchored");
      if (c.changed) {
        EXPECT_EQ(read.error.number, kErrorFolderChanged) << label << read.error.description;
        EXPECT_TRUE(read.names.empty()) << label;
      } else {
        ASSERT_FALSE(read.error) << label << read.error.description;
        EXPECT_EQ(read.self, IdOfPath(tree_.Path(c.dir))) << label;
      }
    }
  }
  EXPECT_EQ(ErrorFromCode(kErrorFolderChanged).description, "Папка изменилась во время обхода");
}

// Anchors are held only up to a bound well below the open-file limit: past
// it a read keeps none and is the same otherwise, and once anchors are let
// go there are more to be had.
TEST_F(RealFolderTest, AnchorsStopAtABoundBelowTheOpenFileLimit) {
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  FileSystem& fs = RealFileSystem();
  const ReadHints keep{.keep_anchor = true};
  const FolderPath root(tree_.root());
  std::vector<FolderRead> held;
  for (int i = 0; i < 1000; ++i) {
    FolderRead read = fs.ReadSubfolder(root, keep, nullptr, {});
    ASSERT_FALSE(read.error) << read.error.description;
    if (!read.anchor) break;
    held.push_back(std::move(read));
  }
  EXPECT_GT(held.size(), 0u);
  EXPECT_LE(held.size(), 256u);
  EXPECT_LE(held.size(), limit.rlim_cur / 8);
  const FolderRead past = fs.ReadSubfolder(root, keep, nullptr, {});
  EXPECT_FALSE(past.anchor);
  EXPECT_EQ(NamesOf(past), NamesOf(held.front()));
  held.clear();
  EXPECT_TRUE(fs.ReadSubfolder(root, keep, nullptr, {}).anchor);
}

// A read given the buffers of an earlier one is the same as a fresh read,
// however much more the earlier one held.
TEST_F(RealFolderTest, AReadInAnEarlierOnesBuffersIsTheSame) {
  tree_.Write("Sub/in.mp3", "123");
  const MaskList mask("*.mp3");
  FileSystem& fs = RealFileSystem();
  FolderRead earlier = fs.ReadFolder(tree_.root(), &mask);
  ASSERT_GT(earlier.files.size(), 1u);
  const FolderRead fresh = fs.ReadFolder(tree_.Path("Sub/"), &mask);
  const FolderRead reused =
      fs.ReadSubfolder(FolderPath(tree_.Path("Sub/")), ReadHints{.reuse = &earlier}, &mask, {});
  EXPECT_EQ(NamesOf(reused), NamesOf(fresh));
  EXPECT_EQ(FilesOf(reused), (std::vector<FileLength>{{"in.mp3", 3}}));
  EXPECT_EQ(reused.text, fresh.text);
}

TEST(RealFolderErrorTest, FoldersThatCannotBeListed) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  // A name that exists but is no folder: opening it as one gives ENOTDIR, not ENOENT.
  tree.Write("file", "x");
  const FolderRead missing = RealFileSystem().ReadFolder(tree.Path("missing/"), nullptr);
  EXPECT_EQ(missing.error.number, ENOENT);
  EXPECT_EQ(missing.error.description, "Файл или папка не найдены");
  EXPECT_EQ(RealFileSystem().ReadFolder(tree.Path("file/"), nullptr).error.number, ENOTDIR);
}

TEST(RealFolderPermissionTest, UnreadableAndUnsearchableFolders) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  testing::RunUnprivileged(tree, [&] {
    ASSERT_EQ(mkdir(tree.Path("closed").c_str(), 0755), 0);
    ASSERT_EQ(chmod(tree.Path("closed").c_str(), 0), 0);
    EXPECT_EQ(RealFileSystem().ReadFolder(tree.Path("closed/"), nullptr).error.number, EACCES);

    // Names can be read but not looked up: the attribute query of every name
    // fails, whatever type the listing gives, and no length can be had.
    ASSERT_EQ(mkdir(tree.Path("listable").c_str(), 0755), 0);
    tree.Write("listable/song.mp3", "123");
    ASSERT_EQ(mkdir(tree.Path("listable/sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("sub", tree.Path("listable/link").c_str()), 0);
    for (const mode_t mode : {0444, 0644, 0677}) {
      ASSERT_EQ(chmod(tree.Path("listable").c_str(), mode), 0);
      const MaskList mask("*");
      const FolderRead read = RealFileSystem().ReadFolder(tree.Path("listable/"), &mask);
      ASSERT_FALSE(read.error);
      ASSERT_EQ(read.names.size(), 3u);
      for (const auto& name : read.names) {
        EXPECT_EQ(name.kind, EntryKind::kUnknown) << read.Name(name.name) << " " << mode;
        EXPECT_EQ(name.error, EACCES) << read.Name(name.name);
      }
      // An entry of unknown kind counts as a file, and fails like its query.
      ASSERT_EQ(read.files.size(), 3u);
      for (const auto& file : read.files) EXPECT_EQ(file.error, EACCES) << read.Name(file.name);
    }
    // Searchable again: the types stand.
    ASSERT_EQ(chmod(tree.Path("listable").c_str(), 0700), 0);
    const FolderRead open = RealFileSystem().ReadFolder(tree.Path("listable/"), nullptr);
    ASSERT_EQ(open.names.size(), 3u);
    EXPECT_EQ(open.names[0].kind, EntryKind::kDirectory);
    EXPECT_TRUE(open.names[0].through_link);
    EXPECT_EQ(open.names[1].kind, EntryKind::kNotDirectory);
    EXPECT_EQ(open.names[2].kind, EntryKind::kDirectory);
    EXPECT_FALSE(open.names[2].through_link);
  });
}

// In a locale of another codeset the mask meets the names as that codeset
// spells them; the names themselves stay bytes.
TEST(RealFolderCodesetTest, MatchesNamesDecodedFromTheLocaleCodeset) {
  testing::LocaleScope scope;
  if (!scope.Use("ru_RU.CP1251")) GTEST_SKIP() << "ru_RU.CP1251 cannot be made here";
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  tree.Write("\xC5\xE6.MP3", "12");  // "Еж.MP3" in CP1251
  tree.Write("\xC5\xEB\xEA\xE0.txt", "1");
  const MaskList mask("еж.*");
  const FolderRead read = RealFileSystem().ReadFolder(tree.root(), &mask);
  ASSERT_FALSE(read.error);
  EXPECT_EQ(FilesOf(read), (std::vector<FileLength>{{"\xC5\xE6.MP3", 2}}));
}

TEST_F(RealFolderTest, AttributesFollowLinks) {
  FileSystem& fs = RealFileSystem();
  struct Case {
    std::string path;
    bool directory;
  };
  for (const Case& c : {Case{"Sub", true}, Case{"dirlink", true}, Case{"Sub/", true},
                        Case{".git/", true}, Case{"b.mp3", false}, Case{"dangling.mp3", false},
                        Case{"loop.mp3", false}, Case{"pipe.mp3", false}}) {
    const Attributes attributes = fs.GetAttributes(tree_.Path(c.path));
    EXPECT_FALSE(attributes.error) << c.path;
    EXPECT_EQ(attributes.directory, c.directory) << c.path;
  }
  EXPECT_EQ(fs.GetAttributes(tree_.Path("missing")).error.number, ENOENT);
}

TEST_F(RealFolderTest, CanOpenForReadingFilesOnly) {
  FileSystem& fs = RealFileSystem();
  EXPECT_TRUE(fs.CanOpenForReading(tree_.Path("b.mp3")));
  EXPECT_TRUE(fs.CanOpenForReading(tree_.Path("link.mp3")));
  EXPECT_TRUE(fs.CanOpenForReading(tree_.Path("pipe.mp3")));  // and does not wait for a writer
  // POSIX lets a folder be opened read-only, so this answer comes from the check of the file type
  // after the open.
  EXPECT_FALSE(fs.CanOpenForReading(tree_.Path("Sub")));
  EXPECT_FALSE(fs.CanOpenForReading(tree_.Path("missing")));
  // Opening follows the link and fails, whereas GetLength falls back to the link itself.
  EXPECT_FALSE(fs.CanOpenForReading(tree_.Path("dangling.mp3")));
  testing::RunUnprivileged(tree_, [&] {
    tree_.Write("closed.txt", "x");
    ASSERT_EQ(chmod(tree_.Path("closed.txt").c_str(), 0), 0);
    EXPECT_FALSE(fs.CanOpenForReading(tree_.Path("closed.txt")));
  });
}

}  // namespace
}  // namespace vellorin::platform

namespace vellorin::platform {
namespace {

// The folders a folder lies in are known by identity: those of its path as
// given (through a link here, and a folder that may be searched but not read)
// and those above it on the disk; a sibling is not among them.
TEST(RealFolderIdentityTest, EnclosingFoldersAreThoseOfThePathAndOfTheDisk) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  testing::RunUnprivileged(tree, [&] {
    for (const char* dir : {"disk", "disk/t", "path", "beside"}) {
      ASSERT_EQ(mkdir(tree.Path(dir).c_str(), 0755), 0) << dir;
    }
    ASSERT_EQ(symlink("../disk/t", tree.Path("path/t").c_str()), 0);
    ASSERT_EQ(chmod(tree.Path("path").c_str(), 0111), 0);
    const std::vector<DirId> ids = RealFileSystem().EnclosingFolders(tree.Path("path/t/"));
    const auto has = [&](const std::string& path) {
      return std::find(ids.begin(), ids.end(), IdOfPath(path)) != ids.end();
    };
    for (const std::string& path : {tree.Path("disk/t"), tree.Path("disk"), tree.Path("path"),
                                    tree.root(), std::string("/")}) {
      EXPECT_TRUE(has(path)) << path;
    }
    EXPECT_FALSE(has(tree.Path("beside")));
  });
}

// Folders whose paths cross PATH_MAX are opened a piece at a time, each piece
// short enough for one call wherever the separators fall: a chain of
// one-letter folders below a top of either parity puts a separator at every
// position in turn.
TEST(RealFolderDepthTest, PathsAroundPathMaxAreReadWhereverTheSeparatorsFall) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  for (const std::string top : {"a", "ab"}) {
    ASSERT_EQ(mkdir(tree.Path(top).c_str(), 0755), 0);
    std::string path = tree.Path(top) + "/";
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    while (path.size() < PATH_MAX + 64) {
      ASSERT_EQ(mkdirat(fd, "x", 0755), 0);
      const int next = openat(fd, "x", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(next, 0);
      close(fd);
      fd = next;
      path += "x/";
      ASSERT_EQ(mkdirat(fd, "y", 0755), 0);  // what the level's read must find
      if (path.size() + 64 < PATH_MAX) continue;
      const FolderRead read = RealFileSystem().ReadFolder(path, nullptr);
      EXPECT_FALSE(read.error) << path.size() << " bytes: " << read.error.description;
      EXPECT_EQ(NamesOf(read), (std::vector<NameKind>{{"y", EntryKind::kDirectory}}))
          << path.size() << " bytes";
    }
    close(fd);
  }
}

// The scratch file reads back what was written, and never shows in the
// folder: not while it is open, not after.
TEST(ScratchFileTest, ReadsBackWhatWasWrittenAndLeavesNoName) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  std::string written;
  for (int i = 0; i < 100000; ++i) written += std::to_string(i) + "\n";
  {
    Error error;
    std::unique_ptr<ScratchFile> scratch = RealFileSystem().OpenScratch(tree.root(), &error);
    ASSERT_TRUE(scratch) << error.description;
    EXPECT_TRUE(tree.Names().empty());
    ASSERT_FALSE(scratch->Write(written.substr(0, 1000)));
    ASSERT_FALSE(scratch->Write(written.substr(1000)));
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_TRUE(testing::ReadBack(*scratch) == written) << "pass " << pass;
    }
  }
  EXPECT_TRUE(tree.Names().empty());
  Error error;
  EXPECT_FALSE(RealFileSystem().OpenScratch(tree.Path("missing/"), &error));
  EXPECT_EQ(error.number, ENOENT);
}

// A folder that takes no new file still gets its scratch file, made elsewhere
// and still without a name in the folder.
TEST(ScratchFileTest, AFolderThatRefusesOneGetsOneElsewhere) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  testing::RunUnprivileged(tree, [&] {
    ASSERT_EQ(mkdir(tree.Path("closed").c_str(), 0555), 0);
    Error error;
    EXPECT_FALSE(RealFileSystem().OpenScratch(tree.Path("closed/"), &error));
    const std::unique_ptr<ScratchFile> scratch =
        OpenScratchWherever(RealFileSystem(), tree.Path("closed/"));
    ASSERT_FALSE(scratch->Write("kept"));
    EXPECT_EQ(testing::ReadBack(*scratch), "kept");
    EXPECT_TRUE(tree.Names("closed").empty());
  });
}

}  // namespace
}  // namespace vellorin::platform
