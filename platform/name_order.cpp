#include "platform/name_order.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/upper_case.h"
#include "platform/utf8.h"

namespace vellorin::platform {

namespace {

// Writes the simple-uppercased form of name at out, which has room for
// twice its length (no uppercase is more than half as long again), and
// returns its end; null when name is not valid UTF-8. UTF-8 keeps code-point
// order under byte comparison, so the forms compare as bytes.
char* WriteUpper(char* out, std::string_view name) {
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const std::size_t n = name.size();
  for (std::size_t pos = 0; pos < n;) {
    const unsigned char byte = p[pos];
    if (byte < 0x80) {
      *out++ = char(unsigned(byte - 'a') < 26u ? byte - 32 : byte);
      ++pos;
      continue;
    }
    const Utf8Unit unit = DecodeUtf8(p + pos, n - pos);
    if (!unit.valid) return nullptr;
    const char32_t upper = SimpleUpperBeyondAscii(unit.value);
    if (upper == unit.value) {
      std::memcpy(out, p + pos, unit.length);  // the same bytes
      out += unit.length;
    } else {
      out = WriteUtf8(out, upper);
    }
    pos += unit.length;
  }
  return out;
}

// Bytes compared as unsigned, shorter first on a common prefix.
int CompareBytes(std::string_view a, std::string_view b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// One name's sort key, made once per name; the first eight key bytes are
// packed big-endian so that most comparisons are one integer compare.
struct Key {
  std::uint64_t head;
  std::uint32_t offset;  // of the key bytes in the arena
  std::uint32_t length;
  std::uint32_t index;  // of the name
  bool invalid;         // not UTF-8: after every valid name, by its bytes
};

std::uint64_t PackHead(std::string_view key) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  }
  return head;
}

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
  const bool a_valid = IsWellFormedUtf8(a);
  const bool b_valid = IsWellFormedUtf8(b);
  if (a_valid != b_valid) return a_valid;
  if (!a_valid) return CompareBytes(a, b) < 0;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const Utf8Unit ua = DecodeUtf8(a, i);
    const Utf8Unit ub = DecodeUtf8(b, j);
    const char32_t ca = SimpleUpper(ua.value);
    const char32_t cb = SimpleUpper(ub.value);
    if (ca != cb) return ca < cb;
    i += ua.length;
    j += ub.length;
  }
  if (i < a.size() || j < b.size()) return j < b.size();
  // Same uppercased form: plain code-point order, which for UTF-8 is byte order.
  return CompareBytes(a, b) < 0;
}

void SortedOrder(const std::vector<std::string_view>& names, std::vector<std::uint32_t>* order) {
  std::size_t total = 0;
  for (std::string_view name : names) total += name.size();
  // Keys and their bytes in buffers each thread keeps (this runs once for
  // every folder read); those a huge folder needed are let go after it.
  thread_local std::string arena;
  thread_local std::vector<Key> keys;
  arena.resize(2 * total);
  keys.clear();
  keys.reserve(names.size());
  char* const start = arena.data();
  char* end = start;
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    char* const key_start = end;
    char* const upper_end = WriteUpper(key_start, name);
    const bool invalid = upper_end == nullptr;
    if (invalid) {
      std::memcpy(key_start, name.data(), name.size());
      end = key_start + name.size();
    } else {
      end = upper_end;
    }
    const std::string_view key(key_start, std::size_t(end - key_start));
    keys.push_back(Key{PackHead(key), std::uint32_t(key_start - start), std::uint32_t(key.size()),
                       i, invalid});
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& x, const Key& y) {
    if (x.invalid != y.invalid) return y.invalid;
    if (x.head != y.head) return x.head < y.head;
    const int c = CompareBytes(std::string_view(start + x.offset, x.length),
                               std::string_view(start + y.offset, y.length));
    if (c != 0) return c < 0;
    return CompareBytes(names[x.index], names[y.index]) < 0;
  });
  order->clear();
  order->reserve(keys.size());
  for (const Key& key : keys) order->push_back(key.index);
  constexpr std::size_t kKeep = 64 * 1024;
  if (arena.capacity() > kKeep) std::string().swap(arena);
  if (keys.capacity() > kKeep / sizeof(Key)) std::vector<Key>().swap(keys);
}

}  // namespace vellorin::platform
