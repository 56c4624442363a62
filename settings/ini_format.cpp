#include "settings/ini_format.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/utf8.h"

namespace vellorin::settings {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineSpace(char c) { return IsBlank(c) || c == '\n' || c == '\r'; }
bool IsSpecial(char c) {
  return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}
bool IsAsciiSpace(char c) { return IsLineSpace(c) || c == '\v' || c == '\f'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimmedBy(std::string_view text, bool (*space)(char)) {
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// UTF-8 text built from bytes and from the UTF-16 code units escapes give:
// a surrogate pair becomes its character, a lone surrogate U+FFFD.
class TextBuilder {
 public:
  explicit TextBuilder(std::string& out) : out_(out) {}
  ~TextBuilder() { Flush(); }
  // UTF-8 bytes; one that starts no well-formed sequence becomes U+FFFD, as
  // the file has always been decoded.
  void Bytes(std::string_view bytes) {
    Flush();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
      const platform::Utf8Unit unit = platform::DecodeUtf8(p + i, bytes.size() - i);
      if (unit.valid) {
        out_ += bytes.substr(i, unit.length);
      } else {
        Append(0xFFFD);
      }
      i += unit.length;
    }
  }
  void Unit(std::uint16_t unit) {
    if (high_ && unit >= 0xDC00 && unit <= 0xDFFF) {
      Append(0x10000 + ((char32_t(high_) - 0xD800) << 10) + (unit - 0xDC00));
      high_ = 0;
      return;
    }
    Flush();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else {
      Append(unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
  }
  void Flush() {
    if (high_) Append(0xFFFD);
    high_ = 0;
  }

 private:
  void Append(char32_t c) {
    if (c < 0x80) {
      out_ += char(c);
    } else if (c < 0x800) {
      out_ += char(0xC0 | (c >> 6));
      out_ += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out_ += char(0xE0 | (c >> 12));
      out_ += char(0x80 | ((c >> 6) & 0x3F));
      out_ += char(0x80 | (c & 0x3F));
    } else {
      out_ += char(0xF0 | (c >> 18));
      out_ += char(0x80 | ((c >> 12) & 0x3F));
      out_ += char(0x80 | ((c >> 6) & 0x3F));
      out_ += char(0x80 | (c & 0x3F));
    }
  }
  std::string& out_;
  std::uint16_t high_ = 0;
};

std::string Hex(unsigned value, int digits, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), set[value % 16]);
    value /= 16;
  } while (--digits > 0 || value > 0);
  return out;
}

// A section or key name: letters, digits, "_", "-" and "." as they are,
// "/" as "\", other characters as "%XX" or, past U+00FF, "%UXXXX" for each
// UTF-16 unit.
std::string EscapeName(std::string_view name) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  for (std::size_t i = 0; i < name.size();) {
    const platform::Utf8Unit unit = platform::DecodeUtf8(p + i, name.size() - i);
    i += unit.length;
    const char32_t c = unit.valid ? unit.value : 0xFFFD;
    if (c == '/') {
      out += '\\';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.') {
      out += char(c);
    } else if (c <= 0xFF) {
      out += '%' + Hex(c, 2, true);
    } else if (c <= 0xFFFF) {
      out += "%U" + Hex(c, 4, true);
    } else {
      const char32_t v = c - 0x10000;
      out += "%U" + Hex(0xD800 + (v >> 10), 4, true) + "%U" + Hex(0xDC00 + (v & 0x3FF), 4, true);
    }
  }
  return out;
}

