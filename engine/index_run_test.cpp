#include "engine/index_run.h"

#include <algorithm>
#include <cerrno>

#include <gtest/gtest.h>

#include "engine/test_host.h"
#include "platform/encoding.h"
#include "platform/fake_file_system.h"
#include "platform/file_system.h"
#include "platform/test_printing.h"

namespace vellorin::engine {
namespace {

using platform::ErrorFromCode;
using platform::FakeFileSystem;

// The default pattern "(index) %1.txt" with %1 replaced by the folder's last name, music.
const char kIndex[] = "/music/(index) music.txt";

// An index file's expected bytes: separators of the platform, system encoding.
std::string Out(const std::string& utf8) { return platform::ToSystemEncoding(Native(utf8)); }

class CreateIndexTest : public ::testing::Test {
 protected:
  CreateIndexTest() {
    fs.AddFile("/music/intro.mp3", 1000);
    fs.SetModified("/music/intro.mp3", 1000000000);
    fs.AddFile("/music/Rock/solo.mp3", 234567);
    fs.AddFile("/music/Rock/Live/gig.mp3", 1000000);
    fs.AddFile("/music/Jazz/swing.mp3", 1);
    inputs.folder = Native("/music");
    inputs.mask = "*.mp3";
    inputs.recursive = true;
    inputs.file_pattern = "(index) %1.txt";
    inputs.template_text = "%0\r\n";
  }

  IndexOutcome Run() {
    services.host = &host;
    services.fs = &fs;
    services.clock = &clock;
    services.group_separator = " ";
    RunOptions options = MakeRunOptions(inputs);
    options.read_ahead_threads = read_ahead_threads;
    return CreateIndex(options, state, services);
  }

