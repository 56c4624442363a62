#include "engine/index_run.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/indexer.h"
#include "engine/parse.h"
#include "platform/encoding.h"

namespace vellorin::engine {

namespace {

// Output is gathered here and handed to the file in large pieces.
constexpr std::size_t kWriteChunk = 1 << 20;

// The error a stopped write returns; never shown.
platform::Error Stopped() { return platform::Error{-1, "stopped"}; }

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

// Buffers what goes to a file (the index or the scratch file of entries).
// The first failure sticks: later writes do nothing and report it.
template <typename File>
class ChunkWriter {
 public:
  explicit ChunkWriter(const std::stop_token& stop) : stop_(stop) {}

  void Attach(File* file) {
    file_ = file;
    if (file_) buffer_.reserve(kWriteChunk + 4096);
  }

  bool active() const { return file_ && !error_; }
  std::string& buffer() { return buffer_; }

  // Passes the buffer on once it holds a full chunk.
  void Written() {
    if (buffer_.size() >= kWriteChunk) Flush();
  }

  platform::Error Flush() {
    if (!error_ && stop_.stop_requested()) error_ = Stopped();
    if (!error_ && file_ && !buffer_.empty()) error_ = file_->Write(buffer_);
    buffer_.clear();
    return error_;
  }

 private:
  File* file_ = nullptr;
  const std::stop_token& stop_;
  std::string buffer_;
  platform::Error error_;
};

// Appends one line of an entry line: the pieces around its "%0"s with the
// entry (head followed by tail) between them, and CR LF.
void AppendEntryLine(std::string& out, const std::vector<std::string_view>& pieces,
                     std::string_view head, std::string_view tail = {}) {
  out += pieces[0];
  for (std::size_t p = 1; p < pieces.size(); ++p) {
    out += head;
    out += tail;
    out += pieces[p];
  }
  out += "\r\n";
}

// Reads back the entries kept in the scratch file, each a 4-byte length and
// its bytes.
class StoredEntries {
 public:
  explicit StoredEntries(platform::ScratchFile& file) : file_(file) {}

  platform::Error Start() {
    buffer_.clear();
    pos_ = 0;
    return file_.Rewind();
  }

  // The next entry, valid until the next call; false at the end or on a
  // failure (*error set).
  bool Next(std::string_view* entry, platform::Error* error) {
    if (!Fill(4, error)) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_.data() + pos_);
    const std::size_t length = std::size_t(bytes[0]) | std::size_t(bytes[1]) << 8 |
                               std::size_t(bytes[2]) << 16 | std::size_t(bytes[3]) << 24;
    if (!Fill(4 + length, error)) {
      if (!*error) *error = platform::ErrorFromCode(EIO);  // cut short
      return false;
    }
    *entry = std::string_view(buffer_).substr(pos_ + 4, length);
    pos_ += 4 + length;
    return true;
  }

  static void Append(std::string& out, std::string_view entry) {
    const auto length = static_cast<std::uint32_t>(entry.size());
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(length >> shift);
    out += entry;
  }

 private:
  // At least n bytes from pos_ on; false when the file ends first.
  bool Fill(std::size_t n, platform::Error* error) {
    while (buffer_.size() - pos_ < n) {
      buffer_.erase(0, pos_);
      pos_ = 0;
      if ((*error = file_.Read(&piece_, std::max(kWriteChunk, n)))) return false;
      if (piece_.empty()) return false;
      buffer_ += piece_;
    }
    return true;
  }

