#include "platform/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/test_printing.h"

namespace vellorin::platform {
namespace {

using Names = std::vector<std::string>;

// The names sorted by SortedOrder.
Names Sorted(const Names& names) {
  const std::vector<std::string_view> views(names.begin(), names.end());
  Names sorted;
  std::vector<std::uint32_t> order = {7, 7, 7};  // a reused buffer: what it held goes
  SortedOrder(views, &order);
  for (std::uint32_t i : order) sorted.push_back(names[i]);
  return sorted;
}

// Names in the order a listing must return them.
struct Order {
  Names names;
};

// Short enough for a test name: the count and the two ends of the order.
void PrintTo(const Order& order, std::ostream* os) {
  *os << order.names.size() << " names, " << testing::Escaped(order.names.front()) << " first, "
      << testing::Escaped(order.names.back()) << " last";
}

class NameOrderTest : public ::testing::TestWithParam<Order> {};

TEST_P(NameOrderTest, SortsIntoTheListingOrder) {
  const Names& expected = GetParam().names;
  for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
    EXPECT_TRUE(NameLess(expected[i], expected[i + 1])) << expected[i] << " < " << expected[i + 1];
    EXPECT_FALSE(NameLess(expected[i + 1], expected[i]))
        << expected[i + 1] << " !< " << expected[i];
  }
  EXPECT_EQ(Sorted(Names(expected.rbegin(), expected.rend())), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, NameOrderTest,
    ::testing::Values(
        Order{{"a", "B", "c"}},                // case ignored
        Order{{"A", "a"}},                     // ties: plain code-point order
        Order{{"a", "Z", "z_", "_"}},          // "_" sorts after the uppercase letters
        Order{{"10", "9", "a", "ab", "abc"}},  // code point by code point, shorter first
        Order{{"zebra", "Ёж", "ёж", "еж", "Ель", "жук", "Яблоко"}},
        Order{{"SS", "ss", "z", "ß", "ẞ"}},  // ß has no one-character uppercase
        Order{{"I.txt", "i.txt", "ı.txt", "j.txt", "İ.txt"}},
        Order{{"ｚ", "\xF0\x9F\x98\x80"}},  // fullwidth Z (U+FF3A) before U+1F600
        Order{{"ⱥ", "ɐ", "Ɐ"}},  // uppercase forms of other lengths: U+023A, U+2C6F, U+2C6F
        Order{{"abcdefgh", "abcdefghX", "ABCDEFGHy"}},
        // Names that are not UTF-8 come last, by their bytes.
        Order{{"zz", "яя", "a\xC0", "a\xFF",
               "\x80"
               "a",
               "\xFF"}}));

// The sort by precomputed keys must agree with the comparison on any mix.
TEST(NameOrderPropertyTest, SortedOrderAgreesWithNameLess) {
  const std::vector<std::string> pieces = {"a", "A",    "b",    "z",    "_", ".", "1", "ё",
                                           "Ё", "е",    "ß",    "ı",    "I", "i", "ǆ", "Ǆ",
                                           "ǅ", "\xFF", "\xC3", "\x80", "😀", "ſ", "s"};
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    Names names;
    for (int n = 0; n < 40; ++n) {
      std::string name;
      const int length = 1 + int(random() % 12);
      for (int k = 0; k < length; ++k) name += pieces[random() % pieces.size()];
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    Names expected = names;
    std::sort(expected.begin(), expected.end(), NameLess);
    std::shuffle(names.begin(), names.end(), random);
    ASSERT_EQ(Sorted(names), expected) << "round " << round;
  }
}

}  // namespace
}  // namespace vellorin::platform
