#include "cli/cli.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "cli/console_host.h"
#include "engine/index_run.h"
#include "platform/app_info.h"
#include "settings/settings.h"

namespace vellorin::cli {

namespace {

struct Options {
  std::string mask = "*.*";
  bool folders_only = false;
  bool recursive = false;
  std::optional<std::string> name_pattern;
  std::optional<std::string> template_file;
  std::optional<bool> ask;
  bool yes = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> folder;
};

std::string Usage(bool store_available) {
  std::string text =
      "Usage: vellorin-cli [options] FOLDER\n"
      "Writes an index of FOLDER into FOLDER itself.\n"
      "\n"
      "  -m, --mask MASK      mask of the file pass (default \"*.*\")\n"
      "  -f, --folders        index folders only (default: files by mask)\n"
      "  -r, --recursive      walk the subfolders too\n"
      "  -o, --name PATTERN   file-name pattern (default \"(index) %1.txt\")\n"
      "  -t, --template FILE  template text from FILE, \"-\" for standard input;\n"
      "                       LF and CR LF each end a line\n"
      "      --ask | --no-ask ask before overwriting an existing index file (default: no)\n"
      "  -y, --yes            answer Yes to that question\n"
      "  -q, --quiet          no progress display\n"
      "  -h, --help           show this help\n"
      "      --version        show the version\n"
      "\n"
      "Template parameters: %0 entry, %1 folder name, %2 day, %3 month, %4 year (2 digits),\n"
      "%5 year (4 digits), %6 HH:MM, %7 HH:MM:SS, %8 total size, %9 count.\n"
      "\n"
      "Exit status: 0 completed; 1 completed, but some folder could not be read in full;\n"
      "2 usage error or FOLDER is not a directory; 3 declined; 4 the index file could not be "
      "written.\n";
  text +=
      store_available
          ? "\nThe defaults of -o, -t and --ask are the options stored by the windowed program.\n"
          : "\nThis build has no settings store: -o, -t and --ask default to the built-in "
            "values.\n";
  return text;
}

// Parses args; returns an error text, or "" when they are fine.
std::string Parse(const std::vector<std::string>& args, Options& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&](const std::string& name, std::string* out) -> std::string {
      if (i + 1 >= args.size()) return "option " + name + " needs a value";
      *out = args[++i];
      return {};
    };
    std::string v;
    std::string error;
    if (arg == "--") {
      for (++i; i < args.size(); ++i) {
        if (o.folder) return "more than one FOLDER";
        o.folder = args[i];
      }
      break;
    } else if (arg.rfind("--", 0) == 0) {
      std::string name = arg;
      std::optional<std::string> attached;
      if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        attached = arg.substr(eq + 1);
      }
      const auto take = [&](std::string* out) -> std::string {
        if (attached) {
          *out = *attached;
          return {};
        }
        return value(name, out);
      };
      const auto flag = [&]() -> std::string {
        return attached ? "option " + name + " takes no value" : std::string();
      };
      if (name == "--mask") {
        error = take(&o.mask);
      } else if (name == "--name") {
        error = take(&v);
        o.name_pattern = v;
      } else if (name == "--template") {
        error = take(&v);
        o.template_file = v;
      } else if (name == "--folders") {
        error = flag();
        o.folders_only = true;
      } else if (name == "--recursive") {
        error = flag();
        o.recursive = true;
      } else if (name == "--ask" || name == "--no-ask") {
        error = flag();
        o.ask = name == "--ask";
      } else if (name == "--yes") {
        error = flag();
        o.yes = true;
      } else if (name == "--quiet") {
        error = flag();
        o.quiet = true;
      } else if (name == "--help") {
        o.help = true;
      } else if (name == "--version") {
        o.version = true;
      } else {
        return "unknown option " + name;
      }
      if (!error.empty()) return error;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // Short options may be bundled (-rq); one that takes a value takes the
      // rest of the word or the next argument (-m'*.mp3', -m '*.mp3').
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const char c = arg[k];
        std::string* target = nullptr;
        switch (c) {
          case 'f':
            o.folders_only = true;
            continue;
          case 'r':
            o.recursive = true;
            continue;
          case 'y':
            o.yes = true;
            continue;
          case 'q':
            o.quiet = true;
            continue;
          case 'h':
            o.help = true;
            continue;
          case 'm':
            target = &o.mask;
            break;
          case 'o':
            target = &v;
            break;
          case 't':
            target = &v;
            break;
          default:
            return std::string("unknown option -") + c;
        }
        if (k + 1 < arg.size()) {
          *target = arg.substr(k + 1);
        } else if (!(error = value(std::string("-") + c, target)).empty()) {
          return error;
        }
        if (c == 'o') o.name_pattern = v;
        if (c == 't') o.template_file = v;
        break;
      }
    } else {
      if (o.folder) return "more than one FOLDER";
      o.folder = arg;
    }
  }
  return {};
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

