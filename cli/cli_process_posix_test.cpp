// vellorin-cli as a process: signals, resource limits, standard streams that
// fail, FIFOs and locales, which only a real process meets.
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_locale_posix.h"
#include "platform/test_tree_posix.h"

namespace vellorin::cli {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string ReadFile(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Outcome {
  bool exited = false;  // else killed by a signal, or timed out
  int status = -1;      // the exit status, or the signal
  std::string out, err;
};

struct Launch {
  std::string program = VELLORIN_CLI;
  std::vector<std::string> args;
  std::string stdin_path = "/dev/null";
  std::string stdout_path;  // "" captures it
  // Standard output is a pipe whose reader has closed it.
  bool reader_gone = false;
  bool sigpipe_ignored = false;
  // Standard output and error on one terminal, whose output becomes out.
  bool terminal = false;
  std::vector<std::pair<std::string, std::string>> env;
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;
  rlim_t stack_limit = RLIM_INFINITY;
  // As on a file system without unnamed files: the temporary has a name.
  bool no_unnamed_files = false;
  // As a plain user at a process limit of one: no thread can start.
  bool no_new_threads = false;
  // Called with the child's id once it catches SIGTERM, that is, once it has
  // installed its handlers.
  std::function<void(pid_t)> while_running;
};

Launch WithArgs(std::vector<std::string> args) {
  Launch launch;
  launch.args = std::move(args);
  return launch;
}

// True once the process catches SIGTERM (its handlers are installed), or
// has ended.
bool CatchesSignalsOrEnded(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return true;
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (SIGTERM - 1)) & 1;
  }
  return false;
}

