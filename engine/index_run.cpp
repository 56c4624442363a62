#include "engine/index_run.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/entry_fields.h"
#include "engine/indexer.h"
#include "engine/parse.h"
#include "engine/template.h"
#include "platform/async_output_file.h"
#include "platform/encoding.h"
#include "platform/file_name_length.h"
#include "platform/scratch_file.h"

namespace vellorin::engine {

namespace {

// Output is gathered here and handed to the file in large pieces.
constexpr std::size_t kWriteChunk = 1 << 20;

// The error a stopped write returns; never shown.
platform::Error Stopped() { return platform::Error{-1, "stopped"}; }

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

// Appends a line that is no entry line, and CR LF.
void WriteLine(ChunkWriter<platform::OutputFile>& out, std::string_view line) {
  out.buffer() += line;
  out.buffer() += "\r\n";
  out.Written();
}

// Reads back the entries kept in the scratch file, each a 4-byte length and
// its bytes: the entry's path (native), followed, when the template shows
// fields, by the facts they need.
class StoredEntries {
 public:
  StoredEntries(platform::ScratchFile& file, bool facts) : file_(file), facts_(facts) {}

  platform::Error Start() {
    buffer_.clear();
    pos_ = 0;
    return file_.Rewind();
  }

  // The next entry, valid until the next call; false at the end or on a
  // failure (*error set).
  bool Next(ListedEntry* entry, platform::Error* error) {
    if (!Fill(4, error)) return false;
    const std::size_t length = static_cast<std::size_t>(Number(pos_, 4));
    if (!Fill(4 + length, error) || length < (facts_ ? kFacts : 0)) {
      if (!*error) *error = platform::ErrorFromCode(EIO);  // cut short
      return false;
    }
    std::string_view path = std::string_view(buffer_).substr(pos_ + 4, length);
    *entry = ListedEntry{{}, path};
    if (facts_) {
      const std::size_t at = pos_ + 4 + length - kFacts;
      path.remove_suffix(kFacts);
      const auto prefix = static_cast<std::size_t>(Number(at, 4));
      *entry = ListedEntry{path.substr(0, prefix), path.substr(prefix), buffer_[at + 4] != 0,
                           static_cast<std::int64_t>(Number(at + 5, 8)),
                           static_cast<std::int64_t>(Number(at + 13, 8))};
    }
    pos_ += 4 + length;
    return true;
  }

  static void Append(std::string& out, const ListedEntry& entry, bool facts) {
    const std::size_t length = entry.prefix.size() + entry.name.size() + (facts ? kFacts : 0);
    AppendNumber(out, length, 4);
    out += entry.prefix;
    out += entry.name;
    if (!facts) return;
    AppendNumber(out, entry.prefix.size(), 4);
    out += static_cast<char>(entry.folder ? 1 : 0);
    AppendNumber(out, static_cast<std::uint64_t>(entry.size), 8);
    AppendNumber(out, static_cast<std::uint64_t>(entry.mtime), 8);
  }

 private:
  // The prefix length, the folder flag, the size and the time.
  static constexpr std::size_t kFacts = 4 + 1 + 8 + 8;

