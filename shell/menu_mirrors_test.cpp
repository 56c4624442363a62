#include "shell/menu_mirrors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf8.h"
#include "platform/atomic_file_posix.h"
#include "platform/test_dir_posix.h"

namespace vellorin::shell {

using platform::ReadWholeFile;
using platform::testing::ReadText;
using platform::testing::TestDir;
using platform::testing::WriteText;
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// true when CMake found the program (it gives "<name>-NOTFOUND" otherwise).
bool Found(const std::string& program) {
  // The value comes from the build, not from a search at run time, so a tool installed after
  // configuring still counts as absent until CMake runs again.
  return !program.empty() && program.find("NOTFOUND") == std::string::npos;
}

// Runs argv with extra environment entries in cwd; its exit status, or -1.
int RunProgram(const Args& argv, const Args& env = {}, const std::string& cwd = "/",
               std::string* output = nullptr) {
  // The pipe carries only the child's standard output. What the child writes to standard error
  // goes to the test's own, unless the command line itself joins the two, as the Thunar test does.
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    // Exit codes 126 and 127 follow the shell's convention for a command that cannot be run. _exit
    // is used because the child is a copy of the test process and must not run its exit handlers
    // or flush its buffers a second time.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    // putenv stores the pointer and not a copy. That holds here because env outlives the loop and
    // execv copies the environment into the new program. A later entry for the same variable
    // replaces an earlier one.
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH, so argv[0] has to be a path to the program. It returns only on
    // failure, which leads to the 127 below.
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must drop its own write end first: while it stays open, read never reports the end
  // of the output and the loop below would wait forever.
  close(pipe_fds[1]);
  std::string text;
  char chunk[4096];
  // The output is drained before waitpid, since a child that fills the pipe would block on writing
  // while the parent blocked on waiting. The loop ends when the last holder of the write end
  // closes it, so a background process that keeps standard output open delays the return.
  for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  // A failed fork is noticed only here. The loop above has then already ended at once, because no
  // process holds the write end any more.
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  if (output) *output = text;
  // A child killed by a signal has no exit status and gives -1, the same as a failure to start it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The value of the first "key=" line of a key file, as written.
std::string RawValue(const std::string& text, const std::string& key) {
  const std::string start = key + "=";
  // The newline in front ties the key to the start of a line, so "Name" does not match inside
  // "Icon-Name=". The search runs from the end, so when several groups hold the key the value
  // comes from the last of them. A key on the very first line is not found.
  std::size_t at = text.rfind("\n" + start);
  if (at == std::string::npos) return "<missing " + key + ">";
  at += 1 + start.size();
  // On a last line without a newline, find gives npos and the length becomes huge; substr cuts it
  // to what is left of the text.
  return text.substr(at, text.find('\n', at) - at);
}

// What a GTK menu item shows for a label with mnemonics: "__" is one "_",
// another "_" marks the next character and is not shown.
std::string GtkShown(const std::string& label) {
  // For example "s__x" gives "s_x", while an unescaped "s_x" gives "sx". A caption whose
  // underscores were not doubled therefore comes back shorter and fails the comparison with what
  // was typed.
  std::string shown;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] != '_') {
      shown += label[i];
    } else if (i + 1 < label.size() && label[i + 1] == '_') {
      shown += '_';
      ++i;
    }
  }
  return shown;
}

// GLib's g_shell_quote: single quotes, "'" as '\''. Appended piece by piece:
// GCC 12 at -O3 warns falsely (-Wrestrict) on a literal prepended to a
// temporary string.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  quoted += ReplaceAll(text, "'", "'\\''");
  quoted += "'";
  return quoted;
}