// In a child about to start the program: its process becomes the only one
// its user may have, so that no thread can start. Root is exempt from the
// limit, so as root the child becomes the unprivileged "nobody" first.
void LimitToOneProcess() {
  constexpr uid_t kNobody = 65534;
  if (geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
    _exit(122);
  const struct rlimit one { 1, 1 };
  if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(123);
}

class CliProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vellorin-cli-process-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    folder_ = base_ / "Музыка";
    fs::create_directories(folder_);
    fs::create_directories(base_ / "home");
  }
  // Folder by folder, so that a tree of any depth goes.
  void TearDown() override { platform::testing::RemoveTree(base_.string()); }

  // The names in the indexed folder that the program could have left.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".vlr", 0) == 0) names.push_back(name);
    }
    return names;
  }

  Outcome Run(const Launch& launch) {
    const fs::path out = base_ / "stdout", err = base_ / "stderr";
    int master = -1, slave = -1;
    if (launch.terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "no terminal to be had";
      return {};
    }
    const pid_t child = fork();
    if (child == 0) {
      setenv("HOME", (base_ / "home").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (base_ / "home" / "config").c_str(), 1);
      for (const auto& [name, value] : launch.env) setenv(name.c_str(), value.c_str(), 1);
      if (launch.no_unnamed_files) setenv("LD_PRELOAD", VELLORIN_NO_UNNAMED_FILES, 1);
      struct rlimit limit;
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = launch.file_size_limit;
      setrlimit(RLIMIT_FSIZE, &limit);
      getrlimit(RLIMIT_AS, &limit);
      limit.rlim_cur = launch.address_space_limit;
      setrlimit(RLIMIT_AS, &limit);
      getrlimit(RLIMIT_STACK, &limit);
      limit.rlim_cur = launch.stack_limit;
      setrlimit(RLIMIT_STACK, &limit);
      const std::string out_path = launch.stdout_path.empty() ? out.string() : launch.stdout_path;
      const int in_fd = open(launch.stdin_path.c_str(), O_RDONLY);
      const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(120);
      dup2(in_fd, 0);
      int pipe_fds[2];
      if (launch.reader_gone && (pipe(pipe_fds) != 0 || close(pipe_fds[0]) != 0)) _exit(124);
      dup2(launch.terminal ? slave : launch.reader_gone ? pipe_fds[1] : out_fd, 1);
      signal(SIGPIPE, launch.sigpipe_ignored ? SIG_IGN : SIG_DFL);
      dup2(launch.terminal ? slave : err_fd, 2);
      // The signals the tests send reach the program as from a terminal, even
      // when the tests themselves run where they are ignored (a background
      // job), which the program would rightly go on ignoring.
      for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) signal(signal_number, SIG_DFL);
      if (launch.no_new_threads) LimitToOneProcess();
      std::vector<char*> argv{const_cast<char*>(launch.program.c_str())};
      for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(launch.program.c_str(), argv.data());
      _exit(121);
    }
    Outcome outcome;
    if (launch.terminal) {
      close(slave);
      fcntl(master, F_SETFL, O_NONBLOCK);
    }
    // Whatever the terminal shows so far; it must be read, or a full
    // terminal would stop the program.
    const auto read_terminal = [&] {
      char chunk[4096];
      for (ssize_t n; launch.terminal && (n = read(master, chunk, sizeof chunk)) > 0;)
        outcome.out.append(chunk, std::size_t(n));
    };
    if (child < 0) return outcome;
    // Nothing may hang: a run that has not ended after minutes fails. The
    // limit is that generous because a loaded machine, under the sanitizers
    // too, may start and run the program slowly; only a hang reaches it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    if (launch.while_running) {
      while (!CatchesSignalsOrEnded(child) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      launch.while_running(child);
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      read_terminal();
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the run did not end";
        return outcome;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    outcome.exited = WIFEXITED(status);
    outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    if (launch.terminal) {
      read_terminal();
      close(master);
      return outcome;
    }
    if (launch.stdout_path.empty()) outcome.out = ReadFile(out);
    outcome.err = ReadFile(err);
    return outcome;
  }

  // A folder of n files and a template that makes an index of about n KiB.
  void FillFolder(int n) {
    for (int i = 0; i < n; ++i) WriteFile(folder_ / ("песня " + std::to_string(i) + ".mp3"), "x");
    WriteFile(base_ / "template.txt", "%0 " + std::string(1000, '=') + "\nend\n");
  }

  // The arguments of a run whose index, index.txt, is about 3 MB; the
  // earlier index is "old". Sets complete_ to the whole new index and
  // run_time_ to how long the quickest of three runs took.
  std::vector<std::string> PrepareLongRun() {
    FillFolder(3000);
    const std::vector<std::string> args = {
        "-q", "-o", "index.txt", "-t", (base_ / "template.txt").string(), folder_.string()};
    // The index lists itself: the complete one is made over an earlier one too.
    WriteFile(folder_ / "index.txt", "old");
    run_time_ = std::chrono::microseconds::max();
    for (int i = 0; i < 3; ++i) {
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(Run(WithArgs(args)).status, 0);
      run_time_ = std::min(run_time_, std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start));
    }
    complete_ = ReadFile(folder_ / "index.txt");
    EXPECT_GT(complete_.size(), 3000000u);
    return args;
  }

  // Runs args over the earlier index and sends signal_number at a random
  // moment of the run.
  Outcome RunAndSignal(const std::vector<std::string>& args, int signal_number, bool named) {
    WriteFile(folder_ / "index.txt", "old");
    Launch launch = WithArgs(args);
    launch.no_unnamed_files = named;
    // The program ends from its signal handler with _exit while the walk's
    // read-ahead threads still run, as it must: no thread can be joined
    // there. ThreadSanitizer would count them as leaked and end the program
    // with its own status (66) instead of 128 + the signal.
    const char* tsan_options = std::getenv("TSAN_OPTIONS");
    launch.env.emplace_back(
        "TSAN_OPTIONS", std::string(tsan_options ? tsan_options : "") + ":report_thread_leaks=0");
    const auto delay = std::chrono::microseconds(random_() % (run_time_.count() + 1));
    launch.while_running = [&](pid_t pid) {
      std::this_thread::sleep_for(delay);
      kill(pid, signal_number);
    };
    return Run(launch);
  }

  fs::path base_, folder_;
  std::string complete_;
  std::chrono::microseconds run_time_{};
  std::mt19937 random_{std::random_device{}()};
};