  static void AppendNumber(std::string& out, std::uint64_t n, int bytes) {
    for (int shift = 0; shift < 8 * bytes; shift += 8) out += static_cast<char>(n >> shift);
  }
  std::uint64_t Number(std::size_t at, int bytes) const {
    std::uint64_t n = 0;
    for (int i = 0; i < bytes; ++i) {
      n |= std::uint64_t(static_cast<unsigned char>(buffer_[at + i])) << (8 * i);
    }
    return n;
  }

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
  const bool facts_;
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
  const Template* model = nullptr;
  std::optional<std::size_t> streamed;  // the entry line written during the walk
  std::vector<std::string> head;        // the lines before it, expanded
  EntryLine streamed_line;              // the streamed line, expanded
  bool store = false;
  bool fields = false;  // some line shows fields: the stored entries keep their facts
};

TemplatePlan PlanTemplate(const Template& model, const ParamContext& ctx) {
  TemplatePlan plan;
  plan.model = &model;
  plan.fields = model.UsesFields();
  bool fixed_so_far = true;
  for (std::size_t i = 0; i < model.lines().size(); ++i) {
    const TemplateLine& line = model.lines()[i];
    const bool reads_state = line.ReadsRunState();
    EntryLine expanded = line.Expand(ctx);
    const bool entry_line = expanded.IsEntryLine();
    fixed_so_far = fixed_so_far && !reads_state;
    if (!plan.streamed && fixed_so_far) {
      if (entry_line) {
        plan.streamed = i;
        plan.streamed_line = std::move(expanded);
      } else {
        plan.head.push_back(std::move(expanded.texts[0]));
      }
      continue;
    }
    if (entry_line || (reads_state && line.MayBecomeEntryLine(ctx))) plan.store = true;
  }
  if (!plan.streamed) plan.head.clear();
  return plan;
}

// Formats each entry of the walk into the index as it comes (the streamed
// line) and keeps it, native, in the scratch file when the plan says so.
class IndexSink : public EntrySink {
 public:
  IndexSink(const TemplatePlan& plan, const ParamContext& ctx,
            ChunkWriter<platform::OutputFile>& out, ChunkWriter<platform::ScratchFile>& store,
            std::function<void()> root_listed)
      : plan_(plan), ctx_(ctx), out_(out), store_(store), root_listed_(std::move(root_listed)) {}

  void RootListed() override { root_listed_(); }

  void Entry(const ListedEntry& entry) override {
    if (plan_.streamed && out_.active()) {
      AppendEntry(out_.buffer(), plan_.streamed_line, entry, ctx_, buffers_);
      out_.Written();
    }
    if (store_.active()) {
      StoredEntries::Append(store_.buffer(), entry, plan_.fields);
      store_.Written();
    }
  }

