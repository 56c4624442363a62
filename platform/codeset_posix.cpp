#include "platform/codeset_posix.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <cerrno>
#include <vector>

#include "platform/utf8.h"

namespace vellorin::platform {

namespace {

// iconv descriptors are costly to open and may not be shared between
// threads: each thread keeps the few it has used.
class ConverterCache {
 public:
  ~ConverterCache() {
    for (Entry& entry : entries_) iconv_close(entry.cd);
  }

  iconv_t Get(const std::string& from, const std::string& to) {
    for (Entry& entry : entries_) {
      if (entry.from == from && entry.to == to) {
        iconv(entry.cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return entry.cd;
      }
    }
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
    if (entries_.size() == kMaxEntries) {
      iconv_close(entries_.front().cd);
      entries_.erase(entries_.begin());
    }
    entries_.push_back(Entry{from, to, cd});
    return cd;
  }

 private:
  static constexpr std::size_t kMaxEntries = 4;
  struct Entry {
    std::string from, to;
    iconv_t cd;
  };
  std::vector<Entry> entries_;
};

thread_local ConverterCache converters;

}  // namespace

std::string CurrentCodeset() { return nl_langinfo(CODESET); }

bool CodesetIsUtf8(std::string_view codeset) {
  const std::string name(codeset);
  return strcasecmp(name.c_str(), "UTF-8") == 0 || strcasecmp(name.c_str(), "UTF8") == 0 ||
         strcasecmp(name.c_str(), "ANSI_X3.4-1968") == 0 ||
         strcasecmp(name.c_str(), "ASCII") == 0 || strcasecmp(name.c_str(), "US-ASCII") == 0;
}

bool ConvertCodeset(std::string_view text, const std::string& from, const std::string& to,
                    std::string_view replacement, std::string* out) {
  iconv_t cd = converters.Get(from, to);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  const bool from_utf8 = CodesetIsUtf8(from);
  std::string result;
  result.resize(text.size() * 2 + 16);
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  std::size_t used = 0;
  auto convert = [&](char** source, std::size_t* source_left) {
    char* dest = result.data() + used;
    std::size_t dest_left = result.size() - used;
    const std::size_t rc = iconv(cd, source, source_left, &dest, &dest_left);
    used = result.size() - dest_left;
    return rc == static_cast<std::size_t>(-1) ? errno : 0;
  };
  while (in_left > 0) {
    const int error = convert(&in, &in_left);
    if (error == 0) break;
    if (error == E2BIG) {
      result.resize(result.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: a character the target lacks, or bytes that do not
    // decode. Replace one character (one byte where it does not decode).
    std::size_t skip = 1;
    if (from_utf8) skip = DecodeUtf8(reinterpret_cast<const unsigned char*>(in), in_left).length;
    in += skip;
    in_left -= skip;
    result.resize(used);
    result.append(replacement);
    used = result.size();
    result.resize(used + in_left * 2 + 16);
  }
  // Stateful targets may need a closing shift sequence.
  while (convert(nullptr, nullptr) == E2BIG) result.resize(result.size() * 2);
  result.resize(used);
  *out = std::move(result);
  return true;
}

}  // namespace vellorin::platform
