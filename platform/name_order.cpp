#include "platform/name_order.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/upper_case.h"
#include "platform/utf8.h"

namespace vellorin::platform {

namespace {

// The simple-uppercased form of a valid UTF-8 name, appended to out. UTF-8
// keeps code-point order under byte comparison, so the forms compare as
// bytes.
void AppendUpper(std::string& out, std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();) {
    const auto byte = static_cast<unsigned char>(name[pos]);
    if (byte < 0x80) {
      out.push_back(char(SimpleUpper(byte)));
      ++pos;
      continue;
    }
    const Utf8Unit unit = DecodeUtf8(name, pos);
    AppendUtf8(out, SimpleUpper(unit.value));
    pos += unit.length;
  }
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

std::vector<std::uint32_t> SortedOrder(const std::vector<std::string_view>& names) {
  std::size_t total = 0;
  for (std::string_view name : names) total += name.size();
  std::string arena;
  // Uppercasing can make a name longer (e.g. U+0250 has a three-byte upper).
  arena.reserve(total + total / 2);
  std::vector<Key> keys;
  keys.reserve(names.size());
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    const bool invalid = !IsWellFormedUtf8(name);
    const std::size_t offset = arena.size();
    if (invalid) {
      arena.append(name);
    } else {
      AppendUpper(arena, name);
    }
    const std::string_view key(arena.data() + offset, arena.size() - offset);
    keys.push_back(
        Key{PackHead(key), std::uint32_t(offset), std::uint32_t(key.size()), i, invalid});
  }
  const char* base = arena.data();
  std::sort(keys.begin(), keys.end(), [&](const Key& x, const Key& y) {
    if (x.invalid != y.invalid) return y.invalid;
    if (x.head != y.head) return x.head < y.head;
    const int c = CompareBytes(std::string_view(base + x.offset, x.length),
                               std::string_view(base + y.offset, y.length));
    if (c != 0) return c < 0;
    return CompareBytes(names[x.index], names[y.index]) < 0;
  });
  std::vector<std::uint32_t> order;
  order.reserve(keys.size());
  for (const Key& key : keys) order.push_back(key.index);
  return order;
}

void SortNames(std::vector<ListedName>& names) {
  std::vector<std::string_view> views;
  views.reserve(names.size());
  for (const ListedName& name : names) views.push_back(name.name);
  const std::vector<std::uint32_t> order = SortedOrder(views);
  std::vector<ListedName> sorted;
  sorted.reserve(names.size());
  for (std::uint32_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

}  // namespace vellorin::platform
