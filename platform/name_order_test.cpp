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

std::vector<ListedName> Listing(const Names& names) {
  std::vector<ListedName> listing;
  for (const auto& name : names) listing.push_back(ListedName{name, EntryKind::kNotDirectory, {}});
  return listing;
}

Names NamesOf(const std::vector<ListedName>& listing) {
  Names names;
  for (const auto& entry : listing) names.push_back(entry.name);
  return names;
}

// Names in the order a listing must return them.
struct Order {
  Names names;
};

void PrintTo(const Order& order, std::ostream* os) {
  for (const auto& name : order.names) *os << testing::Escaped(name) << " ";
}

class NameOrderTest : public ::testing::TestWithParam<Order> {};

TEST_P(NameOrderTest, SortsIntoTheListingOrder) {
  const Names& expected = GetParam().names;
  for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
    EXPECT_TRUE(NameLess(expected[i], expected[i + 1])) << expected[i] << " < " << expected[i + 1];
    EXPECT_FALSE(NameLess(expected[i + 1], expected[i]))
        << expected[i + 1] << " !< " << expected[i];
  }
  Names reversed(expected.rbegin(), expected.rend());
  std::vector<ListedName> listing = Listing(reversed);
  SortNames(listing);
  EXPECT_EQ(NamesOf(listing), expected);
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
TEST(NameOrderPropertyTest, SortNamesAgreesWithNameLess) {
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
    std::vector<ListedName> listing = Listing(names);
    SortNames(listing);
    ASSERT_EQ(NamesOf(listing), expected) << "round " << round;
  }
}

TEST(NameOrderPropertyTest, EntriesKeepTheirKindsAndErrors) {
  std::vector<ListedName> listing = {ListedName{"b", EntryKind::kDirectory, {}},
                                     ListedName{"c", EntryKind::kUnknown, Error{13, "denied"}},
                                     ListedName{"A", EntryKind::kNotDirectory, {}}};
  SortNames(listing);
  ASSERT_EQ(NamesOf(listing), (Names{"A", "b", "c"}));
  EXPECT_EQ(listing[0].kind, EntryKind::kNotDirectory);
  EXPECT_EQ(listing[1].kind, EntryKind::kDirectory);
  EXPECT_EQ(listing[2].kind, EntryKind::kUnknown);
  EXPECT_EQ(listing[2].error.number, 13);
}

}  // namespace
}  // namespace vellorin::platform
