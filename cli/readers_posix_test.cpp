// The CSV and HTML presets' output as real programs read it: two
// spreadsheets (LibreOffice Calc, headless, and Gnumeric's ssconvert) and a
// browser (Chromium, headless: the text it renders, not only its document).
// Each test skips, saying so, where its program is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "platform/file_system.h"
#include "platform/test_process_posix.h"
#include "platform/test_tree_posix.h"
#include "settings/template_presets.h"

namespace vellorin::cli {
namespace {

using Strings = std::vector<std::string>;

struct NamedFile {
  std::string name;
  std::size_t size;
};

// 255 bytes without a blank.
std::string LongName() {
  std::string name;
  for (int i = 0; i < 127; ++i) name += "Я";
  return name + "z";
}

// Names that break naive CSV and HTML: the separator, quotes, line breaks,
// markup, Cyrillic, runs of blanks, a tab, the starts of spreadsheet
// formulas (one behind a blank), and a long name; with their lengths.
const std::vector<NamedFile> kFiles = {{"a;b.txt", 0},
                                       {"q\"q.txt", 1},
                                       {"line\nbreak.txt", 2},
                                       {"cr\rreturn.txt", 3},
                                       {"Кириллица ё.txt", 4},
                                       {"<b>&amp;'.txt", 5},
                                       {"  two  blanks ", 6},
                                       {"tab\there.txt", 7},
                                       {"=1+1", 8},
                                       {"+5", 9},
                                       {"-3", 10},
                                       {"@SUM(A1)", 11},
                                       {" =2+2", 12},
                                       {LongName(), 1536}};

// The indexed folder: markup that the page's title and heading must show as
// text.
const char kFolder[] = "<b>a&amp;b \"данные\"";

// True for a name that the CSV filter guards with a leading "'": its first
// character that is no blank starts a formula.
bool FormulaLike(const std::string& name) {
  const std::size_t first = name.find_first_not_of(" \t\r\n");
  return first != std::string::npos && std::string("=+-@").find(name[first]) != std::string::npos;
}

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
  return platform::testing::RunToFile(args, out_path, &env);
}

// Each test indexes kFolder holding kFiles with a preset, the CLI writing
// to standard output.
class RealReadersTest : public ::testing::Test {
 protected:
  // Writes the index into `file` beside kFolder.
  void IndexWithPreset(const std::string& preset, const std::string& file) {
    ASSERT_TRUE(tree.ok());
    std::filesystem::create_directory(tree.Path(kFolder));
    for (const NamedFile& f : kFiles) {
      tree.Write(std::string(kFolder) + "/" + f.name, std::string(f.size, 'x'));
    }
    std::string text;
    for (const settings::TemplatePreset& p : settings::TemplatePresets()) {
      if (p.name == preset) text = p.text;
    }
    const CliResult result = Invoke({"--stdout", "-m", "*", "-t", "-", tree.Path(kFolder)},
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

// The entry rows of a spreadsheet's export: each of four cells, under the
// header; none when the export has another shape.
std::vector<Strings> EntryRows(const std::string& exported) {
  std::vector<Strings> rows = ParseExport(exported);
  EXPECT_EQ(rows.size(), kFiles.size() + 1) << exported;
  if (rows.size() != kFiles.size() + 1) return {};
  EXPECT_EQ(rows[0], (Strings{"TИмя", "TПапка", "TРазмер", "TДата"}));
  rows.erase(rows.begin());
  for (const Strings& row : rows) {
    EXPECT_EQ(row.size(), 4u) << exported;
    if (row.size() != 4u) return {};
  }
  return rows;
}

// The same texts, in any order.
void ExpectSameTexts(Strings got, Strings expected) {
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
}

// How Calc is told to read the file: with the options a user starts with
// (formulas are evaluated), and with every option that could make a cell a
// formula or a number as well (special numbers, blanks trimmed).
struct CalcImport {
  const char* what;
  const char* options;
  bool trimmed;
};
const CalcImport kImports[] = {
    {"defaults", "59,34,76,1", false},
    {"trimmed", "59,34,76,1,,0,false,true,false,false,true,0,true", true}};

TEST_F(RealReadersTest, SpreadsheetReadsTheCsvPresetAsTextCellsAndRunsNoFormula) {
  if (!OnPath("soffice")) GTEST_SKIP() << "soffice is not installed (libreoffice-calc-nogui)";
  IndexWithPreset("Таблица CSV", "index.csv");
  for (const CalcImport& import : kImports) {
    SCOPED_TRACE(import.what);
    // Read as semicolon-separated UTF-8, written back tab-separated with
    // every text cell quoted and formulas as their values, so that a
    // formula that ran shows as a value.
    const std::string out = tree.Path(std::string("out-") + import.what);
    ASSERT_EQ(
        RunTool({"soffice", "-env:UserInstallation=file://" + tree.Path("profile"), "--headless",
                 std::string("--infilter=CSV:") + import.options, "--convert-to",
                 "txt:Text - txt - csv (StarCalc):9,34,76,1,,0,true,true,false,false", "--outdir",
                 out, tree.Path("index.csv")},
                tree.root(), tree.Path("soffice.log")),
        0);
    Strings got, expected;
    for (const Strings& row :
         EntryRows(tree.Read(std::string("out-") + import.what + "/index.txt"))) {
      EXPECT_EQ(row[0].substr(0, 1), "T") << "a text cell: " << row[0];
      EXPECT_EQ(row[1], "V") << "the top folder is empty";
      if (!import.trimmed) got.push_back(row[0] + "|" + row[2]);
      if (import.trimmed && row[0].substr(0, 2) == "T'") got.push_back(row[0]);
    }
    for (const NamedFile& f : kFiles) {
      // The guard stays visible: Calc takes a "'" for the mark of text
      // only where it is typed. It reads a CR in a quoted field as LF.
      std::string shown = (FormulaLike(f.name) ? "'" : "") + f.name;
      std::replace(shown.begin(), shown.end(), '\r', '\n');
      if (!import.trimmed) expected.push_back("T" + shown + "|V" + std::to_string(f.size));
      // Trimming reaches no guarded name's start.
      if (import.trimmed && FormulaLike(f.name)) expected.push_back("T" + shown);
    }
    ExpectSameTexts(got, expected);
  }
}

TEST_F(RealReadersTest, GnumericReadsTheCsvPresetWithTheGuardHiddenAndRunsNoFormula) {
  if (!OnPath("ssconvert")) GTEST_SKIP() << "ssconvert is not installed (gnumeric)";
  IndexWithPreset("Таблица CSV", "index.csv");
  // Its own guess of the separator, written back tab-separated with every
  // cell quoted and formulas as their values.
  ASSERT_EQ(RunTool({"ssconvert", "-I", "Gnumeric_stf:stf_csvtab", "-T",
                     "Gnumeric_stf:stf_assistant", "-O", "separator=\"\t\" quoting-mode=always",
                     tree.Path("index.csv"), tree.Path("gnumeric.txt")},
                    tree.root(), tree.Path("ssconvert.log")),
            0);
  Strings got, expected;
  for (const Strings& row : EntryRows(tree.Read("gnumeric.txt"))) {
    got.push_back(row[0] + "|" + row[1] + "|" + row[2]);
  }
  // It takes the "'" for the mark of text: every name shows exactly.
  for (const NamedFile& f : kFiles) {
    expected.push_back("T" + f.name + "|T|T" + std::to_string(f.size));
  }
  ExpectSameTexts(got, expected);
}

// Put into a copy of the page before its </body>: writes what the browser
// shows into the document, one line of texts for each of: the viewport's
// width and the page's, the title, the heading, the whole body, and every
// table row of entries (its cells); each text as the hex digits of its
// UTF-8, the texts of a line separated by blanks.
const char kShownTextProbe[] = R"(<script>
(() => {
  const hex = t => [...new TextEncoder().encode(t)].map(b => b.toString(16).padStart(2, "0"));
  const lines = [[innerWidth, document.documentElement.scrollWidth], [document.title],
                 [document.querySelector("h1")?.innerText ?? ""], [document.body.innerText]];
  for (const row of document.querySelectorAll("tr")) {
    if (row.cells[0].tagName == "TD") lines.push([...row.cells].map(c => c.innerText));
  }
  const probe = document.createElement("pre");
  probe.id = "probe";
  probe.textContent = lines.map(l => l.map(t => hex(String(t)).join("")).join(" ")).join("\n");
  document.body.append(probe);
})();
</script>
)";

// The bytes that hex spells, two digits each.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The probe's lines, each split at every blank and decoded.
std::vector<Strings> ProbeLines(const std::string& dom) {
  std::vector<Strings> lines;
  const std::size_t start = dom.find("<pre id=\"probe\">");
  if (start == std::string::npos) return lines;
  const std::size_t from = start + 16;
  std::istringstream in(dom.substr(from, dom.find("</pre>", from) - from));
  for (std::string line; std::getline(in, line);) {
    Strings decoded;
    for (std::size_t word = 0, blank; word <= line.size(); word = blank + 1) {
      blank = std::min(line.find(' ', word), line.size());
      decoded.push_back(FromHex(line.substr(word, blank - word)));
    }
    lines.push_back(decoded);
  }
  return lines;
}

TEST_F(RealReadersTest, BrowserShowsEveryNameOfTheHtmlPresetExactlyInAPageThatFits) {
  if (!OnPath("chromium")) GTEST_SKIP() << "chromium is not installed";
  IndexWithPreset("Страница HTML", "index.html");
  std::string page = tree.Read("index.html");
  const std::size_t body_end = page.rfind("</body>");
  ASSERT_NE(body_end, std::string::npos) << page;
  page.insert(body_end, kShownTextProbe);
  tree.Write("shown.html", page);
  ASSERT_EQ(RunTool({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                     "--user-data-dir=" + tree.Path("chrome"), "--window-size=1280,800",
                     "--dump-dom", "file://" + tree.Path("shown.html")},
                    tree.root(), tree.Path("dom.html")),
            0);
  const std::string dom = tree.Read("dom.html");
  const std::vector<Strings> lines = ProbeLines(dom);
  ASSERT_EQ(lines.size(), 4 + kFiles.size()) << dom;
  // Every column is on screen at 1280 px: the page is no wider.
  EXPECT_EQ(lines[0], (Strings{"1280", "1280"}));
  const std::string heading = "Индекс для \"" + std::string(kFolder) + "\"";
  EXPECT_EQ(lines[1], Strings{heading});
  EXPECT_EQ(lines[2], Strings{heading});
  // The totals and the time it was made (the run's clock).
  const std::regex totals("\nКоличество: 14, общий размер: 1,6 КБ \\(1\\D*614 байт\\)\n");
  EXPECT_TRUE(std::regex_search(lines[3].at(0), totals)) << lines[3][0];
  EXPECT_NE(lines[3][0].find("\nИндекс создан 22.12.2026 в 23:05:09"), std::string::npos)
      << lines[3][0];
  // Each name exactly, its folder empty, its size for a person and in bytes.
  Strings got, expected;
  const std::regex date_time("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d");
  for (std::size_t i = 4; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 6u) << i;
    EXPECT_TRUE(std::regex_match(lines[i][4] + " " + lines[i][5], date_time)) << lines[i][4];
    got.push_back(lines[i][0] + "|" + lines[i][1] + "|" + lines[i][2] + "|" + lines[i][3]);
  }
  for (const NamedFile& f : kFiles) {
    const std::string human = f.size == 1536 ? "1,5 КБ" : std::to_string(f.size) + " байт";
    expected.push_back(f.name + "||" + human + "|" + std::to_string(f.size));
  }
  ExpectSameTexts(got, expected);
}

}  // namespace
}  // namespace vellorin::cli