// The ways a temporary is made: without a name where the file system allows
// (the tests' own), and with a hidden name elsewhere. The sanitizers' runtime
// must come first among the loaded libraries, so there only the first.
std::vector<bool> TemporaryWays() {
  if (kSanitized) return {false};
  return {false, true};
}

// Ctrl-C, SIGTERM and SIGHUP at any moment of a run, with either kind of
// temporary: it ends with 128 + the signal (or has completed), leaves no
// temporary, and the index is the earlier one or the new one, whole.
TEST_F(CliProcessTest, SignalsAtRandomMomentsLeaveNoTemporary) {
  const std::vector<std::string> args = PrepareLongRun();
  for (bool named : TemporaryWays()) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      // Six rounds, more where the signal came after the end of most.
      int caught = 0;
      for (int round = 0; round < 6 || (caught < 2 && round < 40); ++round) {
        SCOPED_TRACE(std::string(named ? "named" : "unnamed") + " signal " +
                     std::to_string(signal_number) + " round " + std::to_string(round));
        const Outcome outcome = RunAndSignal(args, signal_number, named);
        ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.status;
        if (outcome.status != 0) {
          EXPECT_EQ(outcome.status, 128 + signal_number);
          ++caught;
        }
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        const std::string content = ReadFile(folder_ / "index.txt");
        EXPECT_TRUE(content == "old" || content == complete_) << content.size();
      }
      EXPECT_GT(caught, 0) << (named ? "named" : "unnamed") << ": no signal came during a run";
    }
  }
}

// SIGKILL cannot be caught. The index is still the earlier one or the new
// one, whole. An unnamed temporary leaves no part of the index: at most,
// killed between its naming and the rename, a hidden whole copy. A named one
// leaves the part written so far under its hidden name.
TEST_F(CliProcessTest, SigkillLeavesTheIndexWhole) {
  const std::vector<std::string> args = PrepareLongRun();
  for (bool named : TemporaryWays()) {
    int parts_left = 0;
    // Named, more rounds until one has left a part, to show that way was taken.
    for (int round = 0; round < 12 || (named && parts_left == 0 && round < 60); ++round) {
      SCOPED_TRACE(std::string(named ? "named" : "unnamed") + " round " + std::to_string(round));
      const Outcome outcome = RunAndSignal(args, SIGKILL, named);
      EXPECT_TRUE(outcome.exited || outcome.status == SIGKILL) << outcome.status;
      const std::string content = ReadFile(folder_ / "index.txt");
      EXPECT_TRUE(content == "old" || content == complete_) << content.size();
      for (const std::string& name : Leftovers()) {
        const std::string left = ReadFile(folder_ / name);
        if (named) {
          EXPECT_EQ(complete_.compare(0, left.size(), left), 0) << "not a part of the index";
          parts_left += left.size() < complete_.size();
        } else {
          EXPECT_EQ(left, complete_) << "a part of the index was left";
        }
        fs::remove(folder_ / name);
      }
    }
    if (named) {
      EXPECT_GT(parts_left, 0);
    }
    RecordProperty(named ? "named_parts_left" : "unnamed_parts_left", parts_left);
  }
}