bool ReadTemplate(const std::string& file, std::istream& in, std::string* text,
                  std::string* error) {
  if (file == "-") {
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
      *error = "cannot read the template file " + file;
      return false;
    }
    text->assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    if (stream.bad()) {
      *error = "cannot read the template file " + file;
      return false;
    }
  }
  *text = NormaliseLineEnds(*text);
  return true;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, const CliEnvironment& env) {
  std::ostream& out = *env.out;
  std::ostream& err = *env.err;
  Options o;
  if (const std::string error = Parse(args, o); !error.empty()) {
    err << "vellorin-cli: " << error << "\nTry 'vellorin-cli --help'.\n";
    return kExitUsage;
  }
  if (o.help) {
    out << Usage(env.store != nullptr);
    return kExitCompleted;
  }
  if (o.version) {
    out << "vellorin-cli " << platform::kVersionMajor << "." << platform::kVersionMinor << "\n";
    return kExitCompleted;
  }
  if (!o.folder) {
    err << "vellorin-cli: no FOLDER given\nTry 'vellorin-cli --help'.\n";
    return kExitUsage;
  }

  const std::string folder = platform::MakeAbsolute(*o.folder);
  const platform::Attributes attributes = env.fs->GetAttributes(folder);
  if (folder.empty() || attributes.error || !(attributes.bits & platform::kAttrDirectory)) {
    err << "Недопустимая папка!\n";
    return kExitUsage;
  }

  // The stored options of the windowed program are the defaults; the CLI
  // never writes them.
  settings::IndexOptions options = settings::DefaultIndexOptions();
  if (env.store) options = settings::LoadIndexOptions(*env.store, options);

  engine::RunInputs inputs;
  inputs.folder = folder;
  inputs.mode = o.folders_only ? engine::IndexMode::kFoldersOnly : engine::IndexMode::kFilesByMask;
  inputs.mask = o.mask;
  inputs.recursive = o.recursive;
  inputs.file_pattern = o.name_pattern.value_or(options.file);
  inputs.ask_overwrite = o.ask.value_or(options.ask != 0);
  inputs.template_text = options.templ;
  if (o.template_file) {
    std::string error;
    if (!ReadTemplate(*o.template_file, *env.in, &inputs.template_text, &error)) {
      err << "vellorin-cli: " << error << "\n";
      return kExitUsage;
    }
  }

  engine::IndexState state;
  ConsoleOptions console;
  console.progress = env.err_is_terminal && !o.quiet;
  console.can_ask = env.in_is_terminal && o.template_file != "-";
  console.answer_yes = o.yes;
  ConsoleHost host(*env.in, out, err, console, state);

  engine::RunServices services;
  services.host = &host;
  services.fs = env.fs;
  services.clock = env.clock;
  services.group_separator = env.group_separator;
  services.read_ahead_threads = env.read_ahead_threads;
  switch (engine::CreateIndex(inputs, state, services)) {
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

}  // namespace vellorin::cli
