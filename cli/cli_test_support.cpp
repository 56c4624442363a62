/*
 * Runs RunCli on string streams and a clock that stands still, then returns its status with the
 * text it left on both output streams.
 */
#include "cli/cli_test_support.h"

#include <sstream>

namespace vellorin::cli {

namespace {

class FixedClock : public platform::Clock {
 public:
  platform::LocalTime Now() override { return {2026, 12, 22, 23, 5, 9}; }
};

}  // namespace

CliResult Invoke(const std::vector<std::string>& args, platform::FileSystem& file_system,
                 settings::Store* store, const std::string& input, Terminals terminals,
                 std::stop_token stop) {
  std::istringstream in(input);
  std::ostringstream out, err;
  FixedClock clock;
  // env holds plain pointers to the streams and the clock, which stay alive until RunCli has
  // returned.
  CliEnvironment env;
  env.in = &in;
  env.out = &out;
  env.err = &err;
  env.fs = &file_system;
  env.clock = &clock;
  env.store = store;
  env.in_is_terminal = terminals.in;
  env.out_is_terminal = terminals.out;
  env.err_is_terminal = terminals.err;
  env.stop = std::move(stop);
  const int status = RunCli(args, env);
  return {status, out.str(), err.str()};
}

}  // namespace vellorin::cli
