#include "cli/options.h"

#include <getopt.h>

#include <string_view>

namespace vellorin::cli {

namespace {

// Values of the long options that have no short form.
enum : int { kAsk = 256, kNoAsk, kVersion, kStdout };

constexpr char kShortOptions[] = ":m:fro:t:yqh";

constexpr option kLongOptions[] = {
    {"mask", required_argument, nullptr, 'm'},
    {"folders", no_argument, nullptr, 'f'},
    {"recursive", no_argument, nullptr, 'r'},
    {"name", required_argument, nullptr, 'o'},
    {"template", required_argument, nullptr, 't'},
    {"ask", no_argument, nullptr, kAsk},
    {"no-ask", no_argument, nullptr, kNoAsk},
    {"yes", no_argument, nullptr, 'y'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"stdout", no_argument, nullptr, kStdout},
    {nullptr, 0, nullptr, 0},
};

// What is wrong, for getopt_long's ':' (a value is missing) or '?' (an
// unknown option, or a value given to a long option that takes none).
// option is getopt's optopt; word, the argument it last finished.
std::string Complaint(int result, int option, const std::string& word) {
  const bool long_option = word.rfind("--", 0) == 0;
  const std::string spelled =
      long_option ? word.substr(0, word.find('=')) : std::string("-") + char(option);
  // A value given to a long option that takes none is ':' to some getopt_long
  // (the BSD one of MinGW), '?' to others (GNU).
  if (long_option && word.find('=') != std::string::npos && result == ':')
    return "параметр " + spelled + " не принимает значения";
  if (result == ':') return "параметру " + spelled + " нужно значение";
  if (option == 0)
    return "неизвестный или неоднозначный параметр " + word.substr(0, word.find('='));
  // getopt names a long option by its value: a letter of the short set or
  // one of ours past 255. Anything else is an unknown short option.
  const bool known =
      option > 255 || std::string_view(kShortOptions).find(char(option)) != std::string_view::npos;
  if (known && long_option) return "параметр " + spelled + " не принимает значения";
  return std::string("неизвестный параметр -") + char(option);
}

// Sets what option c (getopt_long's result, optarg its value) stands for.
void Apply(int c, CliOptions& o) {
  switch (c) {
    case 'm':
      o.mask = optarg;
      break;
    case 'f':
      o.folders_only = true;
      break;
    case 'r':
      o.recursive = true;
      break;
    case 'o':
      o.name_pattern = optarg;
      break;
    case 't':
      o.template_file = optarg;
      break;
    case kAsk:
    case kNoAsk:
      o.ask = c == kAsk;
      break;
    case 'y':
      o.yes = true;
      break;
    case 'q':
      o.quiet = true;
      break;
    case 'h':
      o.help = true;
      break;
    case kVersion:
      o.version = true;
      break;
    case kStdout:
      o.to_stdout = true;
      break;
  }
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  CliOptions& o = parsed.options;
  // getopt_long permutes its argv: give it copies.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.push_back("vellorin-cli");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  optind = 0;  // a full restart, also of the permutation
  opterr = 0;  // the messages are ours
  for (;;) {
    const int c = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (c == -1) break;
    if (c == ':' || c == '?') {
      parsed.error = Complaint(c, optopt, argv[optind - 1]);
      return parsed;
    }
    Apply(c, o);
  }
  for (int i = optind; i < argc; ++i) {
    if (o.folder) {
      parsed.error = "указано больше одной ПАПКИ";
      return parsed;
    }
    o.folder = argv[i];
  }
  return parsed;
}

}  // namespace vellorin::cli