  platform::ScratchFile& file_;
  std::string buffer_;
  std::string piece_;
  std::size_t pos_ = 0;
};

// How the template is written around the walk. Lines that read nothing the
// walk changes (the clock, the totals, the counts) expand the same before it
// and after it, so the lines up to the first entry line, when they are all of
// that kind, are written before the walk and that line's entries during it.
// The entries are also kept in a scratch file when any other line may be an
// entry line, and written again from there after the walk.
struct TemplatePlan {
  std::vector<std::string_view> lines;   // UTF-8
  std::optional<std::size_t> streamed;   // the entry line written during the walk
  std::vector<std::string> head;         // the lines before it, expanded
  std::vector<std::string_view> pieces;  // of the streamed line, around its "%0"s
  std::string streamed_line;             // the streamed line, expanded
  bool store = false;
};

// True when a line that is no entry line before the walk may be one after
// it: where a value that changes (%2 to %9) follows a "%" of the expanded
// line, or may hold one itself (a group separator with a "%").
bool MayBecomeEntryLine(std::string_view line, const ParamContext& ctx) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t percent = line.find('%'); percent != std::string_view::npos;
       percent = line.find('%', pos)) {
    out.append(line, pos, percent - pos);
    const std::string_view code = line.substr(percent, 2);
    if (code.size() == 2 && code[1] >= '2' && code[1] <= '9') {
      if (!out.empty() && out.back() == '%') return true;
      if (code[1] == '8' && ctx.group_separator.find('%') != std::string_view::npos) return true;
    }
    out += ExpandParameter(code, ctx);
    pos = percent + code.size();
  }
  return false;
}

TemplatePlan PlanTemplate(const std::string& template_text, const ParamContext& ctx) {
  TemplatePlan plan;
  // Split at every CR LF; an empty template has no lines.
  if (!template_text.empty()) plan.lines = SplitAt(template_text, "\r\n");
  bool fixed_so_far = true;
  for (std::size_t i = 0; i < plan.lines.size(); ++i) {
    const std::string system = platform::ToSystemEncoding(plan.lines[i]);
    const bool reads_state = ReadsRunState(system);
    std::string expanded = system;
    ExpandParameters(expanded, ctx);
    const bool entry_line = expanded.find("%0") != std::string::npos;
    fixed_so_far = fixed_so_far && !reads_state;
    if (!plan.streamed && fixed_so_far) {
      if (entry_line) {
        plan.streamed = i;
        plan.streamed_line = std::move(expanded);
        plan.pieces = SplitAt(plan.streamed_line, "%0");
      } else {
        plan.head.push_back(std::move(expanded));
      }
      continue;
    }
    if (entry_line || (reads_state && MayBecomeEntryLine(system, ctx))) plan.store = true;
  }
  if (!plan.streamed) plan.head.clear();
  return plan;
}

// Formats each entry of the walk into the index as it comes (the streamed
// line) and keeps it in the scratch file when the plan says so. Entries are
// converted to the system encoding once, here.
class IndexSink : public EntrySink {
 public:
  IndexSink(const TemplatePlan& plan, ChunkWriter<platform::OutputFile>& out,
            ChunkWriter<platform::ScratchFile>& store, std::function<void()> root_listed)
      : plan_(plan),
        out_(out),
        store_(store),
        native_is_system_(platform::NativeIsSystemEncoding()),
        root_listed_(std::move(root_listed)) {}

  void RootListed() override { root_listed_(); }

  void Entry(std::string_view prefix, std::string_view name) override {
    const bool stream = plan_.streamed && out_.active();
    const bool keep = store_.active();
    if (!stream && !keep) return;
    if (native_is_system_ && !keep) {
      // Nothing to convert or keep: straight into the index.
      AppendEntryLine(out_.buffer(), plan_.pieces, prefix, name);
      out_.Written();
      return;
    }
    entry_.assign(prefix);
    entry_ += name;
    if (!native_is_system_) entry_ = platform::NativeToSystem(entry_);
    if (stream) {
      AppendEntryLine(out_.buffer(), plan_.pieces, entry_);
      out_.Written();
    }
    if (keep) {
      StoredEntries::Append(store_.buffer(), entry_);
      store_.Written();
    }
  }