// The reverse of EscapeName; a "%" that starts no escape stands for itself.
std::string UnescapeName(std::string_view name) {
  std::string out;
  TextBuilder text(out);
  for (std::size_t i = 0; i < name.size();) {
    if (name[i] == '\\') {
      text.Bytes("/");
      ++i;
      continue;
    }
    if (name[i] != '%' || i + 1 == name.size()) {
      text.Bytes(name.substr(i++, 1));
      continue;
    }
    const bool wide = name[i + 1] == 'U';
    const std::size_t first = i + 1 + (wide ? 1 : 0);
    const std::size_t digits = wide ? 4 : 2;
    unsigned value = 0;
    bool ok = first + digits <= name.size();
    for (std::size_t d = 0; ok && d < digits; ++d) {
      const int h = HexDigit(name[first + d]);
      ok = h >= 0;
      value = value * 16 + unsigned(h);
    }
    if (!ok) {
      text.Bytes(name.substr(i++, 1));
      continue;
    }
    text.Unit(std::uint16_t(value));
    i = first + digits;
  }
  text.Flush();
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A value's text with its escapes and quotes undone; list is set when an
// unquoted comma splits it into items.
struct UnescapedValue {
  std::string text;
  std::vector<std::string> items;
  bool list = false;
};

char SimpleEscape(char c) {
  switch (c) {
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
      return c;
    default:
      return 0;
  }
}

// The escape after a backslash at s[*i] (past the backslash): adds what it
// stands for. false: the value ends inside it.
bool TakeEscape(std::string_view s, std::size_t* i, TextBuilder& text) {
  const char c = s[(*i)++];
  if (const char plain = SimpleEscape(c)) {
    text.Unit(std::uint8_t(plain));
    return true;
  }
  const bool hex = c == 'x';
  if (hex && *i >= s.size()) return false;
  const auto digit = [&](char d) {
    return hex ? HexDigit(d) : d >= '0' && d <= '7' ? d - '0' : -1;
  };
  if ((hex && digit(s[*i]) >= 0) || (!hex && digit(c) >= 0)) {
    std::uint16_t value = hex ? 0 : std::uint16_t(digit(c));
    for (; *i < s.size() && digit(s[*i]) >= 0; ++*i)
      value = std::uint16_t(value * (hex ? 16 : 8) + digit(s[*i]));
    text.Unit(value);
    // A value that ends in the escape keeps its trailing blanks.
    return *i < s.size();
  }
  // A line break after the backslash continues the value; any other
  // character is dropped with it.
  if ((c == '\n' || c == '\r') && *i < s.size() && (s[*i] == '\n' || s[*i] == '\r') && s[*i] != c)
    ++*i;
  return true;
}

UnescapedValue Unescape(std::string_view s) {
  UnescapedValue result;
  TextBuilder text(result.text);
  bool in_quotes = false, quoted = false, chop_at_end = true;
  std::size_t i = 0, chop_limit = 0;
  const auto skip_blanks = [&] {
    while (i < s.size() && IsBlank(s[i])) ++i;
    text.Flush();
    chop_limit = result.text.size();
  };
  const auto chop = [&] {
    text.Flush();
    while (result.text.size() > chop_limit && IsBlank(result.text.back())) result.text.pop_back();
  };
  skip_blanks();
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\\') {
      if (++i >= s.size() || !TakeEscape(s, &i, text)) {
        chop_at_end = false;
        break;
      }
      // What an escape gave is never chopped (a surrogate's half may still
      // be pending: it is no blank).
      chop_limit = result.text.size();
    } else if (c == '"') {
      ++i;
      quoted = true;
      in_quotes = !in_quotes;
      if (!in_quotes) skip_blanks();
    } else if (c == ',' && !in_quotes) {
      if (!quoted) chop();
      result.list = true;
      result.items.push_back(std::move(result.text));
      result.text.clear();
      quoted = false;
      ++i;
      skip_blanks();
    } else {
      const std::size_t end = std::min(s.find_first_of("\\\",", i + 1), s.size());
      text.Bytes(s.substr(i, end - i));
      i = end;
    }
  }
  if (chop_at_end && !quoted) chop();
  text.Flush();
  if (result.list) result.items.push_back(result.text);
  return result;
}

// The items of "@Rect(", "@Size(" or "@Point(" the way the old reader
// counted them: one per blank and one per ")".
std::size_t TypedArguments(std::string_view s, std::size_t open) {
  std::size_t count = 0;
  for (const char c : s.substr(open + 1)) count += c == ' ' || c == ')';
  return count;
}

