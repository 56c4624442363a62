/*
 * Turns a raw command line into the folder to start with and a flag telling whether it could be
 * one. FolderOfCommandLine tries its readings in a fixed order: the text exactly as given, then
 * without its quotes as a URI, then as a plain path. LooksLikeUri decides whether the URI reading
 * applies. LocalPathOfFileUri answers nullopt for what it cannot map, which sends the caller on to
 * a last check for a relative folder of that name.
 */
#include "ui/start_folder.h"

#include <algorithm>
#include <cctype>

#include "platform/app_info.h"
#include "platform/file_system.h"

namespace vellorin::ui {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// The ends are tested separately, so an unpaired quote comes off too. A lone quote leaves nothing
// after the first step, hence the second test for empty.
std::string StripEnclosingQuotes(std::string text) {
  if (!text.empty() && text.front() == '"') text.erase(0, 1);
  if (!text.empty() && text.back() == '"') text.pop_back();
  return text;
}

}  // namespace

bool LooksLikeUri(std::string_view text) {
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":" ; one letter
  // before the colon is a Windows drive, not a scheme.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  return std::all_of(text.begin(), text.begin() + colon, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

std::optional<std::string> LocalPathOfFileUri(std::string_view uri) {
  if (!StartsWithNoCase(uri, "file:")) return std::nullopt;
  std::string_view rest = uri.substr(5);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    // The length test keeps out longer hosts that merely begin with localhost.
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) {
      return std::nullopt;
    }
    if (slash == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '?' || c == '#') return std::nullopt;
    if (c != '%') {
      path += c;
      continue;
    }
    // Both digits must be there: in "/tmp/%0" the % is at 5 and the size is 7, so 5 + 2 >= 7
    // refuses it.
    if (i + 2 >= rest.size()) return std::nullopt;
    const int high = HexValue(rest[i + 1]);
    const int low = HexValue(rest[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    // %D0 gives 13 * 16 + 0 = 208, one raw byte; the result need not be valid UTF-8.
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (platform::PathSeparator() == '\\') {
    // "/C:/a" names the drive's folder; the separators become the system's.
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[1])) && path[2] == ':') {
      path.erase(0, 1);
    }
    std::replace(path.begin(), path.end(), '/', '\\');
  }
  return path;
}

StartFolder FolderOfCommandLine(const std::string& command_line,
                                const std::function<bool(const std::string&)>& is_directory) {
  // The file manager passes the folder's exact path, which may end in a quote.
  const std::string as_given = platform::MakeAbsolute(command_line);
  if (is_directory(as_given)) return {as_given, true};
  const std::string text = StripEnclosingQuotes(command_line);
  if (text.empty()) return {text, true};
  if (LooksLikeUri(text)) {
    // Whether the decoded path exists is not checked here, so true means only that it may be a
    // folder.
    if (const auto local = LocalPathOfFileUri(text)) return {platform::MakeAbsolute(*local), true};
    // Any other URI: a folder only if a relative folder is named so.
    const std::string path = platform::MakeAbsolute(text);
    if (is_directory(path)) return {path, true};
    return {text, false};
  }
  return {platform::MakeAbsolute(text), true};
}

}  // namespace vellorin::ui
