// The Host of vellorin-cli: message boxes become text on the terminal, the
// progress display a single redrawn line on standard error.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

#include "engine/host.h"
#include "engine/index_state.h"

namespace vellorin::cli {

struct ConsoleOptions {
  bool progress = false;    // draw the progress line (standard error is a terminal, no -q)
  bool can_ask = false;     // standard input is a terminal: ask questions there
  bool answer_yes = false;  // -y: answer Yes without asking
};

class ConsoleHost : public engine::Host {
 public:
  ConsoleHost(std::istream& in, std::ostream& out, std::ostream& err, ConsoleOptions options,
              const engine::IndexState& state);
  ~ConsoleHost() override;

  int MessageBox(const std::string& text, int flags, const std::string& caption) override;
  void Yield() override;
  void SetStatus(const std::string& text) override;
  void SetCurrentObject(std::string_view native) override;
  void SetPointer(int pointer) override;

 private:
  void DrawProgress();
  void ClearProgress();

  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  const ConsoleOptions options_;
  const engine::IndexState& state_;
  std::string object_;
  std::string status_;
  bool line_shown_ = false;
  unsigned calls_ = 0;
  std::chrono::steady_clock::time_point next_draw_;
};

// A message box's text as terminal lines: CR LF becomes a newline.
std::string TerminalText(const std::string& text);

}  // namespace vellorin::cli