// What an unescaped text stands for: "@@..." is a text beginning with "@",
// "@String(...)" one holding a NUL, other "@Type(...)" forms are typed values.
IniValue FromUnescapedText(const std::string& s) {
  IniValue value;
  const std::string_view v = s;
  if (v.starts_with('@') && v.ends_with(')')) {
    if (v.starts_with("@String(")) {
      value.text = std::string(v.substr(8, v.size() - 9));
      return value;
    }
    value.plain = false;
    value.stored = {s};
    if (v.starts_with("@ByteArray(")) {
      value.text = std::string(v.substr(11, v.size() - 12));
      return value;
    }
    if (v.starts_with("@Variant(") || v.starts_with("@DateTime(") || v == "@Invalid()" ||
        (v.starts_with("@Rect(") && TypedArguments(v, 5) == 4) ||
        (v.starts_with("@Size(") && TypedArguments(v, 5) == 2) ||
        (v.starts_with("@Point(") && TypedArguments(v, 6) == 2)) {
      return value;
    }
    value.plain = true;
    value.stored.clear();
  }
  value.text = v.starts_with("@@") ? s.substr(1) : s;
  return value;
}

// An unescaped string in the file's form: escapes for control characters,
// quotes and backslashes, quotes around it when it holds ";", "," or "=" or
// starts or ends with a blank. The other characters are written as UTF-8,
// except in the typed values that hold bytes, where those from U+007F on are
// "\x" escapes.
std::string EscapeString(std::string_view s) {
  const bool bytes =
      s.starts_with("@ByteArray(") || s.starts_with("@Variant(") || s.starts_with("@DateTime(");
  std::string out;
  bool quotes = false, escape_hex_digit = false;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0; i < s.size();) {
    const platform::Utf8Unit unit = platform::DecodeUtf8(p + i, s.size() - i);
    const std::string_view character = s.substr(i, unit.length);
    i += unit.length;
    const char32_t c = unit.valid ? unit.value : 0xFFFD;
    quotes = quotes || c == ';' || c == ',' || c == '=';
    // A hex digit after a numeric escape would be read as part of it.
    if (escape_hex_digit && c < 0x80 && HexDigit(char(c)) >= 0) {
      out += "\\x" + Hex(c, 1, false);
      continue;
    }
    escape_hex_digit = false;
    static constexpr std::string_view kNamed = "\a\b\f\n\r\t\v";
    static constexpr std::string_view kLetters = "abfnrtv";
    if (const std::size_t named = kNamed.find(char(c));
        c != 0 && c < 0x80 && named != kNamed.npos) {
      out += '\\';
      out += kLetters[named];
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == 0) {
      out += "\\0";
      escape_hex_digit = true;
    } else if (c <= 0x1F || (bytes && c >= 0x7F)) {
      if (c > 0xFFFF) {
        out += "\\x" + Hex(0xD800 + ((c - 0x10000) >> 10), 1, false);
        out += "\\x" + Hex(0xDC00 + ((c - 0x10000) & 0x3FF), 1, false);
      } else {
        out += "\\x" + Hex(c, 1, false);
      }
      escape_hex_digit = true;
    } else {
      out += unit.valid ? character : std::string_view("\xEF\xBF\xBD");
    }
  }
  if (quotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) out = '"' + out + '"';
  return out;
}

// The next line of data from *pos, a quoted part and an escaped line break
// going on over line ends, a ";" outside quotes ending it (and starting a
// comment at its start). false at the end of data; equals is npos in a line
// without "=" outside quotes.
bool NextLine(std::string_view data, std::size_t* pos, std::string_view* line,
              std::size_t* equals) {
  const std::size_t n = data.size();
  std::size_t start = *pos;
  while (start < n && IsLineSpace(data[start])) ++start;
  std::size_t i = start;
  bool in_quotes = false, ended = false;
  *equals = std::string_view::npos;
  while (i < n && !ended) {
    const char c = data[i++];
    if (!IsSpecial(c)) continue;
    if (c == '=') {
      if (!in_quotes && *equals == std::string_view::npos) *equals = i - 1;
    } else if (c == '\n' || c == '\r') {
      if (i == start + 1) {
        ++start;
      } else if (!in_quotes) {
        --i;
        ended = true;
      }
    } else if (c == '\\') {
      if (i < n) {
        const char next = data[i++];
        if (i < n && ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n'))) ++i;
      }
    } else if (c == '"') {
      in_quotes = !in_quotes;
    } else if (i == start + 1) {  // ';' starting a comment
      while (i < n && data[i] != '\n' && data[i] != '\r') ++i;
      while (i < n && IsLineSpace(data[i])) ++i;
      start = i;
    } else if (!in_quotes) {
      --i;
      ended = true;
    }
  }
  *pos = i;
  *line = data.substr(start, i - start);
  if (*equals != std::string_view::npos) *equals -= start;
  return i > start;
}

// "" for [General], else the section's name and "/".
std::string SectionPrefix(std::string_view line) {
  const std::size_t close = std::min(line.find(']'), line.size());
  const std::string_view name = TrimmedBy(line.substr(1, close - 1), IsAsciiSpace);
  if (EqualsIgnoringCase(name, "general")) return {};
  if (EqualsIgnoringCase(name, "%general")) return std::string(name.substr(1)) + "/";
  return UnescapeName(name) + "/";
}

// A key as lookups name it: no "/" at its start or end, none doubled.
std::string NormalizedKey(std::string_view key) {
  std::string out;
  for (std::size_t i = 0; i < key.size();) {
    const std::size_t end = std::min(key.find('/', i), key.size());
    if (end > i) {
      if (!out.empty()) out += '/';
      out += key.substr(i, end - i);
    }
    i = end + 1;
  }
  return out;
}

}  // namespace

