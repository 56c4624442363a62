#include "platform/file_name_length.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/test_printing.h"

namespace vellorin::platform {
namespace {

struct FitCase {
  std::string name;
  std::size_t limit;
  std::string fitted;
};

// Names of ASCII and of invalid bytes, which every platform counts one unit
// each, and where the cut and the extension fall.
TEST(FitNameTest, CutsBeforeTheExtensionAndKeepsIt) {
  const FitCase cases[] = {
      {"index.txt", 9, "index.txt"},            // fits exactly
      {"index.txt", 8, "inde.txt"},             // the stem gives way
      {"a.b.txt", 6, "a..txt"},                 // the last dot starts the extension
      {".profile", 5, ".prof"},                 // a leading dot starts none
      {"noextension", 4, "noex"},               //
      {"x.extension", 5, "x.ext"},              // no room before it: cut from the end
      {"ab.extension", 11, "a.extension"},      // room for one character
      {"\xff\xfe\xfd.txt", 6, "\xff\xfe.txt"},  // a stray byte is one character
      {"", 0, ""},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Escaped(c.name) + " " + std::to_string(c.limit));
    const std::string fitted = FitName(c.name, c.limit);
    EXPECT_EQ(fitted, c.fitted);
    EXPECT_LE(NameLength(fitted), c.limit);
  }
}

// A cut never splits a character, whatever the units count: a Cyrillic
// letter is two bytes on POSIX and one unit on Windows, a character past
// U+FFFF four bytes and two units. The start kept is the longest that fits.
TEST(FitNameTest, NeverSplitsACharacter) {
  const std::string name = "ДД\xF0\x9F\x8E\xB5Д.txt";
  const std::size_t boundaries[] = {2, 4, 8};  // the ends of the stem's first characters
  for (std::size_t limit = NameLength("Д.txt"); limit < NameLength(name); ++limit) {
    SCOPED_TRACE(limit);
    std::size_t kept = 0;
    for (const std::size_t end : boundaries) {
      if (NameLength(name.substr(0, end)) + 4 <= limit) kept = end;
    }
    EXPECT_EQ(FitName(name, limit), name.substr(0, kept) + ".txt");
  }
}

}  // namespace
}  // namespace vellorin::platform