  FakeFileSystem fs;
  FixedClock clock;
  TestHost host;
  IndexState state;
  RunInputs inputs;
  unsigned read_ahead_threads = 0;
  RunServices services;
};

TEST_F(CreateIndexTest, WritesTheDefaultStyleTemplateAndReports) {
  inputs.template_text =
      "Индекс для \"%1\":\r\n%0\r\nОбщий размер: %8, Количество: %9\r\n"
      "_____\r\nИндекс создан %2.%3.%5 @ %7\r\nVellorin 1.0\r\n";
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  // The template ends in CR LF, which leaves an empty last line; it is written too, hence the
  // doubled CR LF at the end.
  EXPECT_EQ(fs.Content(kIndex),
            Out("Индекс для \"music\":\r\nintro.mp3\r\nRock/solo.mp3\r\nRock/Live/gig.mp3\r\n"
                "Jazz/swing.mp3\r\nОбщий размер: 1 235 568 байт, Количество: 4\r\n_____\r\n"
                "Индекс создан 05.03.2005 @ 09:07:03\r\nVellorin 1.0\r\n\r\n"));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            (Message{"Создание индекса завершено, обработано 4 файлов и 3 папок.\r\n"
                     "Данные записаны в файл " +
                         Native(kIndex),
                     "Vellorin", BoxStyle::kInformation}));
  EXPECT_EQ(host.statuses, (std::vector<RunStatus>{RunStatus::kSaving, RunStatus::kDone}));
  EXPECT_EQ(kSavingStatus, std::string("Сохранение данных в файл, ждите..."));
  EXPECT_EQ(kDoneStatus, std::string("Создание индекса завершено"));
  // Once the walk is over, the display moves on from the last file walked, swing.mp3, to the index
  // file's own name.
  EXPECT_EQ(host.objects.back(), "(index) music.txt");
  EXPECT_EQ(state.total_size, 1235568);
}

struct TemplateCase {
  std::string templ;
  std::string expected;
  bool stored = false;  // the entries go through a scratch file
};

void PrintTo(const TemplateCase& c, std::ostream* os) {
  *os << platform::testing::Escaped(c.templ);
}

class TemplateTest : public CreateIndexTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateTest, WritesLinesAsTheTemplateSays) {
  // A name holding "%0" shows that inserted names are not searched for codes again. Without
  // recursion the run has two entries and a total of 1000 + 0 bytes.
  fs.AddFile("/music/%0 odd.mp3", 0);
  inputs.recursive = false;
  inputs.template_text = GetParam().templ;
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  EXPECT_EQ(fs.Content(kIndex), Out(GetParam().expected));
  // Entries go through a scratch file exactly when a line after the walk
  // needs them, and it is gone once the run is over.
  EXPECT_EQ(fs.ScratchFilesOpened(), GetParam().stored ? 1 : 0);
  EXPECT_EQ(fs.ScratchFilesOpen(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateTest,
    ::testing::Values(
        TemplateCase{"", ""}, TemplateCase{"%0\r\n", "intro.mp3\r\n%0 odd.mp3\r\n\r\n"},
        TemplateCase{"[%0|%0]", "[intro.mp3|intro.mp3]\r\n[%0 odd.mp3|%0 odd.mp3]\r\n"},
        // A lone CR or LF does not split the template.
        TemplateCase{"a\rb\nc", "a\rb\nc\r\n"},
        // "%%0": the parameter scan steps over "%%", the entry search finds "%0".
        TemplateCase{"%%0", "%intro.mp3\r\n%%0 odd.mp3\r\n"},
        TemplateCase{"%9 of %8", "2 of 1 000 байт\r\n"},
        // Lines up to the first entry line that read nothing the walk
        // changes are written before it, the entries during it.
        TemplateCase{"%1:\r\n%0\r\n%9, %8\r\n",
                     "music:\r\nintro.mp3\r\n%0 odd.mp3\r\n2, 1 000 байт\r\n\r\n"},
        // A count, a total or the clock before the entries: they are
        // kept until the walk is over.
        TemplateCase{"n=%9\r\n%0", "n=2\r\nintro.mp3\r\n%0 odd.mp3\r\n", true},
        TemplateCase{"%0 @ %7", "intro.mp3 @ 09:07:03\r\n%0 odd.mp3 @ 09:07:03\r\n", true},
        // A second entry line repeats every entry.
        TemplateCase{"%0\r\n-\r\n<%0>",
                     "intro.mp3\r\n%0 odd.mp3\r\n-\r\n<intro.mp3>\r\n<%0 odd.mp3>\r\n", true},
        // A value that changes may make or unmake a "%0" with the "%"
        // before it.
        TemplateCase{"%%%9%0", "%%2intro.mp3\r\n%%2%0 odd.mp3\r\n", true},
        TemplateCase{"%0\r\n%%%6",
                     "intro.mp3\r\n%0 odd.mp3\r\n%intro.mp39:07\r\n%%0 odd.mp39:07\r\n", true},
        // Texts that only look like fields stay as written and make no entry line.
        TemplateCase{"%{nam} %{name|xml} %%{name} %{name",
                     "%{nam} %{name|xml} %%{name} %{name\r\n"},
        // Fields make an entry line; streamed, and after the walk from the
        // kept facts (1000 bytes at 2001-09-09 01:46:40 UTC).
        TemplateCase{"%{name};%{size};%{date} %{time}",
                     "intro.mp3;1000;09.09.2001 01:46:40\r\n%0 odd.mp3;0;01.01.1970 00:00:00\r\n"},
        TemplateCase{"%9\r\n%{ext}|%{size}|%{time}|%{path|json}",
                     "2\r\nmp3|1000|01:46:40|intro.mp3\r\nmp3|0|00:00:00|%0 odd.mp3\r\n", true},
        TemplateCase{"%0\r\n[%{name|csv}]",
                     "intro.mp3\r\n%0 odd.mp3\r\n[intro.mp3]\r\n[%0 odd.mp3]\r\n", true},
        // A braced total before the entries is kept until the walk is over
        // as %8 is; a braced folder name is not.
        TemplateCase{"%{8|human}\r\n%{size|human}", "1000 байт\r\n1000 байт\r\n0 байт\r\n", true},
        TemplateCase{"%{1|html}\r\n%0", "music\r\nintro.mp3\r\n%0 odd.mp3\r\n"}));

TEST_F(CreateIndexTest, KeptFieldsKeepFolderAndSizeOfEveryEntry) {
  fs.SetModified("/music/Rock/solo.mp3", 86399);
  inputs.template_text = "%9\r\n%{dir}|%{name}|%{size}|%{time}";
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  EXPECT_EQ(fs.Content(kIndex),
            Out("4\r\n|intro.mp3|1000|01:46:40\r\nRock|solo.mp3|234567|23:59:59\r\n"
                "Rock/Live|gig.mp3|1000000|00:00:00\r\nJazz|swing.mp3|1|00:00:00\r\n"));
}

// Folders carry their times only when the template shows them: a folder index
// without date or time asks nothing more than the listing.
TEST_F(CreateIndexTest, FolderTimesAreQueriedOnlyWhenShown) {
  fs.SetModified("/music/Rock", 1000000000);
  inputs.mode = IndexMode::kFoldersOnly;
  inputs.recursive = false;
  for (const std::string templ : {"%0", "%{name};%{size}"}) {
    inputs.template_text = templ;
    ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  }
  EXPECT_EQ(fs.AttributeLog(), std::vector<std::string>{});
  inputs.template_text = "%{name};%{size};%{date}";
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  EXPECT_EQ(fs.Content(kIndex), Out("Rock;;09.09.2001\r\nJazz;;01.01.1970\r\n"));
  EXPECT_EQ(fs.AttributeLog(), Native(std::vector<std::string>{"/music/Rock", "/music/Jazz"}));
}

// Several masks: a file that matches two of them is listed once, in the
// folder's order; the mask history is not the engine's.
TEST_F(CreateIndexTest, SeveralMasksListEachFileOnce) {
  fs.AddFile("/music/cover.jpg", 5);
  fs.AddFile("/music/notes.txt", 7);
  inputs.mask = " *.JPG ; intro.*;*.mp3 ";
  inputs.recursive = false;
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  EXPECT_EQ(fs.Content(kIndex), Out("intro.mp3\r\ncover.jpg\r\n\r\n"));
  EXPECT_EQ(state.total_size, 1005);
}

TEST_F(CreateIndexTest, FolderNameHoldingTheEntryCodeMakesAnEntryLine) {
  fs.AddFile("/x%0/a.txt", 1);
  fs.AddFile("/x%0/b.txt", 1);
  inputs.folder = Native("/x%0");
  inputs.mask = "*.*";
  inputs.template_text = "%1";
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  // In the template, %1 becomes "x%0" and its "%0" then takes each entry, giving "xa.txt". In the
  // file name the same text stays literal.
  EXPECT_EQ(fs.Content("/x%0/(index) x%0.txt"), "xa.txt\r\nxb.txt\r\n");
}

// Totals past 2^63 bytes (sparse files make them cheap) stay exact and
// positive, in the folders' sums too.
TEST_F(CreateIndexTest, TotalsPastSixtyThreeBitsAreExact) {
  fs.AddFolder("/huge");
  // Three files of 2^62 bytes make 13 835 058 055 282 163 712, above the signed 64-bit limit of 9
  // 223 372 036 854 775 807. The third lies in a subfolder, so it arrives through that folder's
  // own sum.
  const std::int64_t four_eib = std::int64_t(1) << 62;
  fs.AddFile("/huge/a.mp3", four_eib);
  fs.AddFile("/huge/b.mp3", four_eib);
  fs.AddFile("/huge/sub/c.mp3", four_eib);
  inputs.folder = Native("/huge");
  inputs.template_text = "%8";
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  EXPECT_EQ(fs.Content("/huge/(index) huge.txt"), Out("13 835 058 055 282 163 712 байт\r\n"));
}

TEST_F(CreateIndexTest, EmptyFolderDropsEntryLines) {
  fs.AddFolder("/empty");
  inputs.folder = Native("/empty");
  inputs.template_text = "head\r\n%0\r\n%9";
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  // With no entries the "%0" line vanishes altogether and leaves no blank line between "head" and
  // the count.
  EXPECT_EQ(fs.Content("/empty/(index) empty.txt"), "head\r\n0\r\n");
  EXPECT_NE(host.messages.at(0).text.find("обработано 0 файлов и 0 папок."), std::string::npos);
}

struct NameCase {
  std::string pattern;
  IndexMode mode;
  std::string name;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << platform::testing::Escaped(c.pattern) << ", ";
  PrintTo(c.mode, os);
}

class FileNameTest : public CreateIndexTest, public ::testing::WithParamInterface<NameCase> {};

// Counters are still 0 when the name is built, so "%9" gives 0 although the walk later finds four
// files. "%0" has no entry to stand for and stays literal. Colons and slashes become "_", so
// "../up/%1" names a file inside the folder instead of leading out of it.
TEST_P(FileNameTest, NameIsExpandedBeforeTheWalkAndCleaned) {
  inputs.file_pattern = GetParam().pattern;
  inputs.mode = GetParam().mode;
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  EXPECT_TRUE(fs.Content("/music/" + GetParam().name).has_value()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameTest,
    ::testing::Values(NameCase{"%0 %9 %8.txt", IndexMode::kFilesByMask, "%0 0 0 байт.txt"},
                      NameCase{"%8 %9", IndexMode::kFoldersOnly, "н_д 0"},
                      NameCase{"%7", IndexMode::kFilesByMask, "09_07_03"},
                      NameCase{"../up/%1", IndexMode::kFilesByMask, ".._up_music"}));

TEST_F(CreateIndexTest, AskFlagAndExistingFile) {
  fs.AddFile(kIndex, 3, "old");
  inputs.ask_overwrite = true;
  host.answers = {false};
  EXPECT_EQ(Run(), IndexOutcome::kDeclined);
  EXPECT_EQ(fs.Content(kIndex), "old");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            (Message{"Файл индекса \"" + Native(kIndex) + "\" уже существует, перезаписать?",
                     "Vellorin", BoxStyle::kQuestion}));
  EXPECT_EQ(host.refreshes, 0) << "nothing is walked after a refusal";

  host.answers = {true};
  EXPECT_EQ(Run(), IndexOutcome::kCompleted);
  EXPECT_NE(fs.Content(kIndex), "old");
}

TEST_F(CreateIndexTest, NoQuestionWhenFlagClearOrFileUnreadable) {
  fs.AddFile(kIndex, 3, "old");
  EXPECT_EQ(Run(), IndexOutcome::kCompleted);  // flag clear
  // Existence is tested by opening the file for reading, so an unreadable index counts as absent
  // and is replaced without a question, even with the flag set.
  fs.MakeUnreadable(kIndex);
  inputs.ask_overwrite = true;
  EXPECT_EQ(Run(), IndexOutcome::kCompleted);
  for (const auto& box : host.messages) EXPECT_EQ(box.style, BoxStyle::kInformation);
}

TEST_F(CreateIndexTest, OpenFailureReportsAndKeepsTheWalk) {
  // A failure to open the output does not cut the walk short: all four files are still counted,
  // and the error is reported without a saving status.
  fs.FailOpenForOutput(kIndex, ErrorFromCode(EACCES));
  EXPECT_EQ(Run(), IndexOutcome::kFileError);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Ошибка работы с файлом индекса: " + ErrorFromCode(EACCES).description);
  EXPECT_EQ(host.messages[0].style, BoxStyle::kCritical);
  EXPECT_EQ(state.file_count, 4) << "the walk ran and counted";
  EXPECT_TRUE(host.statuses.empty());
}

TEST_F(CreateIndexTest, EmptyPatternNamesTheFolderItself) {
  // An empty name leaves only the folder's path, which can't be read as an existing file and can't
  // be opened for writing either.
  inputs.file_pattern = "";
  inputs.ask_overwrite = true;
  EXPECT_EQ(Run(), IndexOutcome::kFileError);
  ASSERT_EQ(host.messages.size(), 1u) << "no question, only the failure";
  EXPECT_EQ(host.messages[0].style, BoxStyle::kCritical);
}

// A name longer than the folder takes is cut to fit, before its extension,
// and the question and the summary name the file used; the summary says the
// name was cut. A name that fits is left alone.
TEST_F(CreateIndexTest, ANameTooLongForTheFolderIsCutToFit) {
  fs.SetNameLimit(12);
  const std::string used = Native("/music/(index) .txt");
  fs.AddFile(used, 3, "old");
  inputs.ask_overwrite = true;
  inputs.recursive = false;
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  EXPECT_EQ(fs.Content(used), Out("intro.mp3\r\n\r\n"));
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0], ReplaceQuestion(used));
  EXPECT_EQ(host.messages[1], Summary(state.file_count, state.folder_count, used, true));
  EXPECT_TRUE(host.messages[1].text.ends_with("\r\nДанные записаны в файл " + used +
                                              "\r\nИмя файла сокращено до допустимой длины."));