// A file:// URI's path, its %XX escapes decoded; "<not a file URI>" else.
std::string UriPath(const std::string& uri) {
  if (uri.rfind("file://", 0) != 0) return "<not a file URI: " + uri + ">";
  std::string path;
  for (std::size_t i = 7; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size()) {
      path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

class MirrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // gio, which the tests run, makes the user's cache folder when there is
    // none: the test's own folder stands for it.
    if (const char* cache = getenv("XDG_CACHE_HOME")) saved_cache_ = cache;
    setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    const fs::path bin = dir_.path() / "bin it's \"q\" $HOME `id` \\x Ёж";
    program_ = (bin / "print args").string();
    // The count and the arguments, each ended by a NUL: names may hold newlines.
    WriteText(program_,
              "#!/bin/sh\n"
              "printf '%s\\0' \"$#\" \"$@\" > \"$VELLORIN_ARGS_OUT.tmp\"\n"
              "mv \"$VELLORIN_ARGS_OUT.tmp\" \"$VELLORIN_ARGS_OUT\"\n");
    fs::permissions(program_, fs::perms::owner_all);
    folder_ = (dir_.path() / "50% Ёж it's \"q\" $(id) `id` \\ x").string();
    fs::create_directories(folder_);
    out_ = dir_ / "args.out";
    places_ = MirrorPlaces{dir_ / "data", dir_ / "config", {dir_ / "etc"}};
    if (!Found(VELLORIN_DESKTOP_FILE_VALIDATE) || !Found(VELLORIN_GIO) || !Found(VELLORIN_XMLLINT))
      GTEST_FAIL() << "desktop-file-validate, gio and xmllint (desktop-file-utils, libglib2.0-bin, "
                      "libxml2-utils) are needed";
  }

  // What the program was started with by launch.
  Args Launched(const std::function<void()>& launch) {
    fs::remove(out_);
    launch();
    // The launcher may return before the program has run: poll for its
    // output (written whole by a rename), until a limit only a hang reaches.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!fs::exists(out_) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string text = ReadText(out_);
    Args fields;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\0', at);
      if (end == std::string::npos) return {"<not run or bad output>"};
      fields.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    if (fields.empty() || fields[0] != std::to_string(fields.size() - 1))
      return {"<not run or bad output>"};
    return Args(fields.begin() + 1, fields.end());
  }

  // An application entry with name and exec as written in a key file,
  // launched by GLib with files; what the program got.
  Args GioLaunched(const std::string& name, const std::string& exec, const Args& files = {},
                   const Args& env = {}, const std::string& cwd = "/") {
    // name and exec go into the probe as they stand, so callers must pass text already escaped for
    // a key file. That is what lets a value taken from a mirror be tested without a second round
    // of escaping.
    const std::string probe = dir_ / "probe.desktop";
    WriteText(probe, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n");
    Args argv{VELLORIN_GIO, "launch", probe};
    argv.insert(argv.end(), files.begin(), files.end());
    Args full_env = env;
    // The output path is added last, so an entry of the same name in env cannot divert it.
    full_env.push_back(Env());
    return Launched([&] { RunProgram(argv, full_env, cwd); });
  }

  // A key file's Name as GLib reads it: through "%c", which passes it on.
  std::string GlibName(const std::string& key_file) {
    // The launch decodes the name: GLib undoes the key-file escapes, puts the result in place of
    // "%c" and passes it as one argument. A name that broke the entry or split into several
    // arguments gives the error text instead.
    const Args got = GioLaunched(RawValue(ReadText(key_file), "Name"), DesktopExec(program_, "%c"));
    return got.size() == 1 ? got[0] : "<bad launch of " + key_file + ">";
  }

  // GLib's URI of a local path, as the file managers get it.
  std::string FileUri(const std::string& path) {
    std::string info;
    // The URI is taken from GLib and not built here, so the expected value does not depend on this
    // test's idea of which bytes need a percent escape.
    RunProgram({VELLORIN_GIO, "info", "-a", "standard::name", path}, {}, "/", &info);
    const std::size_t at = info.find("\nuri: ");
    if (at == std::string::npos) return "<no URI for " + path + ">";
    // The marker is six characters long with its leading newline, so the value starts at at + 6.
    // The search for the end starts at at + 1 to skip that same newline.
    return info.substr(at + 6, info.find('\n', at + 1) - at - 6);
  }

  // Nemo's own expansion: its "%U" becomes the URI, in double quotes with
  // Quote=double; GLib's shell-like split of the line then gives the
  // program's arguments. (Doubled, the "%" escapes of the URI pass GLib's
  // launcher, which expands "%" codes before it splits.)
  Args NemoLaunched(const std::string& folder) {
    const std::string text = ReadText(Nemo());
    // The quoting is read from the mirror itself. If NemoText stopped writing Quote=double, the
    // URI would go in bare and an apostrophe in a folder name would break the split.
    const std::string quote = RawValue(text, "Quote") == "double" ? "\"" : "";
    const std::string line =
        ReplaceAll(RawValue(text, "Exec"), "%U", quote + FileUri(folder) + quote);
    return GioLaunched("Probe", ReplaceAll(line, "%", "%%"));
  }

  // A script run the way Nautilus and Caja run it: its path and each argument
  // in single quotes, as a command line that GLib expands and runs.
  Args ScriptLaunched(const std::string& script, const Args& args, const Args& env,
                      const std::string& cwd) {
    // Percent signs in args are not doubled, so GLib may change the name the script gets as $1, as
    // happens under the managers. The exact folder can then reach the program only through the
    // variables in env.
    std::string line = ShellQuoted(script);
    for (const std::string& arg : args) {
      line += ' ';
      line += ShellQuoted(arg);
    }
    // The shell quoting is inside, the key-file escaping outside, because GLib undoes them in the
    // reverse order. Without the outer layer a backslash in a name would be taken as a key-file
    // escape.
    return GioLaunched("Script", KeyFileEscape(line + " %f"), {}, env, cwd);
  }

  // The one file in dir: a script's name.
  static std::string OnlyFileIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(dir)) names.push_back(item.path().filename());
    // Any other count becomes a text such as "<2 files>", which equals no caption in use.
    // Comparing the name therefore also proves that the script of the previous caption was
    // removed.
    if (names.size() == 1) return names[0];
    std::string count = "<";
    count += std::to_string(names.size());
    count += " files>";
    return count;
  }

  // A field of our action in uca.xml as an XML parser reads it.
  std::string ThunarField(const std::string& field) {
    std::string value;
    RunProgram({VELLORIN_XMLLINT, "--xpath",
                "string(//action[unique-id='vellorin-index']/" + field + ")", Thunar()},
               {}, "/", &value);
    // xmllint ends its result with one newline, and just that one is removed so that a newline
    // belonging to the value would survive. A missing field and an empty one both read as an empty
    // string.
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  // true when path is our script and runs program.
  static bool IsScriptFor(const std::string& path, const std::string& program) {
    return fs::is_regular_file(path) && ReadText(path) == ScriptText(program);
  }

  // Our Name and Exec, in an application entry, as desktop-file-validate
  // checks them, with no control character (which the desktop-entry rules
  // forbid in a string), and uca.xml as xmllint checks it.
  void ExpectValidFormats() {
    for (const std::string& file : {Dolphin(), Nemo(), Pcmanfm()}) {
      SCOPED_TRACE(file);
      const std::string text = ReadText(file);
      const std::string probe = dir_ / "probe.desktop";
      WriteText(probe, "[Desktop Entry]\nType=Application\nName=" + RawValue(text, "Name") +
                           "\nExec=" + RawValue(text, "Exec") + "\n");
      std::string report;
      EXPECT_EQ(RunProgram({VELLORIN_DESKTOP_FILE_VALIDATE, probe}, {}, "/", &report), 0) << report;
      EXPECT_EQ(report, "");
      for (const char c : text) {
        EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F))
            << "control byte " << int(c);
      }
    }
    std::string lint;
    EXPECT_EQ(RunProgram({VELLORIN_XMLLINT, "--noout", Thunar()}, {}, "/", &lint), 0) << lint;
  }

  std::string Env() const { return "VELLORIN_ARGS_OUT=" + out_; }

  std::string Dolphin() const {
    return places_.data_home + "/kio/servicemenus/vellorin-index.desktop";
  }
  std::string Nemo() const {
    return places_.data_home + "/nemo/actions/vellorin-index.nemo_action";
  }
  std::string Pcmanfm() const {
    return places_.data_home + "/file-manager/actions/vellorin-index.desktop";
  }
  std::string Thunar() const { return places_.config_home + "/Thunar/uca.xml"; }
  // The first and only entry of config_dirs, where ThunarSeed looks for a uca.xml to start from.
  std::string SystemThunar() const { return places_.config_dirs[0] + "/Thunar/uca.xml"; }
  std::string NautilusDir() const { return places_.data_home + "/nautilus/scripts"; }
  std::string CajaDir() const { return places_.config_home + "/caja/scripts"; }
  std::string NautilusScript(const std::string& name) const { return NautilusDir() + "/" + name; }
  std::string CajaScript(const std::string& name) const { return CajaDir() + "/" + name; }

  void TearDown() override {
    if (saved_cache_) {
      setenv("XDG_CACHE_HOME", saved_cache_->c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
  }

  TestDir dir_;
  std::string program_, folder_, out_;
  MirrorPlaces places_;
  std::optional<std::string> saved_cache_;
  // The default awkward caption: it has both kinds of quotes, shell expansions, a backslash, a
  // percent sign and underscores at both ends of a word.
  const std::string caption_ = "Ёж's \"index\" $HOME `id` \\ 100% _x_";
};

// Exec is escaped twice, first for the quoted argument and then for the key file. A path /a\b has
// its backslash doubled by the first step and doubled again by the second, which makes four. A
// dollar sign gets one backslash from the first step, which the second doubles. A tab needs only
// the key-file escape.
TEST(MirrorFormatTest, ExecQuotingFollowsTheDesktopEntryRules) {
  const struct {
    std::string path, exec;
  } cases[] = {
      {"/opt/vellorin/bin/vellorin", "\"/opt/vellorin/bin/vellorin\" %f"},
      {"/a b/it's", "\"/a b/it's\" %f"},
      {"/a\\b", "\"/a\\\\\\\\b\" %f"},
      {"/$x/`y`/\"z\"", "\"/\\\\$x/\\\\`y\\\\`/\\\\\"z\\\\\"\" %f"},
      {"/tab\there", "\"/tab\\there\" %f"},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopExec(c.path, "%f"), c.exec) << c.path;
  // Only the first blank becomes "\s", since a reader drops blanks after the equals sign; the
  // blank before the newline stays as it is.
  EXPECT_EQ(KeyFileEscape(" lead\\ \nx\ry"), "\\slead\\\\ \\nx\\ry");
  EXPECT_EQ(ThunarCommand("/it's/v"), "'/it'\\''s/v' %f");
  EXPECT_EQ(MnemonicEscape("_a__b_"), "__a____b__");
}

// One path for each reason to refuse: a percent sign, an equals sign, a newline, a byte that is
// not UTF-8, and an empty path. The second list shows that quotes, dollar signs, backquotes and
// backslashes are accepted, because the formats can escape them.
TEST(MirrorFormatTest, RefusedProgramPaths) {
  for (const char* path : {"/a%b/v", "/a=b/v", "/a\nb/v", "/\xff/v", ""})
    EXPECT_TRUE(ProgramPathIsRefused(path));
  for (const char* path : {"/opt/v", "/it's \"$x\" `y` \\ Ёж/v"})
    EXPECT_FALSE(ProgramPathIsRefused(path));
}

TEST(MirrorFormatTest, ScriptNamesAreSafeFileNames) {
  const struct {
    std::string caption, name;
  } cases[] = {
      {"Создать Индекс", "Создать Индекс"},
      {"a/b", "a\u2215b"},
      {".hidden", "\u2024hidden"},
      {"..", "\u2024."},
      {"50% s_x %%", "50\u066A s_x \u066A\u066A"},  // no "%" for the launcher to expand
      {std::string(300, 'x'), std::string(255, 'x')},
      {"x" + std::string(200, 'a') +
           std::string(60, 'z').replace(0, 60, "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"),
       "x" + std::string(200, 'a') + "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptFileName(c.caption), c.name) << c.caption;
}

// The key files are compared whole, so any change to a format's text has to be made here as well.
// For uca.xml only the fields that matter are looked for, since its layout belongs to the merge.
TEST_F(MirrorTest, FilesFollowTheManagersFormats) {
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write("Создать Индекс", "/opt/vellorin/bin/vellorin"));
  EXPECT_EQ(ReadText(Dolphin()),
            "[Desktop Entry]\nType=Service\nMimeType=inode/directory;\nActions=vellorinIndex;\n"
            "X-KDE-Priority=TopLevel\n\n[Desktop Action vellorinIndex]\nName=Создать "
            "Индекс\nIcon=vellorin\n"
            "Exec=\"/opt/vellorin/bin/vellorin\" %f\n");
  EXPECT_EQ(fs::status(Dolphin()).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  // A file changed by hand, or made non-executable, is put right by the next write.
  WriteText(Nemo(), "changed");
  // The text is still right and only the mode is wrong, so this covers the mode check in
  // WriteMirror: comparing the content alone would leave Dolphin's file non-executable.
  fs::permissions(Dolphin(), static_cast<fs::perms>(0644));
  ASSERT_TRUE(mirrors.Write("Создать Индекс", "/opt/vellorin/bin/vellorin"));
  EXPECT_EQ(fs::status(Dolphin()).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  EXPECT_EQ(ReadText(Nemo()),
            "[Nemo Action]\nName=Создать Индекс\nExec=\"/opt/vellorin/bin/vellorin\" "
            "%U\nQuote=double\nIcon-Name=vellorin\n"
            "Selection=s\nExtensions=dir;\n");
  EXPECT_EQ(
      ReadText(Pcmanfm()),
      "[Desktop Entry]\nType=Action\nName=Создать Индекс\nIcon=vellorin\nProfiles=onFolder;\n\n"
      "[X-Action-Profile onFolder]\nExec=\"/opt/vellorin/bin/vellorin\" "
      "%f\nMimeTypes=inode/directory;\n"
      "SelectionCount==1\n");
  for (const std::string& script :
       {NautilusScript("Создать Индекс"), CajaScript("Создать Индекс")}) {
    EXPECT_EQ(fs::status(script).permissions() & fs::perms::all, static_cast<fs::perms>(0755))
        << script;
    // The surrounding newlines pin the exec to a line of its own, with the program single-quoted
    // and the folder passed as one quoted argument.
    EXPECT_NE(ReadText(script).find("\nexec '/opt/vellorin/bin/vellorin' \"$p\"\n"),
              std::string::npos);
  }
  const std::string uca = ReadText(Thunar());
  for (const char* part : {"<icon>vellorin</icon>", "<name>Создать Индекс</name>",
                           "<unique-id>vellorin-index</unique-id>",
                           "<command>'/opt/vellorin/bin/vellorin' %f</command>",
                           "<range>1-1</range>", "<patterns>*</patterns>", "<directories/>"})
    EXPECT_NE(uca.find(part), std::string::npos) << part << " in\n" << uca;
}

TEST_F(MirrorTest, HostileCaptionsShowAsTypedInEveryManager) {
  // script: the scripts' names, "%" and "/" replaced by look-alikes.
  const struct {
    std::string caption, script;
  } cases[] = {
      {caption_, "Ёж's \"index\" $HOME `id` \\ 100٪ _x_"},
      {"Индекс \"Ёж\" 50% s_x 'q'", "Индекс \"Ёж\" 50٪ s_x 'q'"},
      {"a__b _ c_ _", "a__b _ c_ _"},                                // mnemonics
      {"%f %F %u %U %c %k %i %% 5%", "٪f ٪F ٪u ٪U ٪c ٪k ٪i ٪٪ 5٪"},  // field codes
      {" lead/slash & amp", " lead∕slash & amp"},
  };
  const std::string parent = fs::path(folder_).parent_path().string();
  const std::string base = fs::path(folder_).filename().string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    FileManagerMirrors mirrors(places_);
    ASSERT_TRUE(mirrors.Write(c.caption, program_));
    // Dolphin's menu doubles "&" itself; Nemo expands "%" codes, then GTK
    // reads mnemonics; PCManFM, Thunar and Nautilus: GTK's mnemonics alone;
    // Caja doubles "_" in a script's name itself.
    EXPECT_EQ(GlibName(Dolphin()), c.caption) << "Dolphin";
    EXPECT_EQ(GtkShown(ReplaceAll(GlibName(Nemo()), "%%", "%")), c.caption) << "Nemo";
    EXPECT_EQ(GtkShown(GlibName(Pcmanfm())), c.caption) << "PCManFM";
    EXPECT_EQ(GtkShown(ThunarField("name")), c.caption) << "Thunar";
    EXPECT_EQ(ThunarField("description"), c.caption) << "Thunar's tooltip";
    EXPECT_EQ(GtkShown(OnlyFileIn(NautilusDir())), c.script) << "Nautilus";
    EXPECT_EQ(OnlyFileIn(CajaDir()), c.script) << "Caja";
    // The managers' launcher expands "%" codes in the script's path too.
    EXPECT_EQ(ScriptLaunched(NautilusScript(OnlyFileIn(NautilusDir())), {base},
                             {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS=" + folder_ + "\n"}, parent),
              Args{folder_})
        << "Nautilus";
    EXPECT_EQ(ScriptLaunched(CajaScript(OnlyFileIn(CajaDir())), {base},
                             {"CAJA_SCRIPT_SELECTED_FILE_PATHS=" + folder_ + "\n"}, parent),
              Args{folder_})
        << "Caja";
  }
}

// Captions that no field lets a user type but that the settings may hold (an
// earlier version's entry file, a hand-edited settings file): what no menu
// file may carry shows as U+FFFD, the same in every manager, and every file
// stays valid for its format.
TEST_F(MirrorTest, UnshowableCharactersOfACaptionShowAsReplacementCharacters) {
  const struct {
    std::string caption, shown;
  } cases[] = {
      {std::string("a\0b\x1b"
                   "c",
                   5),
       "a\uFFFDb\uFFFDc"},
      {"tab\tnew\nline\rcr", "tab\uFFFDnew\uFFFDline\uFFFDcr"},
      {"del\x7f nel\u0085 bad\xff\xc3", "del\uFFFD nel\uFFFD bad\uFFFD\uFFFD"},
      {"non\uFFFE\uFFFF Ёж", "non\uFFFD\uFFFD Ёж"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    FileManagerMirrors mirrors(places_);
    ASSERT_TRUE(mirrors.Write(c.caption, program_));
    ExpectValidFormats();
    EXPECT_EQ(GlibName(Dolphin()), c.shown) << "Dolphin";
    EXPECT_EQ(GlibName(Nemo()), c.shown) << "Nemo";
    EXPECT_EQ(GlibName(Pcmanfm()), c.shown) << "PCManFM";
    EXPECT_EQ(ThunarField("name"), c.shown) << "Thunar";
    EXPECT_EQ(ThunarField("description"), c.shown) << "Thunar's tooltip";
    EXPECT_EQ(OnlyFileIn(NautilusDir()), c.shown) << "Nautilus";
    EXPECT_EQ(OnlyFileIn(CajaDir()), c.shown) << "Caja";
  }
}

TEST_F(MirrorTest, HostileFoldersReachTheProgramAsOneExactArgument) {
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write(caption_, program_));
  const std::string nautilus = NautilusScript(OnlyFileIn(NautilusDir()));
  const std::string caja = CajaScript(OnlyFileIn(CajaDir()));
  EXPECT_EQ(RunProgram({"/bin/sh", "-n", nautilus}), 0);
  EXPECT_EQ(ReadText(nautilus), ReadText(caja));
  // GLib's launcher stands in for each manager's.
  ExpectValidFormats();

  const std::string folders[] = {
      folder_,
      (dir_.path() / "ends with dq\"").string(),
      (dir_.path() / "new\nline").string(),
      (dir_.path() / "new\nline 50% x").string(),
  };
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    fs::create_directories(folder);
    const std::string parent = fs::path(folder).parent_path().string();
    const std::string base = fs::path(folder).filename().string();
    for (const std::string& file : {Dolphin(), Pcmanfm()}) {
      EXPECT_EQ(GioLaunched("Probe", RawValue(ReadText(file), "Exec"), {folder}), Args{folder})
          << file;
    }
    // Nemo gets the folder's URI, which stays whole whatever the name holds.
    const Args nemo = NemoLaunched(folder);
    ASSERT_EQ(nemo.size(), 1u) << "Nemo";
    EXPECT_EQ(UriPath(nemo[0]), folder) << "Nemo: " << nemo[0];

    // Thunar: the command as Thunar runs it, its %f replaced by the folder in
    // single quotes, "%%" by "%".
    const std::string command = ThunarField("command");
    std::string line;
    for (std::size_t i = 0; i < command.size(); ++i) {
      if (command[i] == '%' && i + 1 < command.size()) {
        ++i;
        line += command[i] == 'f' ? ShellQuoted(folder) : std::string(1, command[i]);
      } else {
        line += command[i];
      }
    }
    EXPECT_EQ(Launched([&] {
                RunProgram({"/bin/sh", "-c", line}, {Env()});
              }),
              Args{folder})
        << "Thunar: " << line;

    // Nautilus and Caja: what each sets, the folder's name as $1, in the
    // folder's parent. A newline in the name makes the path variable
    // ambiguous: the script passes the URI then.
    const std::string uri = FileUri(folder);
    const Args expected{folder.find('\n') == std::string::npos ? folder : uri};
    const struct {
      const char* name;
      std::string script;
      Args env;
    } runs[] = {
        {"Nautilus",
         nautilus,
         {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS=" + folder + "\n",
          "NAUTILUS_SCRIPT_SELECTED_URIS=" + uri + "\n"}},
        {"Caja",
         caja,
         {"CAJA_SCRIPT_SELECTED_FILE_PATHS=" + folder + "\n",
          "CAJA_SCRIPT_SELECTED_URIS=" + uri + "\n", "NAUTILUS_SCRIPT_SELECTED_FILE_PATHS=x\n",
          "NAUTILUS_SCRIPT_SELECTED_URIS=file:///x\n"}},
    };
    for (const auto& r : runs)
      EXPECT_EQ(ScriptLaunched(r.script, {base}, r.env, parent), expected) << r.name;
  }

  // A remote folder: no path, its URI, which the program refuses, never a
  // local folder of the same name.
  EXPECT_EQ(ScriptLaunched(nautilus, {"Music"}, {"NAUTILUS_SCRIPT_SELECTED_URIS=sftp://h/Music\n"},
                           dir_.path()),
            Args{"sftp://h/Music"});

  // The script run by hand, or with a selection of two: $1 it is.
  const std::string parent = fs::path(folder_).parent_path().string();
  const std::string base = fs::path(folder_).filename().string();
  const struct {
    const char* name;
    Args env, args;
  } by_hand[] = {
      {"relative $1", {}, {base}},
      {"absolute $1", {}, {folder_}},
      {"two selected",
       {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS=/a\n/b\n",
        "NAUTILUS_SCRIPT_SELECTED_URIS=file:///a\nfile:///b\n"},
       {base}},
  };
  for (const auto& r : by_hand) {
    SCOPED_TRACE(r.name);
    Args argv{nautilus};
    argv.insert(argv.end(), r.args.begin(), r.args.end());
    Args env = r.env;
    env.push_back(Env());
    EXPECT_EQ(Launched([&] { RunProgram(argv, env, parent); }), Args{folder_});
  }
  fs::remove(out_);
  EXPECT_EQ(RunProgram({nautilus}, {Env()}, parent), 0) << "nothing selected: nothing run";
  EXPECT_FALSE(fs::exists(out_));
}

}  // namespace
}  // namespace vellorin::shell

namespace vellorin::shell {
namespace {

// The mix of a comment, tabs, entities, empty elements and Cyrillic text is there for byte
// comparison: parsing the file and writing it out again would be likely to change at least one of
// them.
const char kUserActions[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- my actions -->\n"
    "<actions>\n"
    "<action>\n"
    "\t<icon>utilities-terminal</icon>\n"
    "\t<name>Open Terminal Here</name>\n"
    "\t<unique-id>1234-1</unique-id>\n"
    "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
    "\t<description>Example &amp; &lt;more&gt; \"quoted\"</description>\n"
    "\t<patterns>*</patterns>\n"
    "\t<startup-notify/>\n"
    "\t<directories/>\n"
    "</action>\n"
    "<action>\n"
    "\t<icon></icon>\n"
    "\t<name>Сжать</name>\n"
    "\t<unique-id>5678-2</unique-id>\n"
    "\t<command>tar czf %n.tgz %N</command>\n"
    "\t<description></description>\n"
    "\t<patterns>*</patterns>\n"
    "\t<other-files/>\n"
    "</action>\n"
    "</actions>\n";

// The user's file exists before the first Write, so no seed is recorded and Remove may only cut
// our action out. The second Write must replace the action and not add another, which the equal
// find and rfind prove.
TEST_F(MirrorTest, ThunarKeepsEveryOtherActionAsItWas) {
  WriteText(Thunar(), kUserActions);
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write("One", "/opt/v"));
  ASSERT_TRUE(mirrors.Write("Two", "/opt/v"));
  const std::string merged = ReadText(Thunar());
  EXPECT_EQ(merged.find("<name>One</name>"), std::string::npos) << merged;
  EXPECT_NE(merged.find("<name>Two</name>"), std::string::npos) << merged;
  EXPECT_EQ(merged.find("vellorin-index"), merged.rfind("vellorin-index"))
      << "one action of ours:\n"
      << merged;
  std::string lint;
  EXPECT_EQ(RunProgram({VELLORIN_XMLLINT, "--noout", Thunar()}, {}, "/", &lint), 0) << lint;
  ASSERT_TRUE(mirrors.Remove());
  EXPECT_EQ(ReadText(Thunar()), kUserActions);
  ASSERT_TRUE(mirrors.Remove());
  EXPECT_EQ(ReadText(Thunar()), kUserActions) << "nothing of ours: left alone";
}

// Each base goes through adding and then removing, and the result is compared exactly. The empty
// element has to be opened to take an action and stays open afterwards. The last base holds two
// old copies of ours, and both must go while the action between them stays.
TEST(ThunarMergeTest, OursIsAddedOnceAndRemovedCleanly) {
  const std::string ours_old =
      "<action><name>old</name><unique-id>vellorin-index</unique-id></action>";
  const struct {
    std::string base, after_remove;
  } cases[] = {
      {"<actions/>", "<actions>\n</actions>"},
      {"<?xml version=\"1.0\"?>\n<actions>\n</actions>\n",
       "<?xml version=\"1.0\"?>\n<actions>\n</actions>\n"},
      {"<actions><action><unique-id>a</unique-id></action></actions>",
       "<actions><action><unique-id>a</unique-id></action>\n</actions>"},
      {"<actions>\n" + ours_old + "\n<action><unique-id>b</unique-id></action>\n\t" + ours_old +
           "\n</actions>\n",
       "<actions>\n<action><unique-id>b</unique-id></action>\n</actions>\n"},
  };
  // The markup characters in the name must be escaped on the way in, or the merged text could not
  // be parsed again for the removal.
  const ThunarAction ours{"New & <name>", "New & <name>", "vellorin", "'/opt/v' %f"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    bool changed = false;
    const std::optional<std::string> added = MergeThunarActions(c.base, ours, &changed);
    ASSERT_TRUE(added);
    EXPECT_TRUE(changed);
    EXPECT_EQ(added->find("<name>old</name>"), std::string::npos) << *added;
    EXPECT_NE(added->find("<name>New &amp; &lt;name&gt;</name>"), std::string::npos) << *added;
    EXPECT_EQ(added->find("vellorin-index"), added->rfind("vellorin-index")) << *added;
    const std::optional<std::string> removed = MergeThunarActions(*added, std::nullopt, &changed);
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, c.after_remove);
  }
}

// With no uca.xml of the user's, a new file takes the system's actions along with ours; holding
// ours alone it would hide them, because Thunar uses the user's file in place of the system's.
TEST_F(MirrorTest, ThunarStartsFromTheSystemActions) {
  WriteText(places_.config_dirs[0] + "/Thunar/uca.xml", kUserActions);
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write("Index", "/opt/v"));
  const std::string merged = ReadText(Thunar());
  EXPECT_NE(merged.find("<name>Open Terminal Here</name>"), std::string::npos) << merged;
  EXPECT_NE(merged.find("<name>Index</name>"), std::string::npos) << merged;
}

// Shaped like the system's own: a declaration, an internal DTD, an action
// without a unique-id, translations, no newline at the end.
const char kSystemActions[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE actions [\n"
    "  <!ELEMENT actions (action)+>\n"
    "  <!ELEMENT name (#PCDATA)>\n"
    "  <!ATTLIST name xml:lang CDATA #IMPLIED>\n"
    "]>\n"
    "<actions>\n"
    "\n"
    "  <action>\n"
    "    <icon>utilities-terminal</icon>\n"
    "    <patterns>*</patterns>\n"
    "    <range/>\n"
    "    <name>Open Terminal Here</name>\n"
    "    <name xml:lang=\"ru\">Открыть терминал здесь</name>\n"
    "    <command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
    "    <description>Example for a custom action</description>\n"
    "    <description xml:lang=\"ru\">Пример особого действия</description>\n"
    "    <startup-notify/>\n"
    "    <directories/>\n"
    "  </action>\n"
    "\n"
    "</actions>";

// The lines of our action in text.
std::string OurAction(const std::string& text) {
  const std::size_t id = text.find("<unique-id>vellorin-index</unique-id>");
  if (id == std::string::npos) return "<no action of ours>";
  // The action is found by its id, then the search goes back to its opening tag and on to the
  // start of that line, so indentation is included. WithoutOurAction depends on this span being
  // exactly what the merge cuts out.
  const std::size_t begin = text.rfind("\n", text.rfind("<action>", id)) + 1;
  const std::size_t end = text.find("</action>\n", id) + std::string("</action>\n").size();
  return text.substr(begin, end - begin);
}

std::string WithoutOurAction(const std::string& text) {
  // If there is no action of ours, the text searched for is the error value, which does not occur
  // in the file, and the text comes back unchanged.
  return ReplaceAll(text, OurAction(text), "");
}

// The file as Thunar saves it after loading the one we made from
// kSystemActions: its own layout, a unique-id added, one language's name and
// description, empty fields written out, ours as it was.
std::string SavedByThunar(const std::string& name, const std::string& description,
                          const std::string& command, const std::string& ours) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
         "\t<icon>utilities-terminal</icon>\n\t<name>" +
         name + "</name>\n\t<submenu></submenu>\n\t<unique-id>1797928339256197-1</unique-id>\n" +
         "\t<command>" + command + "</command>\n\t<description>" + description +
         "</description>\n\t<range></range>\n\t<patterns>*</patterns>\n\t<startup-notify/>\n"
         "\t<directories/>\n</action>\n" +
         ours + "</actions>\n";
}

// This must stay equal to the command in kSystemActions. If the two differed, the file would count
// as changed by the user and would not be deleted.
constexpr char kTerminal[] = "exo-open --working-directory %f --launch TerminalEmulator";

// Removal compares the actions left over with the recorded seed, not with the bytes of the file,
// so Thunar's rewriting in either language still counts as unchanged. An empty thunar function
// means that Thunar never touched the file.
TEST_F(MirrorTest, RemoveDeletesTheThunarFileItMadeWhileItHoldsNothingElse) {
  const struct {
    const char* name;
    std::string system;
    std::function<std::string(const std::string&)> thunar;  // what Thunar made of the file
  } cases[] = {
      {"from the system's file, untouched", kSystemActions, nullptr},
      {"no system file", "", nullptr},
      {"saved by Thunar in Russian", kSystemActions,
       [](const std::string& ours) {
         return SavedByThunar("Открыть терминал здесь", "Пример особого действия", kTerminal, ours);
       }},
      {"saved by Thunar untranslated", kSystemActions,
       [](const std::string& ours) {
         return SavedByThunar("Open Terminal Here", "Example for a custom action", kTerminal, ours);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are cleared because all cases share one test directory, and a uca.xml already
    // there would be taken for the user's own.
    fs::remove(Thunar());
    fs::remove(SystemThunar());
    if (!c.system.empty()) WriteText(SystemThunar(), c.system);
    FileManagerMirrors mirrors(places_);
    ASSERT_TRUE(mirrors.Write("One", "/opt/v"));
    // The file exists by now, so this Write edits it and leaves the recorded seed alone. Recording
    // again would put our own action into the seed.
    ASSERT_TRUE(mirrors.Write("Two", "/opt/w"));  // a new caption, a moved program
    std::string lint;
    EXPECT_EQ(RunProgram({VELLORIN_XMLLINT, "--noout", Thunar()}, {}, "/", &lint), 0) << lint;
    EXPECT_EQ(ReadText(Thunar()).find("Open Terminal Here") != std::string::npos,
              !c.system.empty());
    EXPECT_EQ(ThunarField("name"), "Two");
    if (c.thunar) WriteText(Thunar(), c.thunar(OurAction(ReadText(Thunar()))));
    // The system's file changes after ours was made. Deletion must still work, which it can only
    // do by the text recorded at the first Write.
    WriteText(SystemThunar(), c.system + "<!-- changed since: the file is judged by its start -->");
    ASSERT_TRUE(mirrors.Write("Two", "/opt/w"));  // the next start
    ASSERT_TRUE(mirrors.Remove());
    EXPECT_FALSE(fs::exists(Thunar()));
    // The record must go together with the file. One left behind could make a uca.xml that the
    // user creates later look like ours.
    EXPECT_FALSE(fs::exists(places_.config_home + "/Vellorin/thunar-uca-seed.xml"));
  }
}

// The counterpart of the deletion test: one added, altered or missing action makes the file the
// user's, and removal then cuts out nothing but our action.
TEST_F(MirrorTest, AThunarFileWithOtherChangesKeepsEveryByteButOurAction) {
  const std::string own_action =
      "<action><name>mine</name><unique-id>m-1</unique-id><command>x %f</command></action>\n";
  const struct {
    const char* name;
    bool seeded;  // made by us from the system's file
    std::function<std::string(const std::string&)> change;
  } cases[] = {
      {"an action added by hand", true,
       [&](std::string text) { return text.insert(text.rfind("</actions>"), own_action); }},
      {"the system's action changed in Thunar", true,
       [](const std::string& text) {
         return SavedByThunar("Открыть терминал здесь", "Пример особого действия", "xterm %f",
                              OurAction(text));
       }},
      {"the system's action removed in Thunar", true,
       [](const std::string& text) {
         return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + OurAction(text) +
                "</actions>\n";
       }},
      {"the user's own, the same as the system's", false,
       [](const std::string& text) { return text; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(SystemThunar(), kSystemActions);
    fs::remove(Thunar());
    // Writing the file before the mirror does is what makes it the user's. Its actions equal the
    // system's, so only the missing seed record keeps it from being deleted.
    if (!c.seeded) WriteText(Thunar(), kSystemActions);
    FileManagerMirrors mirrors(places_);
    ASSERT_TRUE(mirrors.Write("Index", "/opt/v"));
    const std::string text = c.change(ReadText(Thunar()));
    WriteText(Thunar(), text);
    ASSERT_TRUE(mirrors.Remove());
    EXPECT_EQ(ReadText(Thunar()), WithoutOurAction(text));
    if (!c.seeded) {
      // A stricter check than the one above: the bytes from before the first Write are restored,
      // including the missing newline at the end.
      EXPECT_EQ(ReadText(Thunar()), kSystemActions);
    }
    // Once our action is gone, the file is the user's: a new entry and its
    // removal leave it as it is.
    ASSERT_TRUE(mirrors.Write("Index", "/opt/v"));
    // The first Remove also deleted the seed record, and the second Write found a file and so made
    // no new one. This removal therefore can only edit, even when the actions match the system's.
    ASSERT_TRUE(mirrors.Remove());
    EXPECT_EQ(ReadText(Thunar()), WithoutOurAction(text));
  }
}

// The real Thunar, where it is installed: it loads uca.xml at its start and
// rewrites it in its own form. A file we made still goes at removal, in
// either language of the session; a file Thunar made itself before ours is
// the user's and keeps every byte.
TEST_F(MirrorTest, TheRealThunarsRewriteOfOurFileIsStillRemoved) {
  if (!Found(VELLORIN_THUNAR) || !Found(VELLORIN_XVFB_RUN) || !Found(VELLORIN_DBUS_RUN_SESSION))
    GTEST_SKIP() << "needs thunar, xvfb-run and dbus-run-session";
  std::string system;
  if (!ReadWholeFile("/etc/xdg/Thunar/uca.xml", &system)) system = kSystemActions;
  WriteText(SystemThunar(), system);
  const std::string folder = dir_ / "shown";
  fs::create_directories(folder);
  // Starts Thunar in its own X server and session bus, waits until it has
  // rewritten (or, without one, written) uca.xml or minutes (a hang) have passed, and
  // makes it quit.
  const auto run_thunar = [&](const std::string& lang) {
    const std::string before = dir_ / "before.xml";
    std::string text;
    WriteText(before, ReadWholeFile(Thunar(), &text) ? text : "");
    const char script[] =
        "\"$0\" \"$1\" >/dev/null 2>&1 & i=0\n"
        "until [ -e \"$2\" ] && ! cmp -s \"$2\" \"$3\"; do\n"
        "  [ $i -lt 3000 ] || break; sleep 0.1; i=$((i + 1))\n"
        "done\n"
        "\"$0\" -q; wait";
    std::string log;  // what the X server, the bus and Thunar told
    const int status = RunProgram(
        {"/bin/sh", "-c", "exec 2>&1; exec \"$@\"", "sh", "/usr/bin/timeout", "600",
         VELLORIN_XVFB_RUN, "-a", VELLORIN_DBUS_RUN_SESSION, "--", "/bin/sh", "-c", script,
         VELLORIN_THUNAR, folder, Thunar(), before},
        {"HOME=" + dir_ / "home", "XDG_CONFIG_HOME=" + places_.config_home,
         "XDG_DATA_HOME=" + places_.data_home, "XDG_CONFIG_DIRS=" + places_.config_dirs[0],
         "XDG_CACHE_HOME=" + dir_ / "cache", "LANG=" + lang, "LC_ALL=" + lang},
        "/", &log);
    EXPECT_EQ(status, 0) << log;
  };
  const std::string caption = "Индекс s_x 50%";
  for (const char* lang : {"C.UTF-8", "ru_RU.UTF-8"}) {
    SCOPED_TRACE(lang);
    FileManagerMirrors mirrors(places_);
    ASSERT_TRUE(mirrors.Write(caption, program_));
    const std::string ours = ReadText(Thunar());
    run_thunar(lang);
    EXPECT_NE(ReadText(Thunar()), ours) << "Thunar 4.18 rewrites the file it loads";
    EXPECT_EQ(ThunarField("name"), MnemonicEscape(caption));
    ASSERT_TRUE(mirrors.Write(caption, program_));  // the program's next start
    ASSERT_TRUE(mirrors.Remove());
    EXPECT_FALSE(fs::exists(Thunar()));
  }
  run_thunar("C.UTF-8");
  const std::string thunars = ReadText(Thunar());
  ASSERT_FALSE(thunars.empty()) << "Thunar 4.18 writes its own file at its first start";
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write(caption, program_));
  ASSERT_TRUE(mirrors.Remove());
  EXPECT_EQ(ReadText(Thunar()), thunars);
}

// An unclosed element, plain text and a wrong root element all make the merge give no result, and
// UpdateThunar then returns before it writes. Write and Remove call every mirror's step before
// they combine its result, so one failure does not stop the others.
TEST_F(MirrorTest, ADamagedThunarFileIsLeftAloneAndReported) {
  for (const char* damaged : {"<actions><action>", "not xml", "<other/>"}) {
    SCOPED_TRACE(damaged);
    WriteText(Thunar(), damaged);
    FileManagerMirrors mirrors(places_);
    EXPECT_FALSE(mirrors.Write("Index", "/opt/v"));
    EXPECT_EQ(ReadText(Thunar()), damaged);
    EXPECT_TRUE(fs::exists(Dolphin())) << "the other mirrors are still written";
    EXPECT_FALSE(mirrors.Remove());
    EXPECT_FALSE(fs::exists(Dolphin()));
  }
}

// A FIFO (or anything but a regular file) at uca.xml is never opened for
// reading, which would wait for a writer: it is reported like a damaged file.
TEST_F(MirrorTest, AFifoAtTheThunarFileNeitherBlocksNorIsReplaced) {
  fs::create_directories(fs::path(Thunar()).parent_path());
  ASSERT_EQ(mkfifo(Thunar().c_str(), 0644), 0);
  FileManagerMirrors mirrors(places_);
  // The read fails but lstat finds something at the path, and UpdateThunar treats that as a
  // failure. Taking it for a missing file would put a new uca.xml in the FIFO's place.
  EXPECT_FALSE(mirrors.Write("Index", "/opt/v"));
  EXPECT_EQ(fs::status(Thunar()).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::exists(Dolphin())) << "the other mirrors are still written";
}

TEST_F(MirrorTest, ScriptsFollowTheCaptionAndSparesOthersFiles) {
  WriteText(NautilusScript("mine"), "#!/bin/sh\necho mine\n");
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write("Old", "/opt/v"));
  ASSERT_TRUE(mirrors.Write("New", "/opt/v"));
  EXPECT_FALSE(fs::exists(NautilusScript("Old")));
  EXPECT_FALSE(fs::exists(CajaScript("Old")));
  EXPECT_TRUE(fs::exists(NautilusScript("New")));
  EXPECT_TRUE(fs::exists(CajaScript("New")));

  WriteText(CajaScript("Taken"), "#!/bin/sh\necho users own\n");
  EXPECT_FALSE(mirrors.Write("Taken", "/opt/v"))
      << "a user's script of that name is not ours to replace";
  EXPECT_EQ(ReadText(CajaScript("Taken")), "#!/bin/sh\necho users own\n");
  EXPECT_TRUE(fs::exists(NautilusScript("Taken")));
  EXPECT_FALSE(fs::exists(NautilusScript("New")));
  EXPECT_TRUE(fs::exists(CajaScript("New"))) << "Caja keeps the entry that worked";

  ASSERT_TRUE(mirrors.Write("", "/opt/v"));
  EXPECT_TRUE(fs::exists(NautilusScript("Vellorin"))) << "an empty caption shows as the title";
  EXPECT_NE(ReadText(Dolphin()).find("\nName=Vellorin\n"), std::string::npos);
  EXPECT_EQ(ReadText(NautilusScript("mine")), "#!/bin/sh\necho mine\n");
}

TEST_F(MirrorTest, ALongCaptionReplacesTheScriptsAndAFailedOneKeepsThem) {
  std::string longest;  // 254 bytes: the longest caption of "Ж" the field takes
  for (int i = 0; i < 127; ++i) longest += "Ж";
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write("Old", "/opt/v"));
  ASSERT_TRUE(mirrors.Write(longest, "/opt/v"));
  for (const std::string& dir : {NautilusDir(), CajaDir()}) EXPECT_EQ(OnlyFileIn(dir), longest);

  // The new caption's name is taken by a folder of the user's: the scripts
  // that worked stay.
  fs::create_directories(CajaScript("Blocked"));
  fs::create_directories(NautilusScript("Blocked"));
  EXPECT_FALSE(mirrors.Write("Blocked", "/opt/v"));
  EXPECT_TRUE(IsScriptFor(NautilusScript(longest), "/opt/v"));
  EXPECT_TRUE(IsScriptFor(CajaScript(longest), "/opt/v"));
}

TEST_F(MirrorTest, ScriptsNamedWithTheEarlierPercentLookAlikeAreReplacedAndRemoved) {
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write("Old", "/opt/v"));
  // An earlier version named the scripts of "50% x" with U+FF05.
  for (const std::string& dir : {NautilusDir(), CajaDir()})
    fs::rename(dir + "/Old", dir + "/50\uFF05 x");
  ASSERT_TRUE(mirrors.Write("50% x", "/opt/w"));
  for (const std::string& dir : {NautilusDir(), CajaDir()}) {
    EXPECT_EQ(OnlyFileIn(dir), "50\u066A x");
    EXPECT_TRUE(IsScriptFor(dir + "/50\u066A x", "/opt/w"));
  }
  for (const std::string& dir : {NautilusDir(), CajaDir()})
    fs::rename(dir + "/50\u066A x", dir + "/50\uFF05 x");
  ASSERT_TRUE(mirrors.Remove());
  for (const std::string& dir : {NautilusDir(), CajaDir()}) EXPECT_TRUE(fs::is_empty(dir)) << dir;
}

TEST(MirrorFontTest, TheDefaultFontsDrawTheScriptNamesLookAlikes) {
  if (!Found(VELLORIN_FC_LIST)) GTEST_SKIP() << "fontconfig's fc-list is not installed";
  // The look-alikes of "/", "%" and a leading ".".
  for (const char* caption : {"/", "%", "."}) {
    const std::string name = ScriptFileName(caption);
    const platform::Utf8Unit unit = platform::DecodeUtf8(name, 0);
    ASSERT_TRUE(unit.valid && unit.length == name.size()) << caption;
    char charset[32];
    std::snprintf(charset, sizeof charset, ":charset=%x", static_cast<unsigned>(unit.value));
    std::string families;
    ASSERT_EQ(RunProgram({VELLORIN_FC_LIST, charset, "family"}, {}, "/", &families), 0);
    EXPECT_FALSE(families.empty()) << "no installed font draws " << name << " for " << caption;
  }
}

// A stranger's file lies next to each mirror. The key files are safe because removal goes by exact
// name, the scripts because their second line is not the marker.
TEST_F(MirrorTest, RemoveTakesEveryMirrorAndNothingElse) {
  const std::string others[] = {places_.data_home + "/kio/servicemenus/other.desktop",
                                places_.data_home + "/nemo/actions/other.nemo_action",
                                NautilusScript("mine"), CajaScript("mine"),
                                places_.data_home + "/file-manager/actions/other.desktop"};
  for (const std::string& other : others) WriteText(other, "#!/bin/sh\n# other\n");
  WriteText(Thunar(), kUserActions);
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write(caption_, "/opt/v"));
  ASSERT_TRUE(mirrors.Remove());
  for (const std::string& gone :
       {Dolphin(), Nemo(), Pcmanfm(), NautilusScript(ScriptFileName(caption_)),
        CajaScript(ScriptFileName(caption_))})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  for (const std::string& other : others)
    EXPECT_EQ(ReadText(other), "#!/bin/sh\n# other\n") << other;
  EXPECT_EQ(ReadText(Thunar()), kUserActions);
  EXPECT_TRUE(mirrors.Remove()) << "removing again finds nothing to remove";
}

// A refused path also removes the mirrors of the earlier, valid one; otherwise the menus would go
// on starting a program that the entry no longer names. The first path finds mirrors to remove,
// the later ones show that refusing with nothing there leaves nothing behind.
TEST_F(MirrorTest, RefusedProgramPathFailsAndLeavesNoMirror) {
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write("Index", "/opt/v"));
  for (const char* path : {"/opt/50%/v", "/opt/a=b/v", "/opt/a\nb/v"}) {
    EXPECT_FALSE(mirrors.Write("Index", path)) << path;
    for (const std::string& gone :
         {Dolphin(), Nemo(), Pcmanfm(), NautilusScript("Index"), CajaScript("Index")})
      EXPECT_FALSE(fs::exists(gone)) << gone;
    EXPECT_EQ(ReadText(Thunar()).find("vellorin-index"), std::string::npos);
  }
}

TEST_F(MirrorTest, UnwritableFolderFailsWithoutPartFiles) {
  // A regular file in place of the data folder makes every folder below it impossible to create,
  // whatever the rights of the user running the tests. A folder made read-only would not stop
  // root.
  WriteText(places_.data_home, "a file where the folder should be");
  FileManagerMirrors mirrors(places_);
  EXPECT_FALSE(mirrors.Write("Index", "/opt/v"));
  EXPECT_TRUE(fs::exists(Thunar())) << "the configuration folder still takes its mirrors";
  // The whole test directory is searched, since a write that fails midway must not leave its
  // temporary file beside the target.
  for (const auto& item : fs::recursive_directory_iterator(dir_.path()))
    EXPECT_EQ(item.path().filename().string().find(".tmp-"), std::string::npos) << item.path();
}

}  // namespace
}  // namespace vellorin::shell
