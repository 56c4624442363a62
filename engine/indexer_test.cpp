/*
 * Runs IndexFolder over a fake file system and compares the entries, counts, total and host calls
 * with expected values. A test first builds its tree, with links or injected failures where it
 * needs them, then calls RunWalk, which makes the options, walks with a recording sink and a
 * TestHost, and gathers what they collected in a WalkResult. Many tests repeat the walk with
 * several read-ahead thread counts and the same expectations, as threads must not change the
 * outcome.
 */
#include "engine/indexer.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "engine/test_host.h"
#include "platform/fake_file_system.h"

namespace vellorin::engine {
namespace {

using platform::ErrorFromCode;
using platform::FakeFileSystem;
using Strings = std::vector<std::string>;

// The worked example: /music holds intro.mp3, list.txt, Rock and Jazz; Rock
// holds solo.mp3 and Live (gig.mp3); Jazz holds swing.mp3.
void AddMusic(FakeFileSystem& fs) {
  // The lengths differ so that a total tells which files were counted: the four .mp3 files give 10
  // + 30 + 40 + 50 = 130, while list.txt would make it 150.
  fs.AddFile("/music/intro.mp3", 10);
  fs.AddFile("/music/list.txt", 20);
  fs.AddFile("/music/Rock/solo.mp3", 30);
  fs.AddFile("/music/Rock/Live/gig.mp3", 40);
  fs.AddFile("/music/Jazz/swing.mp3", 50);
}

// What a run leaves behind. The counts are copied out of the IndexState, which ends with RunWalk;
// host is the very object the walk reported to.
struct WalkResult {
  Strings entries;
  std::int32_t files = 0;
  std::int32_t folders = 0;
  Total total;
  std::int32_t failed = 0;
  TestHost host;
};

// By default walks "/music/" for *.mp3 without read-ahead. root has to end in the separator, as
// IndexFolder expects of its folder.
WalkResult RunWalk(FakeFileSystem& fs, IndexMode mode, bool recursive,
                   const std::string& mask = "*.mp3", unsigned threads = 0,
                   const std::string& root = "/music/") {
  WalkResult walk;
  IndexState state;
  RunInputs inputs;
  inputs.mode = mode;
  inputs.mask = mask;
  inputs.recursive = recursive;
  RunOptions options = MakeRunOptions(inputs);
  options.read_ahead_threads = threads;
  EntryRecorder sink;
  // The {} is a stop token without a stop source: stop_requested() stays false, so the walk runs
  // to its end.
  walk.total = IndexFolder(Native(root), state, options, {}, fs, walk.host, sink);
  walk.entries = sink.entries;
  walk.files = state.file_count;
  walk.folders = state.folder_count;
  walk.failed = state.failed_folders;
  return walk;
}

// total keeps empty and 0 apart: std::nullopt means that nothing was added, 0 that an entered
// subfolder or a file of length 0 was.
struct ExampleRow {
  IndexMode mode;
  bool recursive;
  Strings entries;
  std::int32_t files, folders;
  Total total;
};

// googletest finds this overload through the argument's namespace and uses it to describe the row
// when a case fails.
void PrintTo(const ExampleRow& row, std::ostream* os) {
  PrintTo(row.mode, os);
  *os << (row.recursive ? ", recursive" : ", top folder only");
}

class WorkedExampleTest : public ::testing::TestWithParam<std::tuple<ExampleRow, unsigned>> {};

TEST_P(WorkedExampleTest, EntriesCountsAndTotal) {
  const auto& [row, threads] = GetParam();
  FakeFileSystem fs;
  AddMusic(fs);
  WalkResult walk = RunWalk(fs, row.mode, row.recursive, "*.mp3", threads);
  EXPECT_EQ(walk.entries, Native(row.entries));
  EXPECT_EQ(walk.files, row.files);
  EXPECT_EQ(walk.folders, row.folders);
  EXPECT_EQ(walk.total, row.total);
  EXPECT_TRUE(walk.host.messages.empty());
  // Without failures, each object shown is followed by one refresh, so the two counts agree.
  EXPECT_EQ(walk.host.refreshes, static_cast<int>(walk.host.objects.size()));
}

// Four rows by two thread counts make eight cases. Folders are counted in file mode too: Rock,
// Jazz and Live give 3, or 2 when only the top is read. In folder mode no length is added, so the
// total is 0 if a subfolder was entered and empty if none was. Rock/Live comes after Jazz because
// a folder's subfolders are all listed before the first of them is entered.
INSTANTIATE_TEST_SUITE_P(
    Rows, WorkedExampleTest,
    ::testing::Combine(
        ::testing::Values(
            ExampleRow{IndexMode::kFilesByMask,
                       true,
                       {"intro.mp3", "Rock/solo.mp3", "Rock/Live/gig.mp3", "Jazz/swing.mp3"},
                       4,
                       3,
                       130},
            ExampleRow{IndexMode::kFoldersOnly, true, {"Rock", "Jazz", "Rock/Live"}, 0, 3, 0},
            ExampleRow{IndexMode::kFoldersOnly, false, {"Rock", "Jazz"}, 0, 2, std::nullopt},
            ExampleRow{IndexMode::kFilesByMask, false, {"intro.mp3"}, 1, 2, 10}),
        ::testing::Values(0u, 3u)));

// A folder's subfolders are shown before its files, and in file mode as well, although the sink
// does not get them there. Live is thus shown before solo.mp3, which lies beside it in Rock.
TEST(IndexFolderTest, ProgressShowsFoldersByPathAndFilesByName) {
  FakeFileSystem fs;
  AddMusic(fs);
  WalkResult walk = RunWalk(fs, IndexMode::kFilesByMask, true);
  EXPECT_EQ(walk.host.objects,
            Native(Strings{"/music/Rock", "/music/Jazz", "intro.mp3", "/music/Rock/Live",
                           "solo.mp3", "gig.mp3", "swing.mp3"}));
}

// Each folder whose listing the walk takes is told as it is taken (the
// walk may wait long for a large one): the root, then the subfolders in walk
// order; a link back up is listed but never read.
TEST(IndexFolderTest, EachFolderWhoseListingTheWalkTakesIsTold) {
  FakeFileSystem fs;
  AddMusic(fs);
  fs.AddFolderLink("/music/Rock/Back", "/music");
  for (unsigned threads : {0u, 3u}) {
    SCOPED_TRACE(threads);
    WalkResult walk = RunWalk(fs, IndexMode::kFilesByMask, true, "*.mp3", threads);
    EXPECT_EQ(walk.host.read_folders,
              Native(Strings{"/music/", "/music/Rock/", "/music/Rock/Live/", "/music/Jazz/"}));
    // Without recursion Rock and Jazz are listed from the root's own listing, so the root is the
    // one folder read.
    WalkResult top = RunWalk(fs, IndexMode::kFoldersOnly, false, "", threads);
    EXPECT_EQ(top.host.read_folders, Native(Strings{"/music/"}));
  }
}

TEST(IndexFolderTest, EmptyFoldersAndZeroLengths) {
  FakeFileSystem fs;
  fs.AddFolder("/empty");
  WalkResult empty = RunWalk(fs, IndexMode::kFilesByMask, true, "*.*", 0, "/empty/");
  EXPECT_TRUE(empty.entries.empty());
  // Nothing was added, neither a file nor a subfolder's total, so the total stays empty instead of
  // becoming 0.
  EXPECT_EQ(empty.total, std::nullopt);
  EXPECT_EQ(empty.files + empty.folders, 0);

  // A subfolder without matching files makes the total the number 0.
  fs.AddFolder("/tree/sub/deeper");
  // The mask leaves this file out, so its 5 bytes must not show up in either total below. The
  // second walk does not enter sub, hence its total is empty.
  fs.AddFile("/tree/sub/notes.txt", 5);
  EXPECT_EQ(RunWalk(fs, IndexMode::kFilesByMask, true, "*.mp3", 0, "/tree/").total, 0);
  EXPECT_EQ(RunWalk(fs, IndexMode::kFilesByMask, false, "*.mp3", 0, "/tree/").total, std::nullopt);

  fs.AddFile("/zero/a.mp3", 0);
  WalkResult zero = RunWalk(fs, IndexMode::kFilesByMask, false, "*.mp3", 0, "/zero/");
  EXPECT_EQ(zero.entries, Strings{"a.mp3"});
  // A matching file of length 0 is still added, which turns the empty total into a number.
  EXPECT_EQ(zero.total, 0);
}

TEST(IndexFolderTest, EmptyMaskListsEveryFile) {
  FakeFileSystem fs;
  AddMusic(fs);
  // No mask lets list.txt through as well: 10 + 20 = 30. The subfolders' files are missing because
  // the walk is not recursive.
  WalkResult walk = RunWalk(fs, IndexMode::kFilesByMask, false, "");
  EXPECT_EQ(walk.entries, (Strings{"intro.mp3", "list.txt"}));
  EXPECT_EQ(walk.total, 30);
}

// One injected failure and what is left of the walk. inject is a plain function pointer, so the
// lambdas below must not capture anything. boxes is the expected number of messages and also of
// failed folders.
struct FailureCase {
  const char* what;
  void (*inject)(FakeFileSystem&);
  Strings entries;
  std::int32_t files, folders;
  int boxes;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

class WalkFailureTest : public ::testing::TestWithParam<std::tuple<FailureCase, unsigned>> {};

TEST_P(WalkFailureTest, CostsOneMessageAndThatFolderOnly) {
  const auto& [c, threads] = GetParam();
  FakeFileSystem fs;
  AddMusic(fs);
  // Neither name matches *.mp3, so these two change no count or entry by themselves; they are
  // there for the cases that make their attributes fail.
  fs.AddFile("/music/boot.sys", 1);
  fs.AddFile("/music/CONFIG.SYS", 1);
  c.inject(fs);
  WalkResult walk = RunWalk(fs, IndexMode::kFilesByMask, true, "*.mp3", threads);
  SCOPED_TRACE(c.what);
  EXPECT_EQ(walk.entries, Native(c.entries));
  EXPECT_EQ(walk.files, c.files);
  EXPECT_EQ(walk.folders, c.folders);
  ASSERT_EQ(static_cast<int>(walk.host.messages.size()), c.boxes);
  EXPECT_EQ(walk.failed, c.boxes);
  for (const auto& box : walk.host.messages) {
    EXPECT_EQ(box.caption, "Unexpected Error");
    EXPECT_EQ(box.style, BoxStyle::kCritical);
    // Searching backwards from position 0 can match at the very start alone, so this tests the
    // prefix and not just its presence.
    EXPECT_EQ(box.text.rfind("Error: ", 0), 0u) << box.text;
  }
}

// In walk order: a folder's own files come first, then each subfolder with all that lies below it.
const Strings kAllMp3 = {"intro.mp3", "Rock/solo.mp3", "Rock/Live/gig.mp3", "Jazz/swing.mp3"};

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkFailureTest,
    ::testing::Combine(
        ::testing::Values(
            FailureCase{"a failing .sys name is skipped silently",
                        [](FakeFileSystem& fs) {
                          // The expected values are those of the tree without any failure.
                          fs.FailAttributes("/music/boot.sys", ErrorFromCode(EACCES));
                        },
                        kAllMp3, 4, 3, 0},
            FailureCase{"upper-case .SYS is not skipped: the root's walk ends",
                        [](FakeFileSystem& fs) {
                          // Rock and Jazz are already counted when the root's walk ends, so
                          // folders is 2, although neither is entered and not even intro.mp3 is
                          // listed.
                          fs.FailAttributes("/music/CONFIG.SYS", ErrorFromCode(EACCES));
                        },
                        {},
                        0,
                        2,
                        1},
            FailureCase{
                "an unreadable subfolder: the rest of the tree is indexed",
                [](FakeFileSystem& fs) { fs.FailListing("/music/Rock", ErrorFromCode(EACCES)); },
                {"intro.mp3", "Jazz/swing.mp3"},
                2,
                2,
                1},
            FailureCase{"a failing length ends that folder: its counted subfolder is not entered",
                        [](FakeFileSystem& fs) {
                          // Live is counted before the length fails, which makes folders 3, but
                          // gig.mp3 inside it is never reached. An unreadable Rock gives 2, since
                          // Live is then not seen at all.
                          fs.FailLength("/music/Rock/solo.mp3", ErrorFromCode(ENOENT));
                        },
                        {"intro.mp3", "Jazz/swing.mp3"},
                        2,
                        3,
                        1},
            FailureCase{"running out of memory reading a subfolder costs that subfolder",
                        [](FakeFileSystem& fs) { fs.ExhaustMemoryReading("/music/Rock"); },
                        {"intro.mp3", "Jazz/swing.mp3"},
                        2,
                        2,
                        1},
            FailureCase{"two failing folders, two messages",
                        [](FakeFileSystem& fs) {
                          // Live fails inside Rock, yet Rock keeps its own solo.mp3. Both failing
                          // folders were counted by their parents before being read, so folders is
                          // still 3.
                          fs.FailListing("/music/Rock/Live", ErrorFromCode(EACCES));
                          fs.FailListing("/music/Jazz", ErrorFromCode(EACCES));
                        },
                        {"intro.mp3", "Rock/solo.mp3"},
                        2,
                        3,
                        2}),
        ::testing::Values(0u, 4u)));

TEST(IndexFolderTest, RootThatCannotBeListedReportsOnce) {
  FakeFileSystem fs;
  WalkResult walk = RunWalk(fs, IndexMode::kFilesByMask, true, "*.*", 0, "/missing/");
  ASSERT_EQ(walk.host.messages.size(), 1u);
  // The root's failure arrives as an event like any other; the walk then ends with nothing added.
  EXPECT_EQ(walk.total, std::nullopt);
}

TEST(IndexFolderTest, LinkBackToAnAncestorIsListedButNotEntered) {
  FakeFileSystem fs;
  AddMusic(fs);
  // Back leads to the root of the walk, Self to the very folder that holds it. Entering either
  // would repeat the same folders without end.
  fs.AddFolderLink("/music/Rock/Back", "/music");
  fs.AddFolderLink("/music/Rock/Live/Self", "/music/Rock/Live");
  for (unsigned threads : {0u, 2u}) {
    WalkResult walk = RunWalk(fs, IndexMode::kFoldersOnly, true, "", threads);
    EXPECT_EQ(walk.entries,
              Native(Strings{"Rock", "Jazz", "Rock/Live", "Rock/Back", "Rock/Live/Self"}));
    EXPECT_EQ(walk.folders, 5);
    EXPECT_TRUE(walk.host.messages.empty());
  }
}

// What one folder's read found (a loop, subfolders) never carries over to a
// later folder's, whose read may reuse what the walk is done with: after
// loops met early on, every later folder is entered and listed.
TEST(IndexFolderTest, LaterFoldersAreWalkedAsThoughFirstRead) {
  FakeFileSystem fs;
  Strings expected;
  // Numbers from 100 to 139 keep the names equally long, so the order of creation is also the
  // alphabetical one and expected fits both.
  for (int i = 0; i < 40; ++i) {
    const std::string name = "f" + std::to_string(100 + i);
    fs.AddFolderLink("/r/" + name + "/in/up", "/r/" + name);
    fs.AddFile("/r/" + name + "/in/x.mp3", i);
    expected.push_back(name + "/in/x.mp3");
  }
  for (unsigned threads : {0u, 1u, 3u}) {
    WalkResult walk = RunWalk(fs, IndexMode::kFilesByMask, true, "*.mp3", threads, "/r/");
    EXPECT_EQ(walk.entries, Native(expected)) << threads;
    // Each of the 40 names adds three folders: itself, in and the link up, which is counted
    // although it is not entered.
    EXPECT_EQ(walk.folders, 120) << threads;
  }
}

// Links up out of the root are listed and counted but not entered: to a
// folder above it on the disk, to the top of the file system, and to a folder
// above it on the path it was given by, which the root is reached through.
TEST(IndexFolderTest, LinksToTheFoldersTheRootLiesInAreNotEntered) {
  FakeFileSystem fs;
  fs.AddFile("/data/real/in.mp3", 1);
  // This file and notes.mp3 lie outside the root. Either would appear among the entries if one of
  // the three links below were entered.
  fs.AddFile("/data/out.mp3", 2);
  fs.AddFile("/home/u/notes.mp3", 3);
  fs.AddFolderLink("/home/u/proj", "/data/real");
  fs.AddFolderLink("/data/real/sub/up", "/data");
  fs.AddFolderLink("/data/real/sub/top", "/");
  fs.AddFolderLink("/data/real/sub/home", "/home/u");
  for (unsigned threads : {0u, 2u}) {
    WalkResult walk = RunWalk(fs, IndexMode::kFilesByMask, true, "*.mp3", threads, "/home/u/proj/");
    EXPECT_EQ(walk.entries, Native(Strings{"in.mp3"})) << threads;
    EXPECT_EQ(walk.folders, 4) << "sub and its three links";
    EXPECT_TRUE(walk.host.messages.empty());
  }
}

// A folder reached through a link is entered once: a second link to it, or
// a link from inside it to a folder entered through a link before, is listed
// and counted but not entered.
TEST(IndexFolderTest, FolderReachedThroughLinksIsEnteredOnce) {
  FakeFileSystem fs;
  fs.AddFile("/r/lib/a/x.mp3", 1);
  // one and two both lead to lib, and loop leads there by way of one. Walking lib under its own
  // name does not use up the single entry through a link, so one is still entered after it, while
  // two is not.
  fs.AddFolderLink("/r/one", "/r/lib");
  fs.AddFolderLink("/r/two", "/r/lib");
  fs.AddFolderLink("/r/lib/a/loop", "/r/one");
  for (unsigned threads : {0u, 3u}) {
    WalkResult walk = RunWalk(fs, IndexMode::kFilesByMask, true, "*.mp3", threads, "/r/");
    EXPECT_EQ(walk.entries, Native(Strings{"lib/a/x.mp3", "one/a/x.mp3"})) << threads;
    // lib, one and two make 3; a and loop are each met under lib and again under one, which adds
    // 4.
    EXPECT_EQ(walk.folders, 7) << "lib one two, a twice, loop twice";
    EXPECT_TRUE(walk.host.messages.empty());
  }
}

TEST(IndexFolderTest, DeepTreeIsWalkedToTheBottom) {
  FakeFileSystem fs;
  std::string path = "/deep";
  std::string prefix;
  // Each level adds one folder and two characters of prefix, so the file is listed with a prefix
  // of 6,000 characters and the count ends at 3000.
  for (int i = 0; i < 3000; ++i) {
    path += "/d";
    prefix += "d/";
  }
  fs.AddFile(path + "/x.mp3", 7);
  WalkResult walk = RunWalk(fs, IndexMode::kFilesByMask, true, "*.mp3", 2, "/deep/");
  EXPECT_EQ(walk.entries, Strings{Native(prefix + "x.mp3")});
  EXPECT_EQ(walk.folders, 3000);
  EXPECT_EQ(walk.total, 7);
}

// A larger tree with failures sprinkled in: reading ahead on threads must
// give exactly what the plain walk gives, messages and progress included.
TEST(IndexFolderTest, ReadAheadMatchesThePlainWalk) {
  FakeFileSystem fs;
  for (int a = 0; a < 12; ++a) {
    for (int b = 0; b < 12; ++b) {
      const std::string dir = "/big/a" + std::to_string(a) + "/b" + std::to_string(b);
      // Odd numbers get .mp3, so t1, t3 and t5 match the mask in each of the 144 folders, with
      // lengths 1, 3 and 5.
      for (int f = 0; f < 6; ++f)
        fs.AddFile(dir + "/t" + std::to_string(f) + (f % 2 ? ".mp3" : ".txt"), f);
      fs.AddFolder(dir + "/c/d");
    }
  }
  fs.FailListing("/big/a3/b4", ErrorFromCode(EACCES));
  fs.FailLength("/big/a7/b1/t3.mp3", ErrorFromCode(EIO));
  // Links: the first to a folder is entered, later ones to it are not.
  fs.AddFolderLink("/big/a2/b3/to5", "/big/a5");
  fs.AddFolderLink("/big/a9/b0/again5", "/big/a5");
  // A loop that is met twice: under a5 itself and again under to5, where a5 is reached through the
  // link.
  fs.AddFolderLink("/big/a5/b5/up", "/big/a5");
  for (IndexMode mode : {IndexMode::kFilesByMask, IndexMode::kFoldersOnly}) {
    WalkResult plain = RunWalk(fs, mode, true, "*.mp3", 0, "/big/");
    WalkResult ahead = RunWalk(fs, mode, true, "*.mp3", 6, "/big/");
    EXPECT_EQ(plain.entries, ahead.entries);
    EXPECT_EQ(plain.host.log, ahead.host.log);
    EXPECT_EQ(plain.total, ahead.total);
    EXPECT_EQ(plain.folders, ahead.folders);
    // The comparison counts as 1 in folder mode. File lengths do not matter there, so t3.mp3 costs
    // no message and the unreadable b4 is the one failure left.
    EXPECT_EQ(plain.host.messages.size(), 2u - (mode == IndexMode::kFoldersOnly));
  }
}

}  // namespace
}  // namespace vellorin::engine
