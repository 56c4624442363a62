// Running another program from a test: its standard output into a file, its
// errors dropped, under a limit only a real hang reaches (ten minutes: a busy
// machine starts readers such as a browser slowly).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace vellorin::platform::testing {

// Runs args (the program found on PATH) with env as its whole environment,
// or this process's when env is null. Returns the exit status, or -1.
inline int RunToFile(std::vector<std::string> args, const std::string& out_path,
                     std::vector<std::string>* env = nullptr) {
  args.insert(args.begin(), {"timeout", "600"});
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (env) {
    for (std::string& var : *env) envp.push_back(var.data());
    envp.push_back(nullptr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), env ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace vellorin::platform::testing
