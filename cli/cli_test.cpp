/*
 * Drives the command line from arguments to exit status and captured output. Most tests fill a
 * FakeFileSystem with a tree under kM, pass it to Invoke, and then compare the status, both output
 * streams and the files the fake holds afterwards. A fake reused for several runs keeps what
 * earlier runs wrote, so the order of runs inside a test matters. Saved settings reach a run
 * through a MemoryStore passed by pointer. StreamIndexFile and RunReportingExhaustion are
 * exercised directly, without Invoke.
 */
#include "cli/cli.h"
#include "cli/cli_test_support.h"
#include "cli/stream_index_file.h"

#include <cerrno>
#include <new>
#include <sstream>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/app_info.h"
#include "platform/encoding.h"
#include "platform/fake_file_system.h"
#include "platform/test_printing.h"
#include "settings/memory_store.h"
#include "settings/settings.h"

namespace vellorin::cli {
namespace {

// The fake tree's folder as the CLI makes it absolute on this platform.
const std::string kM = platform::MakeAbsolute("/m");

// One fake serves the runs in order. The declined runs must come before the -y run, because the
// index holds "old" only until a run replaces it.
TEST(CliTest, ExitStatuses) {
  platform::FakeFileSystem fake;
  fake.AddFile(kM + "/a.mp3", 1);
  fake.AddFile(kM + "/bad/b.mp3", 1);
  fake.AddFile(kM + "/file.txt", 1);
  fake.AddFile(kM + "/(index) m.txt", 1, "old");
  fake.FailListing(kM + "/bad", platform::ErrorFromCode(EACCES));

  // The arguments are wrong in four ways: an unknown option, -m with no value after it, no folder
  // at all, and two folders.
  EXPECT_EQ(Invoke({"--bogus", kM}, fake).status, kExitUsage);
  EXPECT_EQ(Invoke({"-m"}, fake).status, kExitUsage);
  EXPECT_EQ(Invoke({}, fake).status, kExitUsage);
  EXPECT_EQ(Invoke({"/m", kM}, fake).status, kExitUsage);
  CliResult missing = Invoke({kM + "/nowhere"}, fake);
  EXPECT_EQ(missing.status, kExitUsage);
  EXPECT_EQ(missing.err,
            "Недопустимая папка! \"" + platform::MakeAbsolute(kM + "/nowhere") + "\"\n");
  // A path that exists but is a file is refused like a missing folder.
  EXPECT_EQ(Invoke({kM + "/file.txt"}, fake).status, kExitUsage);

  // Not a terminal and no -y: the overwrite question is answered No, and
  // standard error says so.
  const std::string question = "Файл индекса \"" + kM + platform::PathSeparator() +
                               "(index) m.txt\" уже существует, перезаписать?\n";
  const CliResult declined = Invoke({"--ask", kM}, fake);
  EXPECT_EQ(declined.status, kExitDeclined);
  EXPECT_EQ(declined.err, question +
                              "vellorin-cli: вопрос задать нельзя (стандартный ввод - не "
                              "терминал), поэтому файл оставлен как есть; -y отвечает \"Да\".\n");
  // With "-t -" standard input holds the template, so no answer could be read from it and the
  // reason given differs from the one above.
  EXPECT_EQ(Invoke({"--ask", "-t", "-", kM}, fake).err,
            question +
                "vellorin-cli: вопрос задать нельзя (со стандартного ввода читается "
                "шаблон), поэтому файл оставлен как есть; -y отвечает \"Да\".\n");
  EXPECT_EQ(fake.Content(kM + "/(index) m.txt"), "old");
  // On a terminal it is asked there.
  const CliResult asked =
      Invoke({"--ask", kM}, fake, nullptr, "n\n", Terminals{true, false, false});
  EXPECT_EQ(asked.status, kExitDeclined);
  // The prompt follows the question on the same line, so the line end that closes question is cut
  // off before comparing.
  EXPECT_EQ(asked.err, question.substr(0, question.size() - 1) + " [д/Н] ");

  // Only -r brings the walk to /bad, whose listing fails. The -y wins over --ask, so the existing
  // index is replaced without a question.
  CliResult folder_error = Invoke({"-r", "--ask", "-y", kM}, fake);
  EXPECT_EQ(folder_error.status, kExitFolderErrors);
  // rfind with position 0 tests for a prefix; the code, text and folder after it are checked in
  // full by EachFolderFailureLineNamesItsFolder.
  EXPECT_EQ(folder_error.err.rfind("Unexpected Error: Error: ", 0), 0u) << folder_error.err;
  // Without -r the failing subfolder is not listed, so the same tree completes; without --ask the
  // existing index is replaced silently.
  EXPECT_EQ(Invoke({kM}, fake).status, kExitCompleted);

  fake.FailOpenForOutput(kM + "/(index) m.txt", platform::ErrorFromCode(EACCES));
  CliResult file_error = Invoke({kM}, fake);
  EXPECT_EQ(file_error.status, kExitFileError);
  EXPECT_EQ(file_error.err.rfind("Ошибка работы с файлом индекса: ", 0), 0u);
  // A run whose index cannot be opened must not print a summary that claims success.
  EXPECT_EQ(file_error.out, "");
}

// The answer typed on a terminal: y, yes, д or да in any letter case (the
// Cyrillic ones too, whatever the locale's letter rules), else No.
// --stdout: the index goes to standard output, nothing is asked or written
// in the folder, and the summary goes to standard error.
TEST(CliTest, StdoutTakesTheIndexAndStandardErrorTheSummary) {
  platform::FakeFileSystem fake;
  fake.AddFile(kM + "/a.mp3", 12);
  fake.AddFile(kM + "/(index) m.txt", 1, "old");
  // The mask keeps the old index file, which is also in the folder, out of the listing. --ask has
  // no effect because no file is to be replaced.
  const CliResult result = Invoke({"--stdout", "--ask", "-m", "*.mp3", "-t", "-", kM}, fake,
                                  nullptr, "%{name};%{size}\n%9\n");
  EXPECT_EQ(result.status, kExitCompleted);
  // The template's lines end with LF but the index's with CR LF; 12 is the size a.mp3 was added
  // with.
  EXPECT_EQ(result.out, "a.mp3;12\r\n1\r\n");
  EXPECT_EQ(result.err,
            "Создание индекса завершено, обработано 1 файлов и 0 папок.\n"
            "Данные записаны в файл -\n");
  EXPECT_EQ(fake.Content(kM + "/(index) m.txt"), "old");
  // The two files are those added above.
  EXPECT_EQ(fake.Files().size(), 2u) << "no file is written";
}

// A template file's lines each end the index's lines with CR LF: the line
// end at the file's end adds no empty line (an empty line before it does). A
// stored template is taken as the window holds it: its final CR LF is an
// empty last line.
TEST(CliTest, TheLineEndAtATemplateFilesEndEndsItsLastLine) {
  // Each pair is a template and the index it gives. "A\n%0\n\n" loses its last line end and leaves
  // three lines, the third empty, so the index closes with an empty line. "\n\n" leaves one line
  // end, which separates two empty lines, while "\n" leaves an empty template and so an empty
  // index.
  const std::pair<std::string, std::string> files[] = {{"A\n%0\n", "A\r\na.mp3\r\n"},
                                                       {"A\r\n%0\r\n", "A\r\na.mp3\r\n"},
                                                       {"A\n%0", "A\r\na.mp3\r\n"},
                                                       {"A\n%0\n\n", "A\r\na.mp3\r\n\r\n"},
                                                       {"\n\n", "\r\n\r\n"},
                                                       {"\n", ""},
                                                       {"", ""}};
  platform::FakeFileSystem fake;
  fake.AddFile(kM + "/a.mp3", 1);
  // --stdout writes nothing into the folder, so one fake can serve all pairs with a.mp3 still its
  // only file.
  for (const auto& [file, index] : files) {
    SCOPED_TRACE(platform::testing::Escaped(file));
    const CliResult r = Invoke({"--stdout", "-q", "-t", "-", kM}, fake, nullptr, file);
    EXPECT_EQ(r.status, kExitCompleted) << r.err;
    EXPECT_EQ(r.out, index);
  }
  settings::MemoryStore store;
  // This is the text of the second pair above, yet it gives one more empty line, because only a
  // template read as a file loses its final line end.
  store.values = {{settings::SectionKey("Template"), "A\r\n%0\r\n"}};
  EXPECT_EQ(Invoke({"--stdout", "-q", kM}, fake, &store).out, "A\r\na.mp3\r\n\r\n");
}

// A returned Error tests true when it holds a failure, so EXPECT_FALSE below means that the call
// succeeded.
TEST(StreamIndexFileTest, AFailingStreamIsAWriteFailure) {
  std::ostringstream out;
  StreamIndexFile file(out);
  EXPECT_FALSE(file.Write("abc"));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(out.str(), "abc");
  // badbit stays set until it is cleared, so Commit has to report the failure as well as the Write
  // before it.
  out.setstate(std::ios::badbit);
  EXPECT_TRUE(file.Write("d"));
  EXPECT_TRUE(file.Commit());
}

TEST(CliTest, AnswersTypedOnATerminal) {
  // The whole line has to match: "yess" and "y es" start like a yes but count as No. The empty
  // string stands for input that ends before anything is typed, which is also No.
  const struct {
    std::string typed;
    bool yes;
  } cases[] = {
      {"y\n", true},  {"Y\n", true},     {"yes\n", true},  {"YES\n", true},
      {"д\n", true},  {"Д\n", true},     {"да\n", true},   {"Да\n", true},
      {"ДА\n", true}, {"дА\n", true},    {"n\n", false},   {"\n", false},
      {"", false},    {"yess\n", false}, {"нет\n", false}, {"y es\n", false},
  };
  // A yes replaces the index, so each case needs a fresh fake that holds "old" again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    platform::FakeFileSystem fake;
    fake.AddFile(kM + "/a.mp3", 1);
    fake.AddFile(kM + "/(index) m.txt", 1, "old");
    const CliResult r =
        Invoke({"--ask", kM}, fake, nullptr, c.typed, Terminals{true, false, false});
    EXPECT_EQ(r.status, c.yes ? kExitCompleted : kExitDeclined) << r.err;
    // The old content must survive exactly when the answer is No, which ties the status to what
    // happened to the file.
    EXPECT_EQ(fake.Content(kM + "/(index) m.txt") == "old", !c.yes);
  }
}

TEST(CliTest, EachFolderFailureLineNamesItsFolder) {
  platform::FakeFileSystem fake;
  fake.AddFile(kM + "/a.mp3", 1);
  fake.AddFile(kM + "/bad/b.mp3", 1);
  // The files below the failing folders never get listed; adding them makes the folders exist for
  // the walk to find.
  fake.AddFile(kM + "/ok/deep/worse/c.mp3", 1);
  fake.FailListing(kM + "/bad", platform::ErrorFromCode(EACCES));
  fake.FailListing(kM + "/ok/deep/worse", platform::ErrorFromCode(ENOENT));
  const CliResult result = Invoke({"-r", "-q", kM}, fake);
  EXPECT_EQ(result.status, kExitFolderErrors);
  const char sep = platform::PathSeparator();
  // With -q standard error holds the failures alone, in the order the walk meets them. Each line
  // gives the code, its description and the full folder path with a separator at its end, so a
  // failure three levels down can still be located.
  EXPECT_EQ(result.err, "Unexpected Error: Error: " + std::to_string(EACCES) + " - " +
                            platform::ErrorFromCode(EACCES).description + ": " + kM + sep + "bad" +
                            sep + "\n" + "Unexpected Error: Error: " + std::to_string(ENOENT) +
                            " - " + platform::ErrorFromCode(ENOENT).description + ": " + kM + sep +
                            "ok" + sep + "deep" + sep + "worse" + sep + "\n");
}

TEST(CliTest, TemplateFileThatCannotBeReadIsNamed) {
  platform::FakeFileSystem fake;
  fake.AddFile(kM + "/a.mp3", 1);
  fake.AddFolder(kM + "/folder");
  // Naming a folder as the template gets its own wording, while a missing file below gets the
  // description of the system's error.
  const CliResult folder = Invoke({"-t", kM + "/folder", kM}, fake);
  EXPECT_EQ(folder.status, kExitUsage);
  EXPECT_EQ(folder.err,
            "vellorin-cli: не удаётся прочитать файл шаблона \"" + kM + "/folder\": это папка\n");
  const CliResult missing = Invoke({"-t", kM + "/none", kM}, fake);
  EXPECT_EQ(missing.status, kExitUsage);
  EXPECT_EQ(missing.err, "vellorin-cli: не удаётся прочитать файл шаблона \"" + kM +
                             "/none\": " + platform::ErrorFromCode(ENOENT).description + "\n");
  // An unreadable template stops the run before the index file is created.
  EXPECT_EQ(fake.Content(kM + "/(index) m.txt"), std::nullopt);
}

// Running out of memory outside the walk ends the run with a message; the
// index file being written is discarded.
TEST(CliTest, OutOfMemoryIsReportedAndLeavesNoIndex) {
  // Wraps the fake's output files so that the first Write throws, as an allocation failing in the
  // middle of the index would.
  class OutOfMemoryOnWrite : public platform::FakeFileSystem {
   public:
    std::unique_ptr<platform::OutputFile> OpenForOutput(const std::string& path,
                                                        platform::Error* error) override {
      class File : public platform::OutputFile {
       public:
        explicit File(std::unique_ptr<platform::OutputFile> file) : file_(std::move(file)) {}
        platform::Error Write(std::string_view) override { throw std::bad_alloc(); }
        // Forwards to the real file, so an index committed by mistake after the throw would
        // replace "old" and fail the last check.
        platform::Error Commit() override { return file_->Commit(); }

       private:
        std::unique_ptr<platform::OutputFile> file_;
      };
      std::unique_ptr<platform::OutputFile> file = FakeFileSystem::OpenForOutput(path, error);
      // When the base class cannot open the file, null is passed on with the error it has set, and
      // nothing is wrapped.
      return file ? std::make_unique<File>(std::move(file)) : nullptr;
    }
  } fake;
  fake.AddFile(kM + "/a.mp3", 1);
  fake.AddFile(kM + "/(index) m.txt", 1, "old");
  const CliResult result = Invoke({kM}, fake);
  EXPECT_EQ(result.status, kExitFileError);
  EXPECT_EQ(
      result.err,
      "vellorin-cli: " + platform::ErrorFromCode(platform::kErrorOutOfMemory).description + "\n");
  EXPECT_EQ(result.out, "");
  // The wrapped file was destroyed without a Commit, so the earlier index is untouched.
  EXPECT_EQ(fake.Content(kM + "/(index) m.txt"), "old");
}

// A system error out of the run is told in Russian, never in the library's
// English, and ends the run as a failed index.
TEST(CliTest, SystemErrorsAreReportedInRussian) {
  // Starting a thread reports resource_unavailable_try_again when the system has no room for one,
  // so that code has its own message; another code is told by its number.
  const struct {
    std::errc code;
    std::string said;
  } cases[] = {
      {std::errc::resource_unavailable_try_again,
       "vellorin-cli: системе не хватает ресурсов для нового потока\n"},
      {std::errc::operation_not_permitted,
       "vellorin-cli: системная ошибка " +
           std::to_string(std::make_error_code(std::errc::operation_not_permitted).value()) + "\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    // The lambda only throws, so its int return type has to be written out: it would otherwise be
    // deduced as void.
    const int status = RunReportingExhaustion(
        err, [&]() -> int { throw std::system_error(std::make_error_code(c.code)); });
    EXPECT_EQ(status, kExitFileError);
    EXPECT_EQ(err.str(), c.said);
  }
}

// Names go to a terminal with their control characters escaped, to a file or
// a pipe as they are; the index keeps every byte.
TEST(CliTest, HostileNamesOnATerminal) {
  // The C1 control U+009B is the two bytes C2 9B in UTF-8, and each is shown in octal: C2 is 302
  // and 9B is 233. Its literal is split before "2J" because a hex escape would take the 2 as a
  // further digit.
  const struct {
    std::string name, shown;
  } cases[] = {
      {"evil\x1b]2;PWNED\x07", "evil\\033]2;PWNED\\a"},
      {"line\nbreak", "line\\nbreak"},
      {"cr\rover", "cr\\rover"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\302\\2332J"},
      {"clear\x1b[2J\x1b[H", "clear\\033[2J\\033[H"},
  };
  const char sep = platform::PathSeparator();
  settings::MemoryStore store;
  // The %0 line repeats for each file, and the %1 line puts the folder's name into the index, so
  // the name's raw bytes can be checked there.
  store.values = {{settings::SectionKey("Template"), "%0\r\n%1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    platform::FakeFileSystem fake;
    const std::string folder = kM + "/" + c.name;
    fake.AddFile(folder + "/a.mp3", 1);
    fake.AddFile(folder + "/bad/b.mp3", 1);
    fake.FailListing(folder + "/bad", platform::ErrorFromCode(EACCES));
    // An index already there makes --ask put its question, which is one of the places where the
    // name is shown.
    fake.AddFile(folder + "/index.txt", 1, "old");
    const std::string index = kM + sep + c.name + sep + "index.txt";
    const std::string shown_index = kM + sep + c.shown + sep + "index.txt";

    const CliResult on_terminal = Invoke({"-r", "--ask", "-o", "index.txt", folder}, fake, &store,
                                         "y\n", Terminals{true, true, true});
    EXPECT_EQ(on_terminal.status, kExitFolderErrors) << on_terminal.err;
    for (const std::string* stream : {&on_terminal.out, &on_terminal.err}) {
      std::string text = *stream;
      // The progress line's own redraw is the only sequence.
      for (std::size_t at; (at = text.find("\r\x1b[K")) != std::string::npos;) text.erase(at, 4);
      // The bytes are compared as unsigned, so the UTF-8 bytes of Cyrillic text, all 0x80 or
      // above, pass.
      for (unsigned char byte : text) {
        EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "raw control " << int(byte) << " in " << text;
      }
      // The loop above lets the C1 control through, since both its bytes are above 0x20, so it is
      // looked for separately.
      EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
    }
    EXPECT_NE(on_terminal.err.find("Файл индекса \"" + shown_index + "\""), std::string::npos)
        << on_terminal.err;
    EXPECT_NE(on_terminal.err.find(": " + kM + sep + c.shown + sep + "bad" + sep + "\n"),
              std::string::npos)
        << on_terminal.err;
    EXPECT_NE(on_terminal.out.find("Данные записаны в файл " + shown_index + "\n"),
              std::string::npos)
        << on_terminal.out;
    // Where the index is in the names' own encoding, it keeps every byte.
    if (platform::NativeIsSystemEncoding()) {
      // index.txt is listed because it existed before the run; the files in /bad are not, as its
      // listing failed.
      EXPECT_EQ(fake.Content(index), "a.mp3\r\nindex.txt\r\n" + c.name + "\r\n");
    }

    // No stream is a terminal here, so -y has to stand in for the typed answer, and both streams
    // must carry the name unescaped.
    const CliResult piped = Invoke({"-r", "-y", "-o", "index.txt", folder}, fake, &store);
    EXPECT_NE(piped.out.find("Данные записаны в файл " + index + "\n"), std::string::npos);
    EXPECT_NE(piped.err.find(": " + kM + sep + c.name + sep + "bad" + sep + "\n"),
              std::string::npos);
  }
}

TEST(CliTest, StoredOptionsAreTheDefaultsAndAreNeverWritten) {
  platform::FakeFileSystem fake;
  fake.AddFile(kM + "/a.mp3", 1);
  fake.AddFile(kM + "/stored.txt", 1, "old");
  settings::MemoryStore store;
  store.values = {{settings::SectionKey("File"), "stored.txt"},
                  {settings::SectionKey("Template"), "T:%0"},
                  {settings::SectionKey("AskOverwrite"), "1"}};

  // The question stored as wanted cannot be asked without a terminal, so the run declines.
  EXPECT_EQ(Invoke({kM}, fake, &store).status, kExitDeclined) << "stored ask flag";
  EXPECT_EQ(Invoke({"--no-ask", kM}, fake, &store).status, kExitCompleted);
  // The stored template is applied to both files, the old index among them.
  EXPECT_EQ(fake.Content(kM + "/stored.txt"), "T:a.mp3\r\nT:stored.txt\r\n");
  // other.txt does not exist, so the stored ask flag asks nothing; "-t -"
  // reads the template from standard input.
  EXPECT_EQ(Invoke({"-o", "other.txt", "-t", "-", kM}, fake, &store, "X\nY").status,
            kExitCompleted);
  // The template has no field for a file, so its two lines appear once each, whatever the folder
  // holds.
  EXPECT_EQ(fake.Content(kM + "/other.txt"), "X\r\nY\r\n");
  // Options given on the command line hold for their run only and must not be saved.
  EXPECT_EQ(store.writes, 0);
}

// A store too large to read gives the built-in defaults, and a run says so
// once; a store read in full says nothing.
TEST(CliTest, AStoreTooLargeToReadIsNamedOnce) {
  platform::FakeFileSystem fake;
  fake.AddFile(kM + "/a.mp3", 1);
  settings::MemoryStore store;
  store.location = "/home/u/.config/Vellorin/Vellorin.ini";
  for (bool too_large : {false, true}) {
    store.too_large = too_large;
    const CliResult run = Invoke({"-q", "-o", "i.txt", kM}, fake, &store);
    EXPECT_EQ(run.status, kExitCompleted);
    // The warning appears even under -q, since the run is then using other options than the saved
    // ones.
    EXPECT_EQ(run.err, too_large ? "vellorin-cli: не удалось прочитать сохранённые настройки "
                                   "\"/home/u/.config/Vellorin/Vellorin.ini\" (файл слишком "
                                   "велик), используются настройки по умолчанию\n"
                                 : "");
  }
  // The store is still marked too large from the last pass, but --help makes no index and so gives
  // no warning.
  EXPECT_EQ(Invoke({"--help"}, fake, &store).err, "");
}

}  // namespace
}  // namespace vellorin::cli
