#include "shell/menu_mirrors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "shell/test_dir.h"

namespace vellorin::shell {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Runs argv with extra environment entries in cwd; its exit status, or -1.
int RunProgram(const Args& argv, const Args& env = {}, const std::string& cwd = "/",
               std::string* output = nullptr) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The value of the first "key=" line of a key file, as written.
std::string RawValue(const std::string& text, const std::string& key) {
  const std::string start = key + "=";
  std::size_t at = text.rfind("\n" + start);
  if (at == std::string::npos) return "<missing " + key + ">";
  at += 1 + start.size();
  return text.substr(at, text.find('\n', at) - at);
}

class MirrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin = dir_.path() / "bin it's \"q\" $HOME `id` \\x Ёж";
    program_ = (bin / "print args").string();
    WriteText(program_,
              "#!/bin/sh\n"
              "printf '%s\\n' \"$#\" > \"$VELLORIN_ARGS_OUT.tmp\"\n"
              "printf '%s\\n' \"$@\" >> \"$VELLORIN_ARGS_OUT.tmp\"\n"
              "mv \"$VELLORIN_ARGS_OUT.tmp\" \"$VELLORIN_ARGS_OUT\"\n");
    fs::permissions(program_, fs::perms::owner_all);
    folder_ = (dir_.path() / "50% Ёж it's \"q\" $(id) `id` \\ x").string();
    fs::create_directories(folder_);
    out_ = dir_ / "args.out";
    places_ = MirrorPlaces{dir_ / "data", dir_ / "config", {dir_ / "etc"}};
  }

  // What the program was started with by launch, one argument a line.
  Args Launched(const std::function<void()>& launch) {
    fs::remove(out_);
    launch();
    for (int i = 0; i < 200 && !fs::exists(out_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const std::string text = ReadText(out_);
    Args lines;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    if (lines.empty() || lines[0] != std::to_string(lines.size() - 1))
      return {"<not run or bad output>"};
    return Args(lines.begin() + 1, lines.end());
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
  std::string NautilusScript(const std::string& name) const {
    return places_.data_home + "/nautilus/scripts/" + name;
  }
  std::string CajaScript(const std::string& name) const {
    return places_.config_home + "/caja/scripts/" + name;
  }

  TestDir dir_;
  std::string program_, folder_, out_;
  MirrorPlaces places_;
  const std::string caption_ = "Ёж's \"index\" $HOME `id` \\ 100% _x_";
};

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
  EXPECT_EQ(KeyFileEscape(" lead\\ \nx\ry"), "\\slead\\\\ \\nx\\ry");
  EXPECT_EQ(ThunarCommand("/it's/v"), "'/it'\\''s/v' %f");
}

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
      {std::string(300, 'x'), std::string(255, 'x')},
      {"x" + std::string(200, 'a') +
           std::string(60, 'z').replace(0, 60, "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"),
       "x" + std::string(200, 'a') + "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptFileName(c.caption), c.name) << c.caption;
}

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
  fs::permissions(Dolphin(), static_cast<fs::perms>(0644));
  ASSERT_TRUE(mirrors.Write("Создать Индекс", "/opt/vellorin/bin/vellorin"));
  EXPECT_EQ(fs::status(Dolphin()).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  EXPECT_EQ(ReadText(Nemo()),
            "[Nemo Action]\nName=Создать Индекс\nExec=\"/opt/vellorin/bin/vellorin\" "
            "%F\nIcon-Name=vellorin\n"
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

TEST_F(MirrorTest, HostileNamesReachTheProgramAsOneExactArgument) {
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write(caption_, program_));

  // Dolphin, Nemo and PCManFM: our Name and Exec in an application entry
  // that desktop-file-validate checks and GLib's launcher runs.
  if (std::string(VELLORIN_DESKTOP_FILE_VALIDATE).empty() || std::string(VELLORIN_GIO).empty())
    GTEST_FAIL() << "desktop-file-validate and gio (desktop-file-utils, libglib2.0-bin) are needed";
  const struct {
    std::string file, name_key;
  } entries[] = {{Dolphin(), "Name"}, {Nemo(), "Name"}, {Pcmanfm(), "Name"}};
  for (const auto& e : entries) {
    SCOPED_TRACE(e.file);
    const std::string text = ReadText(e.file);
    const std::string probe = dir_ / "probe.desktop";
    WriteText(probe, "[Desktop Entry]\nType=Application\nName=" + RawValue(text, e.name_key) +
                         "\nExec=" + RawValue(text, "Exec") + "\n");
    std::string report;
    EXPECT_EQ(RunProgram({VELLORIN_DESKTOP_FILE_VALIDATE, probe}, {}, "/", &report), 0) << report;
    EXPECT_EQ(report, "");
    EXPECT_EQ(Launched([&] {
                RunProgram({VELLORIN_GIO, "launch", probe, folder_}, {Env()});
              }),
              Args{folder_});
  }

  // Thunar: the command as Thunar runs it, its %f replaced by the folder in
  // single quotes, through /bin/sh -c.
  std::string lint;
  EXPECT_EQ(RunProgram({VELLORIN_XMLLINT, "--noout", Thunar()}, {}, "/", &lint), 0) << lint;
  std::string command, name;
  RunProgram({VELLORIN_XMLLINT, "--xpath", "string(//action[unique-id='vellorin-index']/command)",
              Thunar()},
             {}, "/", &command);
  RunProgram(
      {VELLORIN_XMLLINT, "--xpath", "string(//action[unique-id='vellorin-index']/name)", Thunar()},
      {}, "/", &name);
  for (std::string* text : {&command, &name})
    if (!text->empty() && text->back() == '\n') text->pop_back();
  EXPECT_EQ(name, caption_);
  std::string line;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '%' && i + 1 < command.size()) {
      ++i;
      if (command[i] == 'f') {
        line += "'";
        for (char c : folder_) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += "'";
      } else {
        line += command[i];
      }
    } else {
      line += command[i];
    }
  }
  EXPECT_EQ(Launched([&] { RunProgram({"/bin/sh", "-c", line}, {Env()}); }), Args{folder_}) << line;

  // Nautilus and Caja: the script with what each manager sets.
  const std::string parent = fs::path(folder_).parent_path().string();
  const std::string base = fs::path(folder_).filename().string();
  const std::string nautilus = NautilusScript(ScriptFileName(caption_));
  const std::string caja = CajaScript(ScriptFileName(caption_));
  EXPECT_EQ(RunProgram({"/bin/sh", "-n", nautilus}), 0);
  EXPECT_EQ(ReadText(nautilus), ReadText(caja));
  const struct {
    const char* name;
    std::string script;
    Args env, args;
  } runs[] = {
      {"Nautilus", nautilus, {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS=" + folder_ + "\n"}, {"50 Ёж"}},
      {"Caja",
       caja,
       {"CAJA_SCRIPT_SELECTED_FILE_PATHS=" + folder_ + "\n",
        "NAUTILUS_SCRIPT_SELECTED_FILE_PATHS=x\n"},
       {base}},
      {"no variable, relative $1", caja, {}, {base}},
      {"no variable, absolute $1", nautilus, {}, {folder_}},
      {"two selected", nautilus, {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS=/a\n/b\n"}, {base}},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.name);
    Args argv{r.script};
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
  const ThunarAction ours{"New & <name>", "vellorin", "'/opt/v' %f"};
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

TEST_F(MirrorTest, ThunarStartsFromTheSystemActions) {
  WriteText(places_.config_dirs[0] + "/Thunar/uca.xml", kUserActions);
  FileManagerMirrors mirrors(places_);
  ASSERT_TRUE(mirrors.Write("Index", "/opt/v"));
  const std::string merged = ReadText(Thunar());
  EXPECT_NE(merged.find("<name>Open Terminal Here</name>"), std::string::npos) << merged;
  EXPECT_NE(merged.find("<name>Index</name>"), std::string::npos) << merged;
}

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
  EXPECT_FALSE(fs::exists(CajaScript("New")));

  ASSERT_TRUE(mirrors.Write("", "/opt/v"));
  EXPECT_TRUE(fs::exists(NautilusScript("Vellorin"))) << "an empty caption shows as the title";
  EXPECT_NE(ReadText(Dolphin()).find("\nName=Vellorin\n"), std::string::npos);
  EXPECT_EQ(ReadText(NautilusScript("mine")), "#!/bin/sh\necho mine\n");
}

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
  WriteText(places_.data_home, "a file where the folder should be");
  FileManagerMirrors mirrors(places_);
  EXPECT_FALSE(mirrors.Write("Index", "/opt/v"));
  EXPECT_TRUE(fs::exists(Thunar())) << "the configuration folder still takes its mirrors";
  for (const auto& item : fs::recursive_directory_iterator(dir_.path()))
    EXPECT_EQ(item.path().filename().string().find(".tmp-"), std::string::npos) << item.path();
}

}  // namespace
}  // namespace vellorin::shell