  host = TestHost{};
  state = IndexState{};
  inputs.ask_overwrite = false;
  fs.SetNameLimit(17);  // "(index) music.txt" fits exactly
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  EXPECT_EQ(host.messages.back(),
            Summary(state.file_count, state.folder_count, Native(kIndex), false));
  EXPECT_EQ(fs.Content(kIndex), Out("intro.mp3\r\n\r\n"));
}

TEST_F(CreateIndexTest, WriteOrCommitFailureLeavesTheEarlierIndexIntact) {
  fs.AddFile(kIndex, 3, "old");
  // A first line of 3 MiB takes the output well past the 1 MiB after which writes are made to
  // fail, so the failure strikes with part of the index already written.
  inputs.template_text = std::string(3 << 20, 'x') + "\r\n%0";
  fs.FailWriteAfter(1 << 20, ErrorFromCode(ENOSPC));
  EXPECT_EQ(Run(), IndexOutcome::kFileError);
  EXPECT_EQ(fs.Content(kIndex), "old");
  EXPECT_EQ(host.messages.back().text,
            "Ошибка работы с файлом индекса: " + ErrorFromCode(ENOSPC).description);
  EXPECT_EQ(host.statuses.size(), 1u) << "no finish display after a failure";

  // Lifts the write limit so that the second run gets as far as the commit and fails there.
  fs.FailWriteAfter(SIZE_MAX, {});
  fs.FailCommit(ErrorFromCode(EIO));
  EXPECT_EQ(Run(), IndexOutcome::kFileError);
  EXPECT_EQ(fs.Content(kIndex), "old");
}

