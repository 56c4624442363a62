// Runs the CLI in memory for tests: fixed clock, captured streams.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace vellorin::cli {

struct CliResult {
  int status = 0;
  std::string out, err;
};

// Which standard streams the run takes for terminals.
struct Terminals {
  bool in = false, out = false, err = false;
};

// Runs vellorin-cli with args on file_system at 2026-12-22 23:05:09, with
// input as standard input (by default no stream is a terminal, so there is
// no progress display) and stop as the stop asked for from outside.
CliResult Invoke(const std::vector<std::string>& args, platform::FileSystem& file_system,
                 settings::Store* store = nullptr, const std::string& input = "",
                 Terminals terminals = {}, std::stop_token stop = {});

}  // namespace vellorin::cli
