// vellorin-cli: writes the index of one folder, without a window.
#include <clocale>
#include <iostream>
#include <optional>

#include "cli/cli.h"
#include "platform/arguments.h"
#include "platform/clock.h"
#include "platform/encoding_streambuf.h"
#include "platform/file_system.h"
#include "platform/number_format.h"
#include "platform/signal_cleanup.h"
#include "platform/terminal.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
  vellorin::platform::RemoveTemporariesOnSignals();
  // A program starts in the "C" locale whatever the user has set, so this comes before the calls
  // below that ask for the locale's properties, such as LocaleGroupSeparator.
  std::setlocale(LC_ALL, "");
  // Must come before the first input or output on the standard streams: after that its effect is
  // implementation-defined.
  std::ios::sync_with_stdio(false);
  vellorin::platform::AttachStandardStreams();
  const std::vector<std::string> args = vellorin::platform::NativeArguments(argc, argv);

  namespace v = vellorin;
  v::cli::CliEnvironment env;
  env.in = &std::cin;
  env.out = &std::cout;
  env.err = &std::cerr;
  // The texts are UTF-8; a terminal of another codeset gets them in its own.
  std::optional<v::platform::EncodingStreambuf> out_buffer, err_buffer;
  // Declared after the buffers, so destroyed before them: each stream holds a bare pointer to its
  // buffer.
  std::optional<std::ostream> out, err;
  if (!v::platform::StandardStreamsTakeUtf8()) {
    out_buffer.emplace(std::cout.rdbuf(), &v::platform::ToStandardStreamEncoding);
    err_buffer.emplace(std::cerr.rdbuf(), &v::platform::ToStandardStreamEncoding);
    // emplace returns the new stream, which lives in main's frame and so outlasts the run that
    // writes through env.
    env.out = &out.emplace(&*out_buffer);
    env.err = &err.emplace(&*err_buffer);
    err->setf(std::ios::unitbuf);  // as std::cerr
  }
  env.in_is_terminal = v::platform::StandardInputIsTerminal();
  env.out_is_terminal = v::platform::StandardOutputIsTerminal();
  env.err_is_terminal = v::platform::StandardErrorIsTerminal();
  env.fs = &v::platform::RealFileSystem();
  env.clock = &v::platform::SystemClock();
  env.group_separator = v::platform::LocaleGroupSeparator();
  env.index_out = &v::platform::StandardOutputBytes();
  env.stop = v::platform::OutsideStop();
  // The settings store is first asked for inside the lambda, so that this too happens under
  // RunReportingExhaustion, which is given the final env.err.
  return v::platform::StatusAfterRun(v::cli::RunReportingExhaustion(*env.err, [&] {
    env.store = &v::settings::UserStore();
    return v::cli::RunCli(args, env);
  }));
}