// Under a file-size limit (ulimit -f) the write fails like a full disk: the
// file error, exit 4, no temporary, the earlier index kept.
TEST_F(CliProcessTest, FileSizeLimitGivesTheFileError) {
  FillFolder(200);
  WriteFile(folder_ / "index.txt", "old");
  Launch launch = WithArgs(
      {"-q", "-o", "index.txt", "-t", (base_ / "template.txt").string(), folder_.string()});
  launch.file_size_limit = 64 * 1024;
  const Outcome outcome = Run(launch);
  ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.status;
  EXPECT_EQ(outcome.status, 4);
  EXPECT_EQ(outcome.err, "Ошибка работы с файлом индекса: Файл слишком велик\n");
  EXPECT_EQ(ReadFile(folder_ / "index.txt"), "old");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// Output lost on a full standard output is an error, as with the GNU tools;
// the index written there names the system's reason.
TEST_F(CliProcessTest, AFullStandardOutputIsAnError) {
  WriteFile(folder_ / "a.mp3", "x");
  const std::string lost = "vellorin-cli: ошибка записи в стандартный вывод\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-q", folder_.string()}, lost},
      {{"--help"}, lost},
      {{"--stdout", "-q", folder_.string()},
       "Ошибка работы с файлом индекса: Недостаточно места на диске\n" + lost}};
  for (const auto& [args, err] : cases) {
    Launch launch = WithArgs(args);
    launch.stdout_path = "/dev/full";
    const Outcome outcome = Run(launch);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 5) << args[0];
    EXPECT_EQ(outcome.err, err) << args[0];
  }
}

