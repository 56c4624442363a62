// vellorin-cli at a small open-file limit while names of the indexed tree are
// swapped for links: it can keep few folders open, so it opens most
// subfolders by their paths, and still indexes nothing the link rules
// exclude.
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/test_swapped_tree_posix.h"

namespace vellorin::cli {
namespace {

using platform::testing::TempTree;

// The open files the program may have: room for its streams, the template,
// a folder being listed by each of its two threads and two kept open.
constexpr rlim_t kFewFiles = 16;

// Runs the program on root with the template "%{path}" at kFewFiles open
// files, on two processors (so one reading thread). Returns the first path
// it indexes that allowed lacks ("" for none), killing it then, for it may
// be on its way through a whole disk; *exited gets whether it ended by
// itself with status 0 or 1 (some folder not read).
std::string IndexAndCheck(const TempTree& home, const std::string& root,
                          const std::set<std::string>& allowed, bool* exited) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "(no pipe)";
  // Everything the child needs is made before it starts: another thread
  // of this process swaps names meanwhile.
  const std::string template_path = home.Path("template");
  const std::string home_var = "HOME=" + home.root();
  const std::string config_var = "XDG_CONFIG_HOME=" + home.Path("config");
  std::vector<char*> env;
  for (char** var = environ; *var; ++var) env.push_back(*var);
  env.push_back(const_cast<char*>(home_var.c_str()));
  env.push_back(const_cast<char*>(config_var.c_str()));
  env.push_back(nullptr);
  const char* const args[] = {VELLORIN_CLI,          "--stdout",   "-q",   "-r", "-m", "*", "-t",
                              template_path.c_str(), root.c_str(), nullptr};
  struct rlimit limit;
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = kFewFiles;
  cpu_set_t two;
  CPU_ZERO(&two);
  CPU_SET(0, &two);
  CPU_SET(1, &two);
  const pid_t child = fork();
  if (child == 0) {
    sched_setaffinity(0, sizeof two, &two);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(120);
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    execve(VELLORIN_CLI, const_cast<char* const*>(args), env.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  std::string escaped;
  if (FILE* out = fdopen(pipe_fds[0], "r")) {
    char* line = nullptr;
    std::size_t size = 0;
    for (ssize_t got; (got = getline(&line, &size, out)) > 0;) {
      std::string path(line, static_cast<std::size_t>(got));
      // Lines end in CR LF, as the index's lines do.
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
      if (path.empty() || allowed.contains(path) || !escaped.empty()) continue;
      escaped = path;
      kill(child, SIGKILL);
    }
    free(line);
    fclose(out);
  } else {
    close(pipe_fds[0]);
  }
  int status = 0;
  waitpid(child, &status, 0);
  *exited = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
  return escaped;
}

class CliRaceTest : public ::testing::TestWithParam<bool> {};

// The swapped tree (see MakeSwappedTree) with links to "/" or to a folder on
// another device, indexed again and again while its names are swapped.
TEST_P(CliRaceTest, AtASmallOpenFileLimitNothingBehindASwappedInLinkIsIndexed) {
  const bool other_device = GetParam();
  TempTree tree;
  TempTree home;
  ASSERT_TRUE(tree.ok() && home.ok());
  home.Write("template", "%{path}\n");
  platform::testing::ForeignFolder foreign(tree.root());
  if (other_device && foreign.path().empty()) {
    GTEST_SKIP() << "no folder on another device than the tree's";
  }
  platform::testing::MakeSwappedTree(tree, other_device ? foreign.path() : "/");
  if (HasFatalFailure()) return;
  platform::testing::NameSwapper swapper(tree.Path(platform::testing::kSwappedFolder),
                                         platform::testing::SwappedPairs());
  if (!swapper.Works()) GTEST_SKIP() << "the temporary folder's file system cannot swap names";
  const std::set<std::string> allowed = platform::testing::SwappedTreeFiles();
  constexpr int kRuns = 150;
  swapper.Start();
  for (int run = 0; run < kRuns; ++run) {
    bool exited = false;
    const std::string escaped = IndexAndCheck(home, tree.root(), allowed, &exited);
    ASSERT_EQ(escaped, "") << "run " << run << " of " << kRuns << ", " << swapper.swaps()
                           << " swaps so far";
    ASSERT_TRUE(exited) << "run " << run;
  }
  swapper.Stop();
  EXPECT_GT(swapper.swaps(), 0) << "the names were swapped while the program ran";
}

INSTANTIATE_TEST_SUITE_P(Targets, CliRaceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OtherDevice" : "Slash"; });

}  // namespace
}  // namespace vellorin::cli
