#include "platform/standard_streams.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vellorin::platform {
namespace {

TEST(TextSinkBufferTest, PiecesNeverSplitACharacter) {
  std::vector<std::string> pieces;
  TextSinkBuffer buffer([&](std::string_view text) {
    pieces.emplace_back(text);
    return true;
  });
  std::ostream out(&buffer);
  const std::string word = "Ёж🦔";  // two, two and four bytes
  // Flushed after every byte: each piece ends on a character's end.
  for (char c : word) out << c << std::flush;
  EXPECT_EQ(pieces, (std::vector<std::string>{"Ё", "ж", "🦔"}));

  // Bytes that cannot start a character are passed on, not held back.
  pieces.clear();
  out << "a\x80" << std::flush;
  EXPECT_EQ(pieces, (std::vector<std::string>{"a\x80"}));
}

TEST(TextSinkBufferTest, LongTextIsPassedOnBeforeTheFlushAndAFailingSinkFailsTheStream) {
  std::string received;
  bool accept = true;
  TextSinkBuffer buffer([&](std::string_view text) {
    received += text;
    return accept;
  });
  std::ostream out(&buffer);
  const std::string line(5000, 'x');
  out << line;
  EXPECT_GE(received.size(), 4096u) << "passed on without a flush";
  out << std::flush;
  EXPECT_EQ(received, line);
  EXPECT_TRUE(out.good());

  accept = false;
  out << "refused" << std::flush;
  EXPECT_TRUE(out.bad());
}

}  // namespace
}  // namespace vellorin::platform
