#include "engine/index_run.h"

#include <vector>

#include "engine/indexer.h"
#include "engine/parse.h"
#include "platform/encoding.h"

namespace vellorin::engine {

namespace {

// Index lines are gathered here and handed to the file in large pieces.
constexpr std::size_t kWriteChunk = 1 << 20;

// The pieces of text between the exact occurrences of separator, found left
// to right: n occurrences give n + 1 pieces.
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos;) {
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// The error a stopped write returns; never shown.
platform::Error Stopped() { return platform::Error{-1, "stopped"}; }

class LineWriter {
 public:
  LineWriter(platform::OutputFile& file, const std::stop_token& stop) : file_(file), stop_(stop) {
    buffer_.reserve(kWriteChunk + 4096);
  }

  std::string& buffer() { return buffer_; }

  // Ends the line in the buffer and passes full chunks on to the file.
  platform::Error EndLine() {
    buffer_ += "\r\n";
    return buffer_.size() >= kWriteChunk ? Flush() : platform::Error{};
  }

  platform::Error Flush() {
    if (stop_.stop_requested()) return Stopped();
    platform::Error error = file_.Write(buffer_);
    buffer_.clear();
    return error;
  }

 private:
  platform::OutputFile& file_;
  const std::stop_token& stop_;
  std::string buffer_;
};

platform::Error WriteTemplate(const std::string& template_text, const ParamContext& ctx,
                              const EntryList& entries, platform::OutputFile& file,
                              const std::stop_token& stop) {
  const bool native_is_system = platform::NativeIsSystemEncoding();
  LineWriter out(file, stop);
  // The template's lines: split at every CR LF; an empty template has none.
  const std::vector<std::string_view> lines =
      template_text.empty() ? std::vector<std::string_view>{} : SplitAt(template_text, "\r\n");
  for (std::string_view line : lines) {
    // Expanded once per template line: every entry of it carries the same
    // date and time.
    std::string expanded = platform::ToSystemEncoding(line);
    ExpandParameters(expanded, ctx);
    if (expanded.find("%0") == std::string::npos) {
      out.buffer() += expanded;
      if (auto error = out.EndLine()) return error;
      continue;
    }
    // The pieces around each "%0"; the entry goes between them.
    const std::vector<std::string_view> pieces = SplitAt(expanded, "%0");
    const std::int32_t upper = entries.UpperBound();
    std::string converted;
    for (std::int32_t i = 1; i <= upper; ++i) {
      std::string_view entry = entries.Entry(i);
      if (!native_is_system) {
        converted = platform::NativeToSystem(entry);
        entry = converted;
      }
      std::string& buffer = out.buffer();
      buffer += pieces[0];
      for (std::size_t p = 1; p < pieces.size(); ++p) {
        buffer += entry;
        buffer += pieces[p];
      }
      if (auto error = out.EndLine()) return error;
    }
  }
  return out.Flush();
}

}  // namespace

std::string AddBackslash(std::string_view text) {
  std::string out(text);
  if (out.empty() || out.back() != platform::PathSeparator()) out += platform::PathSeparator();
  return out;
}

bool FileExists(platform::FileSystem& fs, const std::string& path) {
  return fs.CanOpenForReading(path);
}

IndexOutcome CreateIndex(const RunInputs& inputs, IndexState& state, const RunServices& services) {
  Host& host = *services.host;
  platform::FileSystem& fs = *services.fs;
  const ParamContext ctx{inputs.folder, inputs.mode, &state, services.clock,
                         services.group_separator};

  // 1-2. The file name, from the index state as it stands before the walk.
  std::string file_name = platform::ToSystemEncoding(inputs.file_pattern);
  ExpandParameters(file_name, ctx);
  ReplaceBadChars(file_name, "_");
  const std::string native_name = platform::SystemToNative(file_name);
  const std::string path = AddBackslash(inputs.folder) + native_name;

  // 3. Overwrite question.
  if (inputs.ask_overwrite && FileExists(fs, path) && !host.AskReplace(path)) {
    return IndexOutcome::kDeclined;
  }

  // 4-5. Reset and walk.
  state.index_list.Clear();
  RunContext run{AddBackslash(inputs.folder), inputs.mode, inputs.recursive,
                 services.read_ahead_threads, services.stop};
  state.total_size = IndexFolder(run.root, inputs.mask, state, run, fs, host);
  if (services.stop.stop_requested()) return IndexOutcome::kCancelled;

  // 6-7. Open.
  platform::Error error;
  std::unique_ptr<platform::OutputFile> file = fs.OpenForOutput(path, &error);
  if (!file) {
    host.FileFailed(path, error);
    return IndexOutcome::kFileError;
  }

  // 8. Saving display.
  host.StatusChanged(RunStatus::kSaving);
  host.CurrentObject(native_name);
  host.Yield();

  // 9-10. Writing and closing. Until the commit the earlier index file is
  // untouched, so a failure here loses nothing.
  error = WriteTemplate(inputs.template_text, ctx, state.index_list, *file, services.stop);
  if (!error && services.stop.stop_requested()) error = Stopped();
  if (!error) error = file->Commit();
  if (error) {
    file.reset();
    if (services.stop.stop_requested()) return IndexOutcome::kCancelled;
    host.FileFailed(path, error);
    return IndexOutcome::kFileError;
  }
  file.reset();

  // 11-12. Finish display and summary.
  host.StatusChanged(RunStatus::kDone);
  host.Yield();
  host.Summary(state.file_count, state.folder_count, path);
  return IndexOutcome::kCompleted;
}

}  // namespace vellorin::engine
