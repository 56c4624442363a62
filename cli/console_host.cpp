/*
 * Shows a run's questions, failures, summary and progress on the console streams. Names are
 * converted for display and, where the options ask for it, escaped before they join a message. The
 * progress line stays open without a line end, so questions and messages erase it first;
 * line_shown_ records whether there is one to erase. Counts are read from the shared IndexState at
 * the moment of drawing.
 */
#include "cli/console_host.h"

#include <istream>
#include <ostream>

#include "platform/app_info.h"
#include "platform/encoding.h"
#include "platform/terminal_escape.h"

namespace vellorin::cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// The clock is read once per this many refreshes: a walk asks for one per
// entry.
constexpr unsigned kRefreshesPerClockCheck = 128;

bool IsYes(std::string answer) {
  // ASCII letters only: the locale's tolower would change bytes of UTF-8.
  for (auto& c : answer) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // The loop leaves Cyrillic bytes alone, so each letter case of the Russian answers is listed.
  return answer == "y" || answer == "yes" || answer == "д" || answer == "да" || answer == "Д" ||
         answer == "Да" || answer == "дА" || answer == "ДА";
}

}  // namespace

std::string ShownName(std::string_view native, bool escape) {
  std::string text = platform::NativeToDisplay(native);
  return escape ? platform::EscapeControlCharacters(text) : text;
}

// Drops the CR of each CR LF and keeps a CR that stands alone.
std::string TerminalText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

ConsoleHost::ConsoleHost(std::istream& in, std::ostream& out, std::ostream& err,
                         ConsoleOptions options, const engine::IndexState& state)
    : in_(in), out_(out), err_(err), options_(options), state_(state) {}

// Leaves no unfinished line behind; err_ must therefore outlive the host.
ConsoleHost::~ConsoleHost() { ClearProgress(); }

std::string ConsoleHost::ShownOnErr(std::string_view native) const {
  return ShownName(native, options_.escape_err);
}

bool ConsoleHost::AskReplace(std::string_view path) {
  ClearProgress();
  // Checked before can_ask, so a yes given in advance also works without a terminal.
  if (options_.answer_yes) return true;
  const std::string question = TerminalText(engine::ReplaceQuestion(ShownOnErr(path)).text);
  if (!options_.can_ask) {
    err_ << question << "\nvellorin-cli: вопрос задать нельзя (" << options_.cannot_ask_reason
         << "), поэтому файл оставлен как есть; -y отвечает \"Да\".\n"
         << std::flush;
    return false;
  }
  err_ << question << " [д/Н] " << std::flush;
  std::string answer;
  // Input that ends before any character counts as No; a last line without a line end is still
  // read.
  if (!std::getline(in_, answer)) return false;
  return IsYes(platform::NativeToDisplay(answer));
}

void ConsoleHost::Print(std::ostream& stream, const engine::Message& message,
                        std::string_view suffix) {
  // Needed even for out_, since both streams may share one terminal.
  ClearProgress();
  if (message.caption != platform::kAppTitle) stream << message.caption << ": ";
  stream << TerminalText(message.text) << suffix << '\n' << std::flush;
}

void ConsoleHost::FolderFailed(std::string_view folder, const platform::Error& error) {
  Print(err_, engine::FolderFailure(error), ": " + ShownOnErr(folder));
}

void ConsoleHost::FileFailed(std::string_view, const platform::Error& error) {
  Print(err_, engine::FileFailure(error));
}

void ConsoleHost::Summary(std::int32_t files, std::int32_t folders, std::string_view path,
                          bool name_shortened) {
  Print(out_,
        engine::Summary(files, folders, ShownName(path, options_.escape_out), name_shortened));
}

void ConsoleHost::RefreshDisplay() {
  if (!options_.progress) return;
  // The 128th call is the first to read the clock.
  if (++calls_ % kRefreshesPerClockCheck != 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_draw_) return;
  next_draw_ = now + kRedrawInterval;
  DrawProgress();
}

void ConsoleHost::StatusChanged(engine::RunStatus status) {
  if (!options_.progress) return;
  status_ = status == engine::RunStatus::kSaving ? engine::kSavingStatus : engine::kDoneStatus;
  DrawProgress();
}

void ConsoleHost::CurrentObject(std::string_view object) {
  // Keeps a copy, as drawing may happen long after the call.
  if (options_.progress) object_.assign(object);
}

void ConsoleHost::DrawProgress() {
  std::string line = status_.empty() ? std::string() : status_ + " ";
  line += std::to_string(state_.file_count) + " файлов, " + std::to_string(state_.folder_count) +
          " папок: ";
  // The progress line is drawn on a terminal only.
  std::string object = ShownName(object_, true);
  // The object is cut from the front so the line fits a normal terminal and
  // the redraw stays on one line.
  constexpr std::size_t kMaxChars = 78;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "д" counts as one though
  // it takes two bytes.
  const auto chars = [](const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  const std::size_t used = chars(line);
  if (used + chars(object) > kMaxChars) {
    // One place is reserved for the ellipsis: with used at 20, 57 characters of the object remain,
    // and 20 + 1 + 57 is 78.
    std::size_t keep = kMaxChars > used + 1 ? kMaxChars - used - 1 : 0;
    std::size_t cut = object.size();
    while (cut > 0 && keep > 0) {
      --cut;
      // keep drops only at a character's first byte, so the cut never falls inside a character.
      if ((static_cast<unsigned char>(object[cut]) & 0xC0) != 0x80) --keep;
    }
    object = "…" + object.substr(cut);
  }
  // Erasing before writing leaves no tail of a longer earlier line.
  err_ << "\r\x1b[K" << line << object << std::flush;
  line_shown_ = true;
}

void ConsoleHost::ClearProgress() {
  if (!line_shown_) return;
  err_ << "\r\x1b[K" << std::flush;
  line_shown_ = false;
}

}  // namespace vellorin::cli
