// The Host of vellorin-cli: message boxes become text on the terminal, the
// progress display a single redrawn line on standard error.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

#include "engine/host.h"
#include "engine/messages.h"
#include "engine/index_state.h"

namespace vellorin::cli {

struct ConsoleOptions {
  bool progress = false;          // draw the progress line (standard error is a terminal, no -q)
  bool can_ask = false;           // standard input is a terminal: ask questions there
  std::string cannot_ask_reason;  // why not, for the message when a question comes
  bool answer_yes = false;        // -y: answer Yes without asking
  // Standard output, standard error is a terminal: names shown there have
  // their control characters escaped.
  bool escape_out = false;
  bool escape_err = false;
};

class ConsoleHost : public engine::Host {
 public:
  ConsoleHost(std::istream& in, std::ostream& out, std::ostream& err, ConsoleOptions options,
              const engine::IndexState& state);
  ~ConsoleHost() override;

  // The question goes to standard error; answered from -y, or from standard
  // input when it is a terminal; else No, and standard error says that the
  // question could not be asked and that -y answers it.
  bool AskReplace(std::string_view path) override;
  // Errors go to standard error, each line naming the failing folder.
  void FolderFailed(std::string_view folder, const platform::Error& error) override;
  void FileFailed(std::string_view path, const platform::Error& error) override;
  void StatusChanged(engine::RunStatus status) override;
  void CurrentObject(std::string_view object) override;
  // The progress line keeps the last entry while a folder is read.
  void ReadingFolder(std::string_view) override {}
  void RefreshDisplay() override;
  // The summary goes to standard output.
  void Summary(std::int32_t files, std::int32_t folders, std::string_view path,
               bool name_shortened) override;

 private:
  // Prints a message as "caption: text" (the caption left out when it is the
  // program's title), then suffix, on stream.
  void Print(std::ostream& stream, const engine::Message& message, std::string_view suffix = {});
  // A name or path (native) as shown on standard error or output.
  std::string ShownOnErr(std::string_view native) const;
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

// A name or path (native bytes) for showing: decoded, and with escape (the
// stream is a terminal) its control characters escaped.
std::string ShownName(std::string_view native, bool escape);

// A message box's text as terminal lines: CR LF becomes a newline.
std::string TerminalText(const std::string& text);

}  // namespace vellorin::cli