 private:
  const TemplatePlan& plan_;
  ChunkWriter<platform::OutputFile>& out_;
  ChunkWriter<platform::ScratchFile>& store_;
  const bool native_is_system_;
  std::function<void()> root_listed_;
  std::string entry_;
};

// Writes the lines after the streamed one (all of them when none was
// streamed), each expanded now, the entry lines from the stored entries.
platform::Error WriteRest(const TemplatePlan& plan, const ParamContext& ctx,
                          ChunkWriter<platform::OutputFile>& out, platform::ScratchFile* stored) {
  const std::size_t first = plan.streamed ? *plan.streamed + 1 : 0;
  for (std::size_t i = first; i < plan.lines.size(); ++i) {
    // Expanded once per template line: every entry of it carries the same
    // date and time.
    std::string expanded = platform::ToSystemEncoding(plan.lines[i]);
    ExpandParameters(expanded, ctx);
    if (expanded.find("%0") == std::string::npos) {
      out.buffer() += expanded;
      out.buffer() += "\r\n";
      out.Written();
      continue;
    }
    // The plan keeps the entries whenever a line after the walk can be an
    // entry line.
    StoredEntries entries(*stored);
    if (auto error = entries.Start()) return error;
    const std::vector<std::string_view> pieces = SplitAt(expanded, "%0");
    std::string_view entry;
    platform::Error error;
    while (entries.Next(&entry, &error)) {
      AppendEntryLine(out.buffer(), pieces, entry);
      out.Written();
    }
    if (error) return error;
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
  const std::string folder = AddBackslash(inputs.folder);
  const std::string path = folder + native_name;

  // 3. Overwrite question.
  if (inputs.ask_overwrite && FileExists(fs, path) && !host.AskReplace(path)) {
    return IndexOutcome::kDeclined;
  }

  // 4-7. The walk, with the index file open from the moment the root has
  // been listed (so that a temporary file there is never met by the walk).
  // An open that fails is reported after the walk, as a write failure is.
  const TemplatePlan plan = PlanTemplate(inputs.template_text, ctx);
  platform::Error open_error;
  std::unique_ptr<platform::OutputFile> file;
  std::unique_ptr<platform::ScratchFile> scratch;
  ChunkWriter<platform::OutputFile> out(services.stop);
  ChunkWriter<platform::ScratchFile> store(services.stop);
  IndexSink sink(plan, out, store, [&] {
    file = fs.OpenForOutput(path, &open_error);
    if (file && plan.store) {
      scratch = fs.OpenScratch(folder, &open_error);
      if (!scratch) file.reset();
    }
    out.Attach(file.get());
    store.Attach(scratch.get());
    for (const std::string& line : plan.head) {
      out.buffer() += line;
      out.buffer() += "\r\n";
      out.Written();
    }
  });
  const RunContext run{folder, inputs.mode, inputs.recursive, services.read_ahead_threads,
                       services.stop};
  state.total_size = IndexFolder(folder, inputs.mask, state, run, fs, host, sink);
  if (services.stop.stop_requested()) return IndexOutcome::kCancelled;
  if (!file) {
    host.FileFailed(path, open_error);
    return IndexOutcome::kFileError;
  }

  // 8. Saving display.
  host.StatusChanged(RunStatus::kSaving);
  host.CurrentObject(native_name);
  host.RefreshDisplay();

  // 9-10. Writing and closing. Until the commit the earlier index file is
  // untouched, so a failure here loses nothing.
  platform::Error error = store.Flush();
  if (!error) error = WriteRest(plan, ctx, out, scratch.get());
  scratch.reset();
  if (!error && services.stop.stop_requested()) error = Stopped();
  // The disk's part of the commit first: a stop that comes while it is
  // written still leaves the earlier index in place.
  if (!error) error = file->Sync();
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
  host.RefreshDisplay();
  host.Summary(state.file_count, state.folder_count, path);
  return IndexOutcome::kCompleted;
}

}  // namespace vellorin::engine