// A run stopped at any moment, walking or writing, leaves the folder as it
// was and shows nothing more.
TEST_F(CreateIndexTest, StoppedRunWritesNothingAndKeepsTheEarlierIndex) {
  fs.AddFile(kIndex, 3, "old");
  inputs.template_text = std::string(3 << 20, 'x') + "\r\n%0";
  for (unsigned threads : {0u, 3u}) {
    // The full run's log, to stop at each of its moments in turn.
    read_ahead_threads = threads;
    services.stop = {};
    TestHost full;
    std::swap(full, host);
    ASSERT_EQ(Run(), IndexOutcome::kCompleted);
    std::swap(full, host);
    fs.AddFile(kIndex, 3, "old");
    const std::vector<std::string> files = fs.Files();
    // Every moment before the run is done: once the index is committed there
    // is nothing left to stop.
    const std::size_t done =
        std::find(full.log.begin(), full.log.end(), std::string("status:") + kDoneStatus) -
        full.log.begin();
    ASSERT_LT(done, full.log.size());
    for (std::size_t at = 1; at <= done; ++at) {
      host = TestHost{};
      host.stop_at_log_size = at;
      services.stop = host.stop.get_token();
      SCOPED_TRACE(full.log[at - 1] + " with threads " + std::to_string(threads));
      EXPECT_EQ(Run(), IndexOutcome::kCancelled);
      EXPECT_TRUE(fs.Content(kIndex) == "old");
      EXPECT_EQ(fs.Files(), files);
      EXPECT_TRUE(host.messages.empty());
      EXPECT_LE(host.log.size(), at + 2) << "the run ends at the next entry";
    }
  }
}

