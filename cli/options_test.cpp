/*
 * Checks the command line at two levels: what ParseArguments makes of the words, and how a whole
 * run started through Invoke ends. The first test walks a table whose rows pair arguments with the
 * expected options or error text and with the exit status of a run. The second compares the output
 * of --help with a settings store and without one, and checks --version. Both run on a
 * FakeFileSystem.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "cli/cli_test_support.h"
#include "platform/app_info.h"
#include "platform/fake_file_system.h"
#include "settings/memory_store.h"

namespace vellorin::cli {
namespace {

// Options with the given changes from the defaults.
CliOptions With(void (*change)(CliOptions&)) {
  // Starting from the defaults lets a row state only what its arguments change. CliOptions
  // compares memberwise, so an option set by mistake fails the row as well.
  CliOptions o;
  change(o);
  return o;
}

// An empty error means only that the words parse. The run may still fail: "-" parses as a folder
// name, yet ends in kExitUsage because no such folder exists.
struct Case {
  std::vector<std::string> args;
  CliOptions parsed;  // when error is empty
  std::string error;
  int status;  // of a whole run, on a tree where "/m" is a folder
};

// Each argument list against what it parses to and how a run ends. "/m" is
// the folder of the fake tree; "-" and "-r" name folders that do not exist.
TEST(OptionsTest, GnuConventions) {
  // Abbreviations depend on the whole table of long options: "--std" works because only --stdout
  // begins so, while "--n" fits both --name and --no-ask. A new long option can therefore turn a
  // passing row into an ambiguous one.
  const Case cases[] = {
      {{"/m"}, With([](CliOptions& o) { o.folder = "/m"; }), "", kExitCompleted},
      {{"-rq", "/m"},
       With([](CliOptions& o) { o.recursive = o.quiet = true, o.folder = "/m"; }),
       "",
       kExitCompleted},
      {{"-m*.mp3", "/m"},
       With([](CliOptions& o) { o.mask = "*.mp3", o.folder = "/m"; }),
       "",
       kExitCompleted},
      {{"-m", "*.mp3", "/m"},
       With([](CliOptions& o) { o.mask = "*.mp3", o.folder = "/m"; }),
       "",
       kExitCompleted},
      {{"--mask=*.mp3", "/m"},
       With([](CliOptions& o) { o.mask = "*.mp3", o.folder = "/m"; }),
       "",
       kExitCompleted},
      {{"--std", "-m", "*.mp3;*.ogg", "/m"},
       With([](CliOptions& o) { o.to_stdout = true, o.mask = "*.mp3;*.ogg", o.folder = "/m"; }),
       "",
       kExitCompleted},
      {{"--mask", "-r", "/m"},
       With([](CliOptions& o) { o.mask = "-r", o.folder = "/m"; }),
       "",
       kExitCompleted},
      // A bundle may end in an option that takes the rest as its value.
      {{"-frm*.avi", "/m"},
       With([](CliOptions& o) {
         // f and r take no value, so getopt_long goes on to the next letter; m has a colon in
         // kShortOptions and takes "*.avi", the rest of the word.
         o.folders_only = o.recursive = true, o.mask = "*.avi", o.folder = "/m";
       }),
       "",
       kExitCompleted},
      // Options after FOLDER, and abbreviated long options.
      {{"/m", "-r", "--fold", "--qui"},
       With([](CliOptions& o) { o.recursive = o.folders_only = o.quiet = true, o.folder = "/m"; }),
       "",
       kExitCompleted},
      {{"--name=", "/m"},
       With([](CliOptions& o) { o.name_pattern = "", o.folder = "/m"; }),
       "",
       kExitFileError},  // the path is the folder itself
      {{"-o", "x %1.txt", "--template", "-", "/m"},
       With([](CliOptions& o) {
         // The template "-" is read from standard input, for which the run below supplies "T\n".
         o.name_pattern = "x %1.txt", o.template_file = "-", o.folder = "/m";
       }),
       "",
       kExitCompleted},
      {{"--ask", "--no-ask", "/m"},
       With([](CliOptions& o) { o.ask = false, o.folder = "/m"; }),
       "",
       kExitCompleted},
      {{"--no-ask", "--ask", "-y", "/m"},
       With([](CliOptions& o) { o.ask = true, o.yes = true, o.folder = "/m"; }),
       "",
       kExitCompleted},
      // "--" ends the options; a lone "-" is a FOLDER.
      {{"--", "-r"}, With([](CliOptions& o) { o.folder = "-r"; }), "", kExitUsage},
      {{"-r", "--", "/m"},
       With([](CliOptions& o) { o.recursive = true, o.folder = "/m"; }),
       "",
       kExitCompleted},
      {{"-"}, With([](CliOptions& o) { o.folder = "-"; }), "", kExitUsage},
      {{}, CliOptions{}, "", kExitUsage},
      {{"--help"}, With([](CliOptions& o) { o.help = true; }), "", kExitCompleted},
      {{"-h", "/m"},
       With([](CliOptions& o) { o.help = true, o.folder = "/m"; }),
       "",
       kExitCompleted},
      {{"--version"}, With([](CliOptions& o) { o.version = true; }), "", kExitCompleted},
      // Errors.
      {{"-m"}, {}, "параметру -m нужно значение", kExitUsage},
      {{"-rm"}, {}, "параметру -m нужно значение", kExitUsage},
      {{"/m", "--mask"}, {}, "параметру --mask нужно значение", kExitUsage},
      {{"-x", "/m"}, {}, "неизвестный параметр -x", kExitUsage},
      {{"--ask", "-rx", "/m"}, {}, "неизвестный параметр -x", kExitUsage},
      {{"--bogus=1", "/m"}, {}, "неизвестный или неоднозначный параметр --bogus", kExitUsage},
      {{"--n", "/m"},
       {},
       "неизвестный или неоднозначный параметр --n",
       kExitUsage},  // --name, --no-ask
      {{"--folders=yes", "/m"}, {}, "параметр --folders не принимает значения", kExitUsage},
      {{"--ask=1", "/m"}, {}, "параметр --ask не принимает значения", kExitUsage},
      {{"-h", "--bogus"}, {}, "неизвестный или неоднозначный параметр --bogus", kExitUsage},
      {{"/m", "/n"}, {}, "указано больше одной ПАПКИ", kExitUsage},
  };
  platform::FakeFileSystem fake;
  // MakeAbsolute is applied here and to the run's arguments alike, so that "/m" in a row names
  // this folder in whatever form the platform gives it.
  fake.AddFile(platform::MakeAbsolute("/m") + "/a.mp3", 1);
  for (const Case& c : cases) {
    std::string joined;
    // The brackets keep word boundaries visible in a failure: [-m][*.mp3] and [-m*.mp3] are
    // different rows.
    for (const std::string& arg : c.args) joined += "[" + arg + "]";
    SCOPED_TRACE(joined);
    const ParsedArguments parsed = ParseArguments(c.args);
    EXPECT_EQ(parsed.error, c.error);
    // After an error the options hold whatever was applied before it, so they are not compared:
    // "--ask -rx /m" leaves ask and recursive set and never reaches the folder.
    if (c.error.empty()) {
      EXPECT_TRUE(parsed.options == c.parsed);
    }
    // The parser saw the words as written; only this copy, for the run, is changed. A word is
    // replaced only when it is exactly "/m", so option values stay as they are.
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
      if (arg == "/m") arg = platform::MakeAbsolute("/m");
    }
    const CliResult run = Invoke(args, fake, nullptr, "T\n");
    EXPECT_EQ(run.status, c.status) << run.err;
    // Rows that parse but end in kExitUsage, such as the empty list, have their status checked and
    // not their message.
    if (!c.error.empty()) {
      EXPECT_EQ(run.err, "vellorin-cli: " + c.error + "\nСправка: vellorin-cli --help\n");
    }
  }
}

// The help text depends on the store: with one it points to the saved settings and their location,
// without one it states the built-in defaults.
TEST(OptionsTest, HelpNamesTheStoredDefaultsAndWhereTheyAreKept) {
  platform::FakeFileSystem fake;
  settings::MemoryStore store;
  store.location = "/home/u/.config/Vellorin/Vellorin.ini";
  const CliResult with_store = Invoke({"--help"}, fake, &store);
  EXPECT_EQ(with_store.status, kExitCompleted);
  // rfind with position 0 can match only at the start, so this tests a prefix without searching
  // the rest.
  EXPECT_EQ(with_store.out.rfind("Использование: vellorin-cli [параметры] ПАПКА\n", 0), 0u);
  EXPECT_NE(
      with_store.out.find("-o, --name ШАБЛОН    шаблон имени файла (по умолчанию: сохранённый)"),
      std::string::npos);
  EXPECT_NE(with_store.out.find("(по умолчанию: как сохранено)"), std::string::npos);
  EXPECT_NE(
      with_store.out.find("По умолчанию -o, -t и --ask берутся из настроек оконной программы\n"
                          "в /home/u/.config/Vellorin/Vellorin.ini;\nесли там ничего нет - "
                          "\"(index) %1.txt\", встроенный шаблон и --no-ask.\n"),
      std::string::npos)
      << with_store.out;
  // The closing parenthesis matters: the paragraph matched above also contains this pattern, but
  // with a comma after the quote. Only a default given in parentheses beside an option would match
  // here.
  EXPECT_EQ(with_store.out.find("(index) %1.txt\")"), std::string::npos) << "no fixed default";
  EXPECT_EQ(with_store.err, "");

  const CliResult without = Invoke({"--help"}, fake);
  EXPECT_NE(without.out.find("В этой сборке нет хранилища настроек: по умолчанию -o, -t и --ask "
                             "- \"(index) %1.txt\", встроенный шаблон и --no-ask.\n"),
            std::string::npos);

  const CliResult version = Invoke({"--version"}, fake);
  // Built from the version constants, so a new version needs no change here; the comparison is of
  // the whole output, newline included.
  EXPECT_EQ(version.out, "vellorin-cli " + std::to_string(platform::kVersionMajor) + "." +
                             std::to_string(platform::kVersionMinor) + "\n");
  EXPECT_EQ(version.status, kExitCompleted);
}

}  // namespace
}  // namespace vellorin::cli