// A reader that closes the index's pipe (head) ends the run quietly, whether
// the signal it sends ends the program (128 + SIGPIPE) or is ignored (5).
TEST_F(CliProcessTest, AReaderThatClosesThePipeEndsTheRunQuietly) {
  FillFolder(3000);
  for (const bool ignored : {false, true}) {
    Launch launch =
        WithArgs({"--stdout", "-q", "-t", (base_ / "template.txt").string(), folder_.string()});
    launch.reader_gone = true;
    launch.sigpipe_ignored = ignored;
    const Outcome outcome = Run(launch);
    EXPECT_TRUE(outcome.exited) << ignored;
    EXPECT_EQ(outcome.status, ignored ? 5 : 128 + SIGPIPE) << ignored;
    EXPECT_EQ(outcome.err, "") << ignored;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

// A FIFO at the index's name, with a reader that never reads: refused at
// once, never written into.
TEST_F(CliProcessTest, AFifoAtTheIndexNameIsRefusedWithoutWaiting) {
  WriteFile(folder_ / "a.mp3", "x");
  const fs::path fifo = folder_ / "index.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const Outcome outcome = Run(WithArgs({"-q", "-o", "index.txt", folder_.string()}));
  close(reader);
  EXPECT_EQ(outcome.status, 4);
  EXPECT_EQ(outcome.err, "Ошибка работы с файлом индекса: Это не обычный файл\n");
  EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
}

// The index is always a file in the folder: a link at its name is replaced,
// and what it led to is untouched.
TEST_F(CliProcessTest, ALinkAtTheIndexNameIsReplacedNotFollowed) {
  WriteFile(folder_ / "a.mp3", "x");
  WriteFile(base_ / "victim", "keep me");
  fs::create_symlink(base_ / "victim", folder_ / "index.txt");
  const Outcome outcome = Run(WithArgs({"-q", "-o", "index.txt", folder_.string()}));
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(ReadFile(base_ / "victim"), "keep me");
  EXPECT_EQ(fs::symlink_status(folder_ / "index.txt").type(), fs::file_type::regular);
}

// Without a terminal the question is not asked, and standard error says so.
TEST_F(CliProcessTest, AskWithoutATerminalSaysSo) {
  WriteFile(folder_ / "index.txt", "old");
  const Outcome outcome = Run(WithArgs({"-q", "--ask", "-o", "index.txt", folder_.string()}));
  EXPECT_EQ(outcome.status, 3);
  EXPECT_NE(outcome.err.find("вопрос задать нельзя (стандартный ввод - не терминал), поэтому "
                             "файл оставлен как есть; -y отвечает \"Да\"."),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(ReadFile(folder_ / "index.txt"), "old");
}

// Memory running out outside the walk (a large template under an
// address-space limit) ends in a message and exit 4, with nothing left.
TEST_F(CliProcessTest, OutOfMemoryEndsWithAMessageAndLeavesNothing) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  WriteFile(folder_ / "a.mp3", "x");
  WriteFile(base_ / "template.txt", std::string(60 << 20, 'a'));
  // Memory runs out once the temporary is made: a named one is removed.
  for (bool named : TemporaryWays()) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    Launch launch = WithArgs(
        {"-q", "-o", "index.txt", "-t", (base_ / "template.txt").string(), folder_.string()});
    launch.address_space_limit = rlim_t(300) << 20;
    launch.no_unnamed_files = named;
    const Outcome outcome = Run(launch);
    ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.err.rfind("vellorin-cli: ", 0), 0u) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_FALSE(fs::exists(folder_ / "index.txt"));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

// At a process limit no reading thread can start: the run goes on with the
// walking thread alone and writes the same index as without the limit.
TEST_F(CliProcessTest, NoThreadToStartStillWritesTheIndex) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' runtime needs threads of its own";
  for (int i = 0; i < 20; ++i) {
    const fs::path sub = folder_ / ("альбом " + std::to_string(i)) / "диск";
    fs::create_directories(sub);
    WriteFile(sub / "песня.mp3", std::string(std::size_t(i), 'x'));
  }
  // The user the limit applies to reads the folder and writes its index.
  for (const fs::path& path : {base_, base_ / "home", folder_}) {
    fs::permissions(path, fs::perms::all);
  }
  // A template without the run's date and time, so that the two runs' indexes
  // are equal whichever second each one ran in.
  WriteFile(base_ / "template.txt", "%0\n%8, %9\n");
  const std::vector<std::string> args{"-q",
                                      "-r",
                                      "-m",
                                      "*.mp3",
                                      "-o",
                                      "index.txt",
                                      "-t",
                                      (base_ / "template.txt").string(),
                                      folder_.string()};
  ASSERT_EQ(Run(WithArgs(args)).status, 0);
  const std::string unlimited = ReadFile(folder_ / "index.txt");
  fs::remove(folder_ / "index.txt");

  Launch launch = WithArgs(args);
  launch.no_new_threads = true;
  // A copy of the program beside the folder, which that user may reach: the
  // build folder need not be open to others (a clone made with mktemp -d).
  launch.program = (base_ / "vellorin-cli").string();
  fs::copy_file(VELLORIN_CLI, launch.program);
  const Outcome outcome = Run(launch);
  ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.status;
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFile(folder_ / "index.txt"), unlimited);
  EXPECT_NE(unlimited.find("песня.mp3"), std::string::npos) << unlimited;
}

// A small stack (ulimit -s 64) is enough, also where the template is read
// from a file or from standard input.
TEST_F(CliProcessTest, ASmallStackIsEnough) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' frames are larger than such a stack";
  WriteFile(folder_ / "a.mp3", "x");
  WriteFile(base_ / "template.txt", "%0");
  for (const std::string& from : {(base_ / "template.txt").string(), std::string("-")}) {
    SCOPED_TRACE(from);
    Launch launch =
        WithArgs({"-q", "-m", "*.mp3", "-o", "index.txt", "-t", from, folder_.string()});
    launch.stdin_path = (base_ / "template.txt").string();
    launch.stack_limit = 64 * 1024;
    const Outcome outcome = Run(launch);
    ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadFile(folder_ / "index.txt"), "a.mp3\r\n");
  }
}

