#include "cli/cli.h"

#include <cerrno>
#include <fstream>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <stop_token>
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

// Run's status when the reader of standard output went away: RunCli ends
// with kExitOutputError and says nothing more.
constexpr int kExitReaderGone = -1;

// The line after a usage error.
constexpr char kHelpHint[] = "Справка: vellorin-cli --help\n";

// has_store: the defaults come from a store, at store_location ("" when it
// names no place).
std::string Usage(bool has_store, const std::string& store_location) {
  std::string text =
      "Использование: vellorin-cli [параметры] ПАПКА\n"
      "Записывает индекс ПАПКИ в саму ПАПКУ.\n"
      "\n"
      "  -m, --mask МАСКА     маска файлов (по умолчанию \"*.*\")\n"
      "  -f, --folders        только папки (по умолчанию: файлы по маске)\n"
      "  -r, --recursive      обходить и подпапки\n"
      "  -o, --name ШАБЛОН    шаблон имени файла (по умолчанию: сохранённый)\n"
      "  -t, --template ФАЙЛ  текст шаблона из ФАЙЛА, \"-\" - со стандартного ввода;\n"
      "                       конец строки - LF или CR LF (по умолчанию: сохранённый)\n"
      "      --ask, --no-ask  спрашивать или нет перед заменой файла индекса\n"
      "                       (по умолчанию: как сохранено)\n"
      "  -y, --yes            отвечать \"Да\" на этот вопрос\n"
      "  -q, --quiet          не показывать ход работы\n"
      "      --stdout         писать индекс в стандартный вывод, а не в ПАПКУ\n"
      "                       (без вопроса; итог - в стандартный поток ошибок)\n"
      "  -h, --help           показать эту справку\n"
      "      --version        показать версию\n"
      "\n"
      "Параметры шаблона: %0 элемент, %1 имя папки, %2 день, %3 месяц,\n"
      "%4 год (2 цифры), %5 год (4 цифры), %6 ЧЧ:ММ, %7 ЧЧ:ММ:СС, %8 общий размер,\n"
      "%9 количество. Поля элемента: %{name} %{dir} %{ext} %{path} %{size} %{date}\n"
      "%{time}, каждое также с |html, |csv или |json (например, %{path|csv}).\n"
      "В МАСКЕ может быть несколько масок через \";\" (например, \"*.mp3;*.flac\").\n"
      "\n"
      "Код завершения: 0 готово; 1 готово, но папка прочитана не целиком;\n"
      "2 ошибка в параметрах, ПАПКА не является папкой или файл шаблона не читается;\n"
      "3 замена отклонена; 4 файл индекса не записан или не хватило памяти;\n"
      "5 не удалось записать в стандартный вывод; 128+N прервано сигналом N (HUP,\n"
      "INT, TERM...), прежний индекс сохранён.\n"
      "\n";
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // literal prepended to a temporary string.
  std::string built_in = "\"";
  built_in += settings::kDefaultFilePattern;
  built_in += "\", встроенный шаблон и --no-ask";
  if (!has_store) {
    text +=
        "В этой сборке нет хранилища настроек: по умолчанию -o, -t и --ask - " + built_in + ".\n";
  } else {
    text += "По умолчанию -o, -t и --ask берутся из настроек оконной программы";
    if (!store_location.empty()) text += "\nв " + store_location;
    text += ";\nесли там ничего нет - " + built_in + ".\n";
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
      *reason = "это папка";
      return false;
    }
    errno = 0;
    std::ifstream stream(file, std::ios::binary);
    // The stream keeps no reason; the failed open leaves it in errno.
    if (!stream && errno) *reason = platform::ErrorFromCode(errno).description;
    if (!stream || !ReadAll(stream, &bytes)) return false;
  }
  *text = NormaliseLineEnds(platform::NativeToDisplay(bytes));
  // The line end at the end of a file ends its last line, as in any text
  // file: it adds no empty line to the index. (A template from the settings
  // is taken as it was typed in the window, its lines joined by CR LF.)
  if (text->ends_with("\r\n")) text->resize(text->size() - 2);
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
    err << "vellorin-cli: не указана ПАПКА\n" << kHelpHint;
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
  err << "vellorin-cli: не удаётся прочитать файл шаблона \""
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
    console.cannot_ask_reason = o.template_file == "-" ? "со стандартного ввода читается шаблон"
                                                       : "стандартный ввод - не терминал";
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

// A system error thrown out of the run, in words: the library's own text
// (what()) is English. The one expected is a thread the system refuses.
std::string SystemFailureText(const std::error_code& code) {
  if (code == std::errc::resource_unavailable_try_again) {
    return "системе не хватает ресурсов для нового потока";
  }
  return "системная ошибка " + std::to_string(code.value());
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
  // A reader that closes standard output (head) stops the run at once, with
  // nothing said: where SIGPIPE is ignored, the failed write does what the
  // signal would have done.
  std::stop_source stop;
  bool reader_gone = false;
  if (o.to_stdout) {
    std::ostream& index_out = env.index_out ? *env.index_out : *env.out;
    services.destination = [&] {
      return std::make_unique<StreamIndexFile>(index_out, [&] {
        reader_gone = true;
        stop.request_stop();
      });
    };
    services.destination_name = std::string(kStandardOutputName);
    services.stop = stop.get_token();
  }
  const engine::IndexOutcome outcome = engine::CreateIndex(options, state, services);
  return reader_gone ? kExitReaderGone : ExitStatus(outcome, state);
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
    err << "vellorin-cli: " << SystemFailureText(error.code()) << "\n";
  }
  return kExitFileError;
}

int RunCli(const std::vector<std::string>& args, const CliEnvironment& env) {
  std::ostream& out = *env.out;
  std::ostream& err = *env.err;
  const int status = RunReportingExhaustion(err, [&] {
    const ParsedArguments parsed = ParseArguments(args);
    if (!parsed.error.empty()) {
      err << "vellorin-cli: " << parsed.error << "\n" << kHelpHint;
      return kExitUsage;
    }
    return Run(parsed.options, env);
  });
  if (status == kExitReaderGone) return kExitOutputError;
  // As with the GNU tools, output that did not reach standard output (a full
  // disk, a closed pipe) is an error.
  out.flush();
  if (!out) {
    err << "vellorin-cli: ошибка записи в стандартный вывод\n";
    return kExitOutputError;
  }
  return status;
}

}  // namespace vellorin::cli