// A stop while the new index reaches the disk, the slow part of its commit,
// still keeps the earlier index and leaves nothing.
TEST_F(CreateIndexTest, StopWhileTheIndexIsSyncedKeepsTheEarlierIndex) {
  fs.AddFile(kIndex, 3, "old");
  const std::vector<std::string> files = fs.Files();
  std::stop_source stop;
  services.stop = stop.get_token();
  // The request arrives inside the sync, after the content is written, so the token has to be
  // checked again between the sync and the replacement of the old file.
  fs.OnSync([&] { stop.request_stop(); });
  EXPECT_EQ(Run(), IndexOutcome::kCancelled);
  EXPECT_TRUE(fs.Content(kIndex) == "old");
  EXPECT_EQ(fs.Files(), files);
  EXPECT_TRUE(host.messages.empty());
}

// The entries' scratch file is made where the program may make one: in the
// folder, else in the temporary folder, else in memory. The index is the same
// each way.
TEST_F(CreateIndexTest, ScratchFileIsMadeWhereverTheProgramMay) {
  const std::string folder = AddBackslash(Native("/music"));
  const std::string temporary = platform::TemporaryFolder();
  fs.AddFolder(temporary);
  inputs.recursive = false;
  inputs.template_text = "%9\r\n%0";
  // Each round, one place more refuses.
  const std::vector<std::string> used[] = {{folder}, {folder, temporary}, {folder, temporary}};
  for (int round = 0; round < 3; ++round) {
    if (round == 1) fs.FailOpenScratch(ErrorFromCode(EACCES), folder);
    if (round == 2) fs.FailOpenScratch(ErrorFromCode(EACCES), temporary);
    state = IndexState{};
    ASSERT_EQ(Run(), IndexOutcome::kCompleted) << round;
    EXPECT_EQ(fs.Content(kIndex), Out("1\r\nintro.mp3\r\n")) << round;
    EXPECT_EQ(fs.ScratchFolders(), used[round]) << round;
    EXPECT_EQ(fs.ScratchFilesOpen(), 0);
  }
}