// Nothing in the walk recurses per level: a chain of 30,000 folders (far
// past PATH_MAX) is walked on a 64 KiB stack, its workers' stacks as small.
// Freeing a chain by recursion takes at least 16 bytes a level, 480 KB here:
// more than the 256 KiB the sanitizers' larger frames are given instead.
TEST_F(CliProcessTest, ADeepChainNeedsNoMoreStack) {
  constexpr int kLevels = 30'000;
  const int bottom = platform::testing::MakeFolderChain(folder_.string(), "d", kLevels);
  ASSERT_GE(bottom, 0);
  close(openat(bottom, "x.mp3", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  close(bottom);
  WriteFile(base_ / "template.txt", "%0");
  Launch launch = WithArgs({"-q", "-r", "-m", "*.mp3", "-o", "index.txt", "-t",
                            (base_ / "template.txt").string(), folder_.string()});
  launch.stack_limit = kSanitized ? 256 * 1024 : 64 * 1024;
  const Outcome outcome = Run(launch);
  ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.status;
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::string expected;
  for (int i = 0; i < kLevels; ++i) expected += "d/";
  EXPECT_TRUE(ReadFile(folder_ / "index.txt") == expected + "x.mp3\r\n");
}

// A FIFO where the settings file should be blocks nothing, not even --help.
TEST_F(CliProcessTest, AFifoAtTheSettingsFileBlocksNothing) {
  fs::create_directories(base_ / "home" / "config" / "Vellorin");
  ASSERT_EQ(mkfifo((base_ / "home" / "config" / "Vellorin" / "Vellorin.ini").c_str(), 0644), 0);
  WriteFile(folder_ / "a.mp3", "x");
  const Outcome help = Run(WithArgs({"--help"}));
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Vellorin.ini"), std::string::npos) << help.out;
  EXPECT_EQ(Run(WithArgs({"-q", folder_.string()})).status, 0);
}

// A settings folder that another process keeps locked (as a stuck window's
// copy would) costs the CLI nothing: it reads the options without the lock
// and writes no settings.
TEST_F(CliProcessTest, ALockedSettingsFolderDoesNotConcernTheCli) {
  const fs::path settings = base_ / "home" / "config" / "Vellorin";
  fs::create_directories(settings);
  WriteFile(settings / "Vellorin.ini", "[1.0]\nFile=stored %1.txt\n");
  const int held = open(settings.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  WriteFile(folder_ / "a.mp3", "x");
  const Outcome outcome = Run(WithArgs({"-q", folder_.string()}));
  close(held);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(fs::exists(folder_ / "stored Музыка.txt"));
  EXPECT_EQ(ReadFile(settings / "Vellorin.ini"), "[1.0]\nFile=stored %1.txt\n");
}

// A settings file too large to read under an address-space limit is left
// unread: --help and a run work with the built-in defaults.
TEST_F(CliProcessTest, AnOversizedSettingsFileIsNotRead) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  const fs::path ini = base_ / "home" / "config" / "Vellorin" / "Vellorin.ini";
  fs::create_directories(ini.parent_path());
  WriteFile(ini, "[1.0]\nFile=stored.txt\nTemplate=");
  fs::resize_file(ini, 100 << 20);  // sparse: cheap to make, costly to read
  WriteFile(folder_ / "a.mp3", "x");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"-q", folder_.string()}}) {
    Launch launch = WithArgs(args);
    launch.address_space_limit = rlim_t(300) << 20;
    const Outcome outcome = Run(launch);
    EXPECT_TRUE(outcome.exited) << "killed by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // A run says once that the stored options were not read; --help reads none.
    std::string said;
    if (args[0] != "--help") {
      said = "vellorin-cli: не удалось прочитать сохранённые настройки \"";
      said += ini.string();
      said += "\" (файл слишком велик), используются настройки по умолчанию\n";
    }
    EXPECT_EQ(outcome.err, said);
  }
  EXPECT_TRUE(fs::exists(folder_ / "(index) Музыка.txt"));
}

