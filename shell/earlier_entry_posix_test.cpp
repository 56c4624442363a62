#include "shell/earlier_entry_posix.h"

#include <gtest/gtest.h>

namespace vellorin::shell {
namespace {

// The entry's key with value_line, then its command key.
std::string Keys(const std::string& value_line) {
  return "[Directory\\shell\\Vellorin]\n" + value_line +
         "\n[Directory\\shell\\Vellorin\\command]\n@=\"cmd\"\n";
}

TEST(EarlierEntryTest, TheCaptionIsReadAsEarlierVersionsWroteIt) {
  // A file as earlier versions wrote it: a comment, the base key, two keys.
  const std::string written =
      "; Vellorin: the folder menu entry's keys, laid out as in the registry.\n\n"
      "[Directory\\shell]\n\n[Directory\\shell\\Vellorin]\n@=\"Создать Индекс\"\n\n"
      "[Directory\\shell\\Vellorin\\command]\n@=\"\\\"/opt/old/vellorin\\\" \\\"%1\\\"\"\n";
  const std::optional<std::string> kDamaged = "<damaged>";
  const struct {
    std::string text;
    std::optional<std::string> caption;  // nullopt: no entry
  } cases[] = {
      {written, "Создать Индекс"},
      {Keys("@=\"q \\\"x\\\" \\\\ a\\nb\\tc\\r \\x01 50%\""), "q \"x\" \\ a\nb\tc\r \x01 50%"},
      {Keys(""), ""},  // the key without a value
      {"[DIRECTORY\\Shell\\vellorin\\]\n@=\"any case\"\n", "any case"},
      {"; only a comment\n\n[Directory\\shell]\n", std::nullopt},
      {"", std::nullopt},
      {Keys("@=\"unterminated"), kDamaged},
      {Keys("@=\"bad \\q escape\""), kDamaged},
      {Keys("@=\"short \\x4\""), kDamaged},
      {"@=\"a value before any key\"\n", kDamaged},
      {"[Directory\\shell\\Vellorin]\n@=\"a\"\n@=\"b\"\n", kDamaged},
      {"not a key file\n", kDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<EarlierEntry> entry = ParseEarlierEntry(c.text);
    if (c.caption == kDamaged) {
      EXPECT_FALSE(entry.has_value());
    } else {
      ASSERT_TRUE(entry.has_value());
      EXPECT_EQ(entry->caption, c.caption);
    }
  }
}

}  // namespace
}  // namespace vellorin::shell
