/*
 * Overwrites files with WriteFileAtomically under names up to and past the 255-byte limit, and
 * checks the text, the mode and that no temporary stays behind.
 */
#include "platform/atomic_file_posix.h"

#include <gtest/gtest.h>

#include "platform/test_dir_posix.h"

namespace vellorin::platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TestDir;
using testing::WriteText;

TEST(AtomicFileTest, NamesUpToTheFileSystemsLimitAreWrittenWithoutATemporaryLeft) {
  TestDir dir;
  std::string longest;  // 254 bytes of "Ж" and one more: the 255 a name may have
  for (int i = 0; i < 127; ++i) longest += "Ж";
  longest += "x";
  const struct {
    std::string name;
    bool written;
  } cases[] = {{"short", true}, {longest, true}, {longest + "y", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    const std::string path = dir / c.name;
    WriteText(path, "old");
    // The 256-byte name fails only at the rename: the temporary has a short name of its own and is
    // made and filled, so this case shows that it is removed again.
    EXPECT_EQ(WriteFileAtomically(path, "new text", 0640), c.written);
    if (c.written) {
      EXPECT_EQ(ReadText(path), "new text");
      EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, static_cast<fs::perms>(0640));
    }
    for (const auto& item : fs::directory_iterator(dir.path()))
      EXPECT_EQ(item.path().filename().string().find(".tmp-"), std::string::npos) << item.path();
  }
}

}  // namespace
}  // namespace vellorin::platform