// On a real terminal a hostile folder name can neither retitle it nor move
// its cursor: in the question, the progress line and the summary its control
// characters are shown escaped. The only sequence is the progress line's own
// redraw.
TEST_F(CliProcessTest, AHostileNameOnATerminalIsShownEscaped) {
  const fs::path folder = base_ / "evil\x1b]2;PWNED\x07";
  fs::create_directories(folder);
  FillFolder(0);
  // Names appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
  // on a literal prepended to a temporary string.
  for (int i = 0; i < 2000; ++i) {
    WriteFile(folder / std::string("f").append(std::to_string(i)).append(".mp3"), "x");
  }
  WriteFile(folder / "index.txt", "old");
  for (const auto& [answer, status] : {std::pair{"--ask", 3}, {"-y", 0}}) {
    SCOPED_TRACE(answer);
    Launch launch = WithArgs({answer, "--ask", "-o", "index.txt", folder.string()});
    launch.terminal = true;
    const Outcome outcome = Run(launch);
    EXPECT_EQ(outcome.status, status) << outcome.out;
    std::string shown = outcome.out;
    for (std::size_t at; (at = shown.find("\r\x1b[K")) != std::string::npos;) shown.erase(at, 4);
    EXPECT_EQ(shown.find_first_of("\x1b\x07"), std::string::npos) << shown;
    EXPECT_NE(shown.find("evil\\033]2;PWNED\\a"), std::string::npos) << shown;
  }
  // The index keeps every byte.
  EXPECT_NE(ReadFile(folder / "index.txt").find("\"evil\x1b]2;PWNED\x07\""), std::string::npos);
}

// Under a non-UTF-8 locale the mask and the name pattern are taken in its
// codeset, the folder path as its bytes, and the terminal gets that codeset.
TEST_F(CliProcessTest, ArgumentsAndOutputInTheLocalesCodeset) {
  platform::testing::LocaleScope locale;
  if (!locale.Use("ru_RU.CP1251")) GTEST_SKIP() << "no ru_RU.CP1251 locale here";
  const auto cp1251 = [](const std::string& utf8) {
    std::string out;
    EXPECT_EQ(utf8.size() % 2, 0u);
    // Cyrillic only: А..я (U+0410..U+044F) are 0xC0..0xFF, Ё ё 0xA8 0xB8.
    for (std::size_t i = 0; i < utf8.size(); i += 2) {
      const unsigned code = ((utf8[i] & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
      out += char(code == 0x401 ? 0xA8 : code == 0x451 ? 0xB8 : code - 0x410 + 0xC0);
    }
    return out;
  };
  const fs::path folder = base_ / cp1251("Песни");
  fs::create_directories(folder);
  WriteFile(folder / (cp1251("песня") + "1.mp3"), "xy");
  WriteFile(folder / "other.mp3", "x");
  Launch launch = WithArgs({"-q", "-m", cp1251("пЕСНЯ") + "*", "-o", cp1251("Индекс") + ".txt",
                            "-t", "-", folder.string()});
  launch.env = {{"LC_ALL", "ru_RU.CP1251"}};
  const Outcome outcome = Run(launch);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const fs::path index = folder / (cp1251("Индекс") + ".txt");
  ASSERT_TRUE(fs::exists(index));
  EXPECT_EQ(outcome.out, cp1251("Создание") + " " + cp1251("индекса") + " " + cp1251("завершено") +
                             ", " + cp1251("обработано") + " 1 " + cp1251("файлов") + " " +
                             cp1251("и") + " 0 " + cp1251("папок") + ".\n" + cp1251("Данные") +
                             " " + cp1251("записаны") + " " + cp1251("в") + " " + cp1251("файл") +
                             " " + index.string() + "\n");

  // The errors too.
  const fs::path missing = base_ / cp1251("Нет");
  const Outcome refused = Run([&] {
    Launch l = WithArgs({missing.string()});
    l.env = launch.env;
    return l;
  }());
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            cp1251("Недопустимая") + " " + cp1251("папка") + "! \"" + missing.string() + "\"\n");
}

}  // namespace
}  // namespace vellorin::cli
