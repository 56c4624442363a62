#include "cli/cli.h"

#include <cerrno>
#include <fstream>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <system_error>

#include "cli/console_host.h"
#include "cli/options.h"
#include "cli/stream_index_file.h"
#include "engine/index_run.h"
#include "engine/run_options.h"
#include "platform/app_info.h"
#include "platform/encoding.h"
#include "settings/settings.h"

namespace vellorin::cli {

namespace {

// has_store: the defaults come from a store, at store_location ("" when it
// names no place).
std::string Usage(bool has_store, const std::string& store_location) {
  std::string text =
      "Usage: vellorin-cli [options] FOLDER\n"
      "Writes an index of FOLDER into FOLDER itself.\n"
      "\n"
      "  -m, --mask MASK      mask of the file pass (default \"*.*\")\n"
      "  -f, --folders        index folders only (default: files by mask)\n"
      "  -r, --recursive      walk the subfolders too\n"
      "  -o, --name PATTERN   file-name pattern (default: the stored one)\n"
      "  -t, --template FILE  template text from FILE, \"-\" for standard input;\n"
      "                       LF and CR LF each end a line (default: the stored one)\n"
      "      --ask, --no-ask  ask before overwriting an existing index file, or not\n"
      "                       (default: as stored)\n"
      "  -y, --yes            answer Yes to that question\n"
      "  -q, --quiet          no progress display\n"
      "      --stdout         write the index to standard output, not into FOLDER\n"
      "                       (nothing asked; the summary goes to standard error)\n"
      "  -h, --help           show this help\n"
      "      --version        show the version\n"
      "\n"
      "Template parameters: %0 entry, %1 folder name, %2 day, %3 month,\n"
      "%4 year (2 digits), %5 year (4 digits), %6 HH:MM, %7 HH:MM:SS, %8 total size,\n"
      "%9 count. Entry fields: %{name} %{dir} %{ext} %{path} %{size} %{date} %{time},\n"
      "each optionally with |html, |csv or |json, as in %{path|csv}. MASK may list\n"
      "several masks separated by \";\", as in \"*.mp3;*.flac\".\n"
      "\n"
      "Exit status: 0 completed; 1 completed, but a folder could not be read in full;\n"
      "2 usage error, FOLDER is not a directory or the template cannot be read;\n"
      "3 declined; 4 the index file could not be written, or memory ran out;\n"
      "5 standard output could not be written; 128+N ended by signal N (HUP, INT,\n"
      "TERM...), the earlier index kept.\n"
      "\n";
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // literal prepended to a temporary string.
  std::string built_in = "\"";
  built_in += settings::kDefaultFilePattern;
  built_in += "\", the built-in template and no";
  if (!has_store) {
    text += "This build has no settings store: -o, -t and --ask default to " + built_in + ".\n";
  } else {
    text += "The defaults of -o, -t and --ask are the options stored by the windowed program";
    if (!store_location.empty()) text += "\nin " + store_location;
    text += ";\nwith nothing stored, " + built_in + ".\n";
  }
  return text;
}

// LF and CR LF each end a line; the engine splits at CR LF alone.
std::string NormaliseLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Reads all of stream; false on a read error. The pieces go through the
// heap: the program must run on a small stack.
bool ReadAll(std::istream& stream, std::string* text) {
  constexpr std::size_t kChunk = 65536;
  const std::unique_ptr<char[]> chunk(new char[kChunk]);
  while (stream.read(chunk.get(), kChunk) || stream.gcount() > 0) {
    text->append(chunk.get(), static_cast<std::size_t>(stream.gcount()));
  }
  return !stream.bad();
}

// The template text from file ("-": standard input), in the locale's
// codeset like everything the user types. On failure *reason says why
// when that is known.
bool ReadTemplate(const std::string& file, std::istream& in, platform::FileSystem& fs,
                  std::string* text, std::string* reason) {
  std::string bytes;
  if (file == "-") {
    if (!ReadAll(in, &bytes)) return false;
  } else {
    // A folder opens like a file on some systems and fails only when read.
    const platform::Attributes attributes = fs.GetAttributes(file);
    if (attributes.error) {
      *reason = attributes.error.description;
      return false;
    }
    if (attributes.directory) {
      *reason = "it is a folder";
      return false;
    }
    errno = 0;
    std::ifstream stream(file, std::ios::binary);
    // The stream keeps no reason; the failed open leaves it in errno.
    if (!stream && errno) *reason = platform::ErrorFromCode(errno).description;
    if (!stream || !ReadAll(stream, &bytes)) return false;
  }
  *text = NormaliseLineEnds(platform::NativeToDisplay(bytes));
  return true;
}

// --help and --version; false when neither was asked for.
bool ShowInformation(const CliOptions& o, const CliEnvironment& env) {
  if (o.help) {
    std::string location;
    if (env.store) location = ShownName(env.store->Location(), env.out_is_terminal);
    *env.out << Usage(env.store != nullptr, location);
    return true;
  }
  if (o.version) {
    *env.out << "vellorin-cli " << platform::kVersionMajor << "." << platform::kVersionMinor
             << "\n";
    return true;
  }
  return false;
}

// The run's inputs from the options, the stored options as defaults (the CLI
// never writes them) and the template file; the exit status of a usage
// error, or 0.
int GatherInputs(const CliOptions& o, const CliEnvironment& env, engine::RunInputs* inputs) {
  std::ostream& err = *env.err;
  if (!o.folder) {
    err << "vellorin-cli: no FOLDER given\nTry 'vellorin-cli --help'.\n";
    return kExitUsage;
  }
  const std::string folder = platform::MakeAbsolute(*o.folder);
  if (folder.empty() || !engine::IsFolder(*env.fs, folder)) {
    err << "Недопустимая папка! \""
        << ShownName(folder.empty() ? *o.folder : folder, env.err_is_terminal) << "\"\n";
    return kExitUsage;
  }
  settings::IndexOptions options = settings::DefaultIndexOptions();
  if (env.store) {
    options = settings::LoadIndexOptions(*env.store, options);
    if (env.store->TooLargeToRead()) {
      err << "vellorin-cli: не удалось прочитать сохранённые настройки \""
          << ShownName(env.store->Location(), env.err_is_terminal)
          << "\" (файл слишком велик), используются настройки по умолчанию\n";
    }
  }

  // Texts typed by the user are in the locale's codeset; the folder stays
  // the bytes it was given as.
  inputs->folder = folder;
  inputs->mode = o.folders_only ? engine::IndexMode::kFoldersOnly : engine::IndexMode::kFilesByMask;
  inputs->mask = platform::NativeToDisplay(o.mask);
  inputs->recursive = o.recursive;
  inputs->file_pattern = o.name_pattern ? platform::NativeToDisplay(*o.name_pattern) : options.file;
  inputs->ask_overwrite = o.ask.value_or(options.ask != 0);
  inputs->template_text = options.templ;
  if (!o.template_file) return 0;
  std::string reason;
  if (ReadTemplate(*o.template_file, *env.in, *env.fs, &inputs->template_text, &reason)) return 0;
  err << "vellorin-cli: cannot read the template file \""
      << ShownName(*o.template_file, env.err_is_terminal) << "\"";
  if (!reason.empty()) err << ": " << reason;
  err << "\n";
  return kExitUsage;
}

ConsoleOptions MakeConsoleOptions(const CliOptions& o, const CliEnvironment& env) {
  ConsoleOptions console;
  console.progress = env.err_is_terminal && !o.quiet;
  console.can_ask = env.in_is_terminal && o.template_file != "-";
  if (!console.can_ask) {
    console.cannot_ask_reason = o.template_file == "-" ? "standard input holds the template"
                                                       : "standard input is not a terminal";
  }
  console.answer_yes = o.yes;
  // With --stdout the summary goes to standard error, beside the progress.
  console.escape_out = o.to_stdout ? env.err_is_terminal : env.out_is_terminal;
  console.escape_err = env.err_is_terminal;
  return console;
}

int ExitStatus(engine::IndexOutcome outcome, const engine::IndexState& state) {
  switch (outcome) {
    case engine::IndexOutcome::kDeclined:
      return kExitDeclined;
    case engine::IndexOutcome::kFileError:
    case engine::IndexOutcome::kCancelled:  // no index was written
      return kExitFileError;
    case engine::IndexOutcome::kCompleted:
      break;
  }
  return state.failed_folders > 0 ? kExitFolderErrors : kExitCompleted;
}

int Run(const CliOptions& o, const CliEnvironment& env) {
  if (ShowInformation(o, env)) return kExitCompleted;
  engine::RunInputs inputs;
  if (const int status = GatherInputs(o, env, &inputs)) return status;
  const engine::RunOptions options = engine::MakeRunOptions(inputs);

  engine::IndexState state;
  std::ostream& summary_out = o.to_stdout ? *env.err : *env.out;
  ConsoleHost host(*env.in, summary_out, *env.err, MakeConsoleOptions(o, env), state);
  engine::RunServices services;
  services.host = &host;
  services.fs = env.fs;
  services.clock = env.clock;
  services.group_separator = env.group_separator;
  if (o.to_stdout) {
    std::ostream& index_out = env.index_out ? *env.index_out : *env.out;
    services.destination = [&index_out] { return std::make_unique<StreamIndexFile>(index_out); };
    services.destination_name = kStandardOutputName;
  }
  return ExitStatus(engine::CreateIndex(options, state, services), state);
}

}  // namespace

int RunReportingExhaustion(std::ostream& err, const std::function<int()>& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    // Everything made so far is undone on the way out (a temporary index
    // file is removed); what is left is to say so.
    err << "vellorin-cli: " << platform::ErrorFromCode(platform::kErrorOutOfMemory).description
        << "\n";
  } catch (const std::system_error& error) {
    // The same for the other resource that runs out: a thread that cannot
    // be started.
    err << "vellorin-cli: " << error.what() << "\n";
  }
  return kExitFileError;
}

int RunCli(const std::vector<std::string>& args, const CliEnvironment& env) {
  std::ostream& out = *env.out;
  std::ostream& err = *env.err;
  const int status = RunReportingExhaustion(err, [&] {
    const ParsedArguments parsed = ParseArguments(args);
    if (!parsed.error.empty()) {
      err << "vellorin-cli: " << parsed.error << "\nTry 'vellorin-cli --help'.\n";
      return kExitUsage;
    }
    return Run(parsed.options, env);
  });
  // As with the GNU tools, output that did not reach standard output (a full
  // disk, a closed pipe) is an error.
  out.flush();
  if (!out) {
    err << "vellorin-cli: write error on standard output\n";
    return kExitOutputError;
  }
  return status;
}

}  // namespace vellorin::cli