// A folder that takes no new file and a full temporary folder: the entries
// go on in memory, and the index is whole.
TEST_F(CreateIndexTest, AFullTemporaryFolderLeavesTheEntriesInMemory) {
  const std::string temporary = platform::TemporaryFolder();
  fs.AddFolder(temporary);
  fs.FailOpenScratch(ErrorFromCode(EACCES), AddBackslash(Native("/music")));
  fs.FailScratchWriteAfter(0, ErrorFromCode(ENOSPC), temporary);
  inputs.template_text = "%9\r\n%0";
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  EXPECT_EQ(fs.Content(kIndex),
            Out("4\r\nintro.mp3\r\nRock/solo.mp3\r\nRock/Live/gig.mp3\r\nJazz/swing.mp3\r\n"));
  EXPECT_EQ(fs.ScratchFolders(), std::vector<std::string>{temporary});
  EXPECT_TRUE(host.messages.size() == 1 && host.messages[0].style == BoxStyle::kInformation);
}

// The run adds to the counts it is given: 10 + 4 gives 14, in state and in the text of %9. A
// caller wanting fresh numbers must clear the state first.
TEST_F(CreateIndexTest, CountersAreNotResetByTheRun) {
  state.file_count = 10;
  state.folder_count = 1;
  inputs.template_text = "%9";
  ASSERT_EQ(Run(), IndexOutcome::kCompleted);
  EXPECT_EQ(fs.Content(kIndex), "14\r\n");
  EXPECT_EQ(state.file_count, 14);
}

TEST(AddBackslashTest, AddsOneSeparator) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "/"}, {"/", "/"}, {"/a", "/a/"}, {"/a/", "/a/"}};
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(AddBackslash(Native(text)), Native(expected)) << text;
}

}  // namespace
}  // namespace vellorin::engine
