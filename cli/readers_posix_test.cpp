// The CSV and HTML presets' output as real programs read it: a spreadsheet
// (LibreOffice Calc, headless) and a browser (Chromium, headless). Each test
// skips, saying so, where its program is missing.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "platform/file_system.h"
#include "platform/test_tree_posix.h"
#include "settings/template_presets.h"

extern char** environ;

namespace vellorin::cli {
namespace {

using Strings = std::vector<std::string>;

// Names that break naive CSV and HTML: the separator, quotes, a newline,
// markup, Cyrillic, and the starts of spreadsheet formulas.
const Strings kNames = {
    "a;b.txt", "q\"q.txt", "line\nbreak.txt", "Кириллица ё.txt", "<b>&amp;'.txt", "=1+1",
    "+5",      "-3",       "@SUM(A1)"};

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs args with HOME, TMPDIR and the XDG folders inside home, so that the
// program leaves nothing elsewhere; its standard output goes to out_path.
// Returns the exit status, or -1.
int RunTool(const Strings& args, const std::string& home, const std::string& out_path) {
  Strings env;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    if (var.rfind("HOME=", 0) && var.rfind("TMPDIR=", 0) && var.rfind("XDG_", 0))
      env.push_back(var);
  }
  for (const char* name : {"HOME=", "TMPDIR=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=",
                           "XDG_DATA_HOME=", "XDG_RUNTIME_DIR="}) {
    env.push_back(name + home);
  }
  std::vector<char*> argv, envp;
  // A hang's limit: a busy machine starts the readers slowly.
  Strings all = {"timeout", "600"};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Each test indexes a folder "data" holding kNames, each file as long as
// its index in kNames, with a preset, the CLI writing to standard output.
class RealReadersTest : public ::testing::Test {
 protected:
  // Writes the index into `file` beside "data".
  void IndexWithPreset(const std::string& preset, const std::string& file) {
    ASSERT_TRUE(tree.ok());
    std::filesystem::create_directory(tree.Path("data"));
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      tree.Write("data/" + kNames[i], std::string(i, 'x'));
    }
    std::string text;
    for (const settings::TemplatePreset& p : settings::TemplatePresets()) {
      if (p.name == preset) text = p.text;
    }
    const CliResult result = Invoke({"--stdout", "-m", "*", "-t", "-", tree.Path("data")},
                                    platform::RealFileSystem(), nullptr, text);
    ASSERT_EQ(result.status, kExitCompleted) << result.err;
    tree.Write(file, result.out);
  }

  platform::testing::TempTree tree;
};

// Rows of tab-separated text, quoted cells unquoted; a cell that was quoted
// is marked with a leading "T" (text), any other with "V" (a value).
std::vector<Strings> ParseExport(const std::string& text) {
  std::vector<Strings> rows(1);
  std::string cell;
  bool quoted = false, in_quotes = false;
  const auto end_cell = [&] {
    rows.back().push_back((quoted ? "T" : "V") + cell);
    cell.clear();
    quoted = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_quotes) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        in_quotes = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      in_quotes = quoted = true;
    } else if (c == '\t') {
      end_cell();
    } else if (c == '\n') {
      end_cell();
      rows.emplace_back();
    } else if (c != '\r') {
      cell += c;
    }
  }
  if (!rows.back().empty() || !cell.empty()) end_cell();
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

TEST_F(RealReadersTest, SpreadsheetReadsTheCsvPresetAsTextCellsInTheRightRowsAndColumns) {
  if (!OnPath("soffice")) GTEST_SKIP() << "soffice is not installed (libreoffice-calc-nogui)";
  IndexWithPreset("Таблица CSV", "index.csv");
  // Read as semicolon-separated UTF-8, written back tab-separated with every
  // text cell quoted and formulas as their values, so a formula shows.
  ASSERT_EQ(RunTool({"soffice", "-env:UserInstallation=file://" + tree.Path("profile"),
                     "--headless", "--infilter=CSV:59,34,76,1", "--convert-to",
                     "txt:Text - txt - csv (StarCalc):9,34,76,1,,0,true,true,false,false",
                     "--outdir", tree.Path("out"), tree.Path("index.csv")},
                    tree.root(), tree.Path("soffice.log")),
            0);
  const std::vector<Strings> rows = ParseExport(tree.Read("out/index.txt"));
  ASSERT_EQ(rows.size(), kNames.size() + 1) << tree.Read("out/index.txt");
  EXPECT_EQ(rows[0], (Strings{"TИмя", "TПапка", "TРазмер", "TДата"}));
  Strings got, expected;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 4u) << r;
    EXPECT_EQ(rows[r][1], "V") << "the top folder is empty";
    got.push_back(rows[r][0] + "|" + rows[r][2]);
  }
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    const bool formula_like = std::string("=+-@").find(kNames[i][0]) != std::string::npos;
    expected.push_back("T" + std::string(formula_like ? "'" : "") + kNames[i] + "|V" +
                       std::to_string(i));
  }
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
}

// The text of each first cell of a table row in a serialised DOM.
Strings FirstCells(const std::string& dom) {
  Strings cells;
  for (std::size_t at = dom.find("<tr><td>"); at != std::string::npos;
       at = dom.find("<tr><td>", at + 1)) {
    const std::size_t start = at + 8;
    const std::string raw = dom.substr(start, dom.find("</td>", start) - start);
    std::string cell;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      bool replaced = false;
      for (const auto& [entity, c] : {std::pair{"&lt;", "<"},
                                      {"&gt;", ">"},
                                      {"&quot;", "\""},
                                      {"&nbsp;", "\xC2\xA0"},
                                      {"&amp;", "&"}}) {
        const std::string_view e(entity);
        if (!replaced && raw.compare(i, e.size(), e) == 0) {
          cell += c;
          i += e.size() - 1;
          replaced = true;
        }
      }
      if (!replaced) cell += raw[i];
    }
    cells.push_back(cell);
  }
  return cells;
}

TEST_F(RealReadersTest, BrowserShowsEveryNameOfTheHtmlPresetExactly) {
  if (!OnPath("chromium")) GTEST_SKIP() << "chromium is not installed";
  IndexWithPreset("Страница HTML", "index.html");
  ASSERT_EQ(RunTool({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                     "--user-data-dir=" + tree.Path("chrome"), "--dump-dom",
                     "file://" + tree.Path("index.html")},
                    tree.root(), tree.Path("dom.html")),
            0);
  const std::string dom = tree.Read("dom.html");
  EXPECT_NE(dom.find("<title>Индекс для \"data\"</title>"), std::string::npos) << dom;
  Strings cells = FirstCells(dom);
  Strings expected = kNames;
  std::sort(cells.begin(), cells.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(cells, expected) << dom;
}

}  // namespace
}  // namespace vellorin::cli