IniValue IniText(std::string text) {
  IniValue value;
  value.text = std::move(text);
  return value;
}

IniValue UnescapeIniValue(std::string_view value) {
  UnescapedValue unescaped = Unescape(value);
  if (!unescaped.list) return FromUnescapedText(unescaped.text);
  // An unquoted comma, as a hand writes it (File=a, b), makes a list: it is
  // meant as the text it holds, unless an item is a typed value.
  IniValue list;
  list.plain = false;
  bool typed = false;
  for (const std::string& item : unescaped.items)
    typed = typed || (item.starts_with('@') && !item.starts_with("@@"));
  if (!typed) list.text = std::string(TrimmedBy(value, IsBlank));
  list.stored = std::move(unescaped.items);
  return list;
}

std::string EscapeIniText(std::string_view text) {
  if (text.find('\0') != std::string_view::npos)
    return EscapeString("@String(" + std::string(text) + ")");
  if (text.starts_with('@')) return EscapeString("@" + std::string(text));
  return EscapeString(text);
}

IniSections ParseIni(std::string_view data) {
  if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);
  IniSections sections;
  std::string prefix;
  std::size_t pos = 0, equals = 0;
  std::string_view line;
  while (NextLine(data, &pos, &line, &equals)) {
    if (line.front() == '[') {
      prefix = SectionPrefix(line);
      continue;
    }
    if (equals == std::string_view::npos) continue;  // damaged: skipped
    // The section is what comes before the first "/" of the whole key, as
    // lookups split it.
    const std::string key =
        NormalizedKey(prefix + UnescapeName(TrimmedBy(line.substr(0, equals), IsAsciiSpace)));
    if (key.empty()) continue;  // no lookup reaches it
    const std::size_t slash = key.find('/');
    const std::string section = slash == std::string::npos ? "" : key.substr(0, slash);
    sections[section].insert_or_assign(key.substr(slash == std::string::npos ? 0 : slash + 1),
                                       UnescapeIniValue(line.substr(equals + 1)));
  }
  return sections;
}

std::string FormatIni(const IniSections& sections) {
  std::string out;
  for (const auto& [name, keys] : sections) {
    if (keys.empty()) continue;
    if (!out.empty()) out += '\n';
    std::string header = EscapeName(name);
    if (header.empty()) {
      header = "General";
    } else if (EqualsIgnoringCase(header, "general")) {
      header = "%General";
    }
    out += "[" + header + "]\n";
    for (const auto& [key, value] : keys) {
      out += EscapeName(key) + "=";
      if (value.plain) {
        out += EscapeIniText(value.text.value_or(""));
      } else if (value.stored.size() > 1 && value.text &&
                 value.text->find_first_of("\"\\\n\r") == std::string::npos) {
        out += *value.text;  // a list as a hand wrote it, which reads back the same
      } else {
        for (std::size_t i = 0; i < value.stored.size(); ++i)
          out += (i ? ", " : "") + EscapeString(value.stored[i]);
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace vellorin::settings
