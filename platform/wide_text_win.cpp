/*
 * Converts between the program's UTF-8 and the UTF-16 or code page text that Windows calls take,
 * and turns native paths into wide ones. Widen has its own decoder instead of the strict
 * DecodeUtf8, because Narrow writes unpaired surrogates as three bytes and these must read back.
 * Both path functions start from Widen and return a path already prefixed with "\\?\" or "\\.\" as
 * it is. ToWinPath settles plain absolute paths itself and leaves the rest to ToParsedWinPath,
 * where a relative path depends on the process's current directory.
 */
#include "platform/wide_text_win.h"

#include <windows.h>

#include <cstdint>

#include "platform/utf8.h"

namespace vellorin::platform {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsHighSurrogate(wchar_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(wchar_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes one sequence at bytes[i]; returns its length, or 0 when malformed.
// Surrogate code points are accepted (they stand for unpaired surrogates).
std::size_t DecodeOne(std::string_view bytes, std::size_t i, std::uint32_t* cp) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  std::size_t len = 0;
  std::uint32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, *cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, *cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, *cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > bytes.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(bytes[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    *cp = (*cp << 6) | (c & 0x3F);
  }
  // The minimum rejects overlong forms: E0 80 AF would decode to 0x2F, a "/", but 0x2F is below
  // 0x800.
  if (*cp < min || *cp > 0x10FFFF) return 0;
  return len;
}

}  // namespace

std::wstring Widen(std::string_view native) {
  std::wstring out;
  // Enough for any input: no sequence gives more UTF-16 units than it has bytes.
  out.reserve(native.size());
  for (std::size_t i = 0; i < native.size();) {
    const auto b0 = static_cast<unsigned char>(native[i]);
    if (b0 < 0x80) {
      out += static_cast<wchar_t>(b0);
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t len = DecodeOne(native, i, &cp);
    if (len == 0) {
      out += kReplacement;
      // Only one byte is skipped, so what follows is tried afresh: E2 82 41 gives two U+FFFD and
      // then "A".
      ++i;
      continue;
    }
    // U+1F600 leaves 0xF600, which splits into D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (cp >> 10));
      out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
    i += len;
  }
  return out;
}

std::string Narrow(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::uint32_t cp = wide[i];
    if (IsHighSurrogate(wide[i]) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(wide[i + 1]) - 0xDC00);
      ++i;
    }
    // A surrogate without its partner arrives here unchanged: D800 becomes ED A0 80, which
    // DecodeOne accepts.
    AppendUtf8(out, static_cast<char32_t>(cp));
  }
  return out;
}

std::string WideToAnsi(std::wstring_view wide) {
  if (wide.empty()) return {};
  const UINT code_page = GetACP();
  // The UTF code pages take no flags.
  const DWORD flags = (code_page == CP_UTF8 || code_page == CP_UTF7) ? 0 : WC_NO_BEST_FIT_CHARS;
  const int size = static_cast<int>(wide.size());
  // This call only measures. The size is passed explicitly, so no terminator is counted or
  // written, and the second call must use the same arguments to fit the buffer.
  const int len =
      WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (len <= 0) return {};
  std::string out(static_cast<std::size_t>(len), '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), size, out.data(), len, nullptr, nullptr);
  return out;
}

std::wstring AnsiToWide(std::string_view ansi) { return CodePageToWide(CP_ACP, ansi); }

std::wstring CodePageToWide(unsigned code_page, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int len = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  if (len <= 0) return {};
  std::wstring out(static_cast<std::size_t>(len), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, out.data(), len);
  return out;
}

namespace {

// Length of the root of an absolute path ("C:\\" or "\\\\server\\share\\"), 0 if the
// path is not absolute.
std::size_t AbsoluteRootLength(std::wstring_view path) {
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
  if (!path.starts_with(L"\\\\")) return 0;
  const std::size_t server_end = path.find(L'\\', 2);
  if (server_end == std::wstring_view::npos || server_end == 2) return 0;
  // For "\\srv\share\x" the server ends at 5 and the share at 11, so the root is 12 long; with
  // nothing after the share, the whole path is root.
  const std::size_t share_end = path.find(L'\\', server_end + 1);
  if (share_end == std::wstring_view::npos) return path.size();
  return share_end == server_end + 1 ? 0 : share_end + 1;
}

// True when Win32 path parsing would leave the path as it is: no "/", no
// empty, "." or ".." parts. Only such paths may be taken literally.
bool IsPlain(std::wstring_view path, std::size_t root) {
  if (path.find(L'/') != std::wstring_view::npos) return false;
  std::size_t start = root;
  while (start < path.size()) {
    std::size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    const std::wstring_view part = path.substr(start, end - start);
    // After the "\\?\" prefix Windows no longer resolves such parts. A single trailing backslash
    // passes, since the loop stops before an empty last part.
    if ((part.empty() && end < path.size()) || part == L"." || part == L"..") return false;
    start = end + 1;
  }
  return true;
}

// Needs an absolute path with nothing left to parse; "\\srv\share\x" becomes
// "\\?\UNC\srv\share\x".
std::wstring Literal(const std::wstring& absolute) {
  if (absolute.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + absolute.substr(2);
  return L"\\\\?\\" + absolute;
}

}  // namespace

std::wstring ToParsedWinPath(std::string_view native) {
  const std::wstring path = Widen(native);
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
  const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (need == 0) return path;
  std::wstring full(need, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
  // On success the count excludes the terminator that need included, so got is smaller; a larger
  // one means the full path grew between the calls.
  if (got == 0 || got >= need) return path;
  full.resize(got);
  return AbsoluteRootLength(full) > 0 ? Literal(full) : path;
}

std::wstring ToWinPath(std::string_view native) {
  std::wstring path = Widen(native);
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
  const std::size_t root = AbsoluteRootLength(path);
  // "C:\dir\name." keeps its dot here, while "C:\dir\..\x" goes through parsing and becomes
  // "\\?\C:\x".
  if (root > 0 && IsPlain(path, root)) return Literal(path);
  return ToParsedWinPath(native);
}

}  // namespace vellorin::platform