 private:
  const TemplatePlan& plan_;
  const ParamContext& ctx_;
  ChunkWriter<platform::OutputFile>& out_;
  ChunkWriter<platform::ScratchFile>& store_;
  std::function<void()> root_listed_;
  FieldBuffers buffers_;
};

// Writes the lines after the streamed one (all of them when none was
// streamed), each expanded now, the entry lines from the stored entries.
platform::Error WriteRest(const TemplatePlan& plan, const ParamContext& ctx,
                          ChunkWriter<platform::OutputFile>& out, platform::ScratchFile* stored) {
  const std::size_t first = plan.streamed ? *plan.streamed + 1 : 0;
  const std::vector<TemplateLine>& lines = plan.model->lines();
  for (std::size_t i = first; i < lines.size(); ++i) {
    // Expanded once per template line: every entry of it carries the same
    // date and time.
    const EntryLine expanded = lines[i].Expand(ctx);
    if (!expanded.IsEntryLine()) {
      WriteLine(out, expanded.texts[0]);
      continue;
    }
    // The plan keeps the entries whenever a line after the walk can be an
    // entry line.
    StoredEntries entries(*stored, plan.fields);
    if (auto error = entries.Start()) return error;
    ListedEntry entry;
    platform::Error error;
    FieldBuffers buffers;
    while (entries.Next(&entry, &error)) {
      AppendEntry(out.buffer(), expanded, entry, ctx, buffers);
      out.Written();
    }
    if (error) return error;
  }
  return out.Flush();
}

// The index file's name (native bytes): the pattern expanded, with the
// characters a file name cannot hold replaced.
std::string IndexFileName(const std::string& pattern, const ParamContext& ctx) {
  std::string file_name = platform::ToSystemEncoding(pattern);
  ExpandParameters(file_name, ctx);
  ReplaceBadChars(file_name, "_");
  return platform::SystemToNative(file_name);
}

// Writes what is left of the index after the walk and commits it; a stop
// on the way is an error (Stopped()). Until the commit the earlier index file
// is untouched, so a failure here loses nothing. The files are closed (and an
// uncommitted index discarded) before it returns.
platform::Error WriteAndCommit(const TemplatePlan& plan, const ParamContext& ctx,
                               ChunkWriter<platform::OutputFile>& out,
                               ChunkWriter<platform::ScratchFile>& store,
                               std::unique_ptr<platform::ScratchFile> scratch,
                               std::unique_ptr<platform::OutputFile> file,
                               const std::stop_token& stop) {
  platform::Error error = store.Flush();
  if (!error) error = WriteRest(plan, ctx, out, scratch.get());
  scratch.reset();
  if (!error && stop.stop_requested()) error = Stopped();
  // The disk's part of the commit first: a stop that comes while it is
  // written still leaves the earlier index in place.
  if (!error) error = file->Sync();
  if (!error && stop.stop_requested()) error = Stopped();
  if (!error) error = file->Commit();
  return error;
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

bool IsFolder(platform::FileSystem& fs, const std::string& path) {
  const platform::Attributes attributes = fs.GetAttributes(path);
  return !attributes.error && attributes.directory;
}

IndexOutcome CreateIndex(const RunOptions& options, IndexState& state,
                         const RunServices& services) {
  Host& host = *services.host;
  platform::FileSystem& fs = *services.fs;
  const ParamContext ctx{options.folder, options.mode, &state, services.clock,
                         services.group_separator};

  // 1-2. The file name, from the index state as it stands before the walk,
  // cut to the length the folder takes.
  const std::string folder = AddBackslash(options.folder);
  const bool to_file = !services.destination;
  const std::string full_name = IndexFileName(options.file_pattern, ctx);
  const std::string native_name =
      to_file ? platform::FitName(full_name, fs.NameLimit(folder)) : full_name;
  const std::string path = to_file ? folder + native_name : services.destination_name;

  // 3. Overwrite question.
  if (to_file && options.ask_overwrite && FileExists(fs, path) && !host.AskReplace(path)) {
    return IndexOutcome::kDeclined;
  }

  // 4-7. The walk, with the index file open from the moment the root has
  // been listed (so that a temporary file there is never met by the walk).
  // An open that fails is reported after the walk, as a write failure is.
  const TemplatePlan plan = PlanTemplate(*options.index_template, ctx);
  platform::Error open_error;
  std::unique_ptr<platform::OutputFile> file;
  std::unique_ptr<platform::ScratchFile> scratch;
  ChunkWriter<platform::OutputFile> out(services.stop);
  ChunkWriter<platform::ScratchFile> store(services.stop);
  IndexSink sink(plan, ctx, out, store, [&] {
    file = to_file ? fs.OpenForOutput(path, &open_error) : services.destination();
    if (file) file = std::make_unique<platform::AsyncOutputFile>(std::move(file));
    if (file && plan.store) scratch = platform::OpenScratchWherever(fs, folder);
    out.Attach(file.get());
    store.Attach(scratch.get());
    for (const std::string& line : plan.head) WriteLine(out, line);
  });
  state.total_size = IndexFolder(folder, state, options, services.stop, fs, host, sink);
  if (services.stop.stop_requested()) return IndexOutcome::kCancelled;
  if (!file) {
    host.FileFailed(path, open_error);
    return IndexOutcome::kFileError;
  }

  // 8. Saving display.
  host.StatusChanged(RunStatus::kSaving);
  host.CurrentObject(to_file ? native_name : path);
  host.RefreshDisplay();

  // 9-10. Writing and closing.
  const platform::Error error =
      WriteAndCommit(plan, ctx, out, store, std::move(scratch), std::move(file), services.stop);
  if (error) {
    if (services.stop.stop_requested()) return IndexOutcome::kCancelled;
    host.FileFailed(path, error);
    return IndexOutcome::kFileError;
  }

  // 11-12. Finish display and summary.
  host.StatusChanged(RunStatus::kDone);
  host.RefreshDisplay();
  host.Summary(state.file_count, state.folder_count, path, native_name != full_name);
  return IndexOutcome::kCompleted;
}

}  // namespace vellorin::engine
