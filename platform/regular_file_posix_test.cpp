/*
 * Checks that the kind query, the guarded open and the whole-file read agree about what stands at
 * a path, and that a failed read leaves the caller's string empty. The first case tries each kind
 * of file in a fresh tree, the next sizes a file around kMaxOwnFileSize, and the last takes read
 * permission away.
 */
#include "platform/regular_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/test_file_kinds_posix.h"
#include "platform/test_tree_posix.h"

namespace vellorin::platform {
namespace {

using testing::FileKind;

// Only a regular file (also through a link) is read; everything else is
// refused at once, and nothing that could block is waited on.
TEST(RegularFileTest, EachKindAtThePath) {
  struct Expected {
    PathKind kind;
    int error;  // of ReadRegularFile
  };
  const auto expected = [](FileKind kind) -> Expected {
    switch (kind) {
      // stat follows links, so a dangling one fails with ENOENT just as a missing name does.
      case FileKind::kMissing:
      case FileKind::kDanglingLink:
        return {PathKind::kMissing, ENOENT};
      case FileKind::kRegular:
      case FileKind::kLinkToRegular:
        return {PathKind::kRegular, 0};
      default:
        return {PathKind::kOther, kErrorNotRegularFile};
    }
  };
  for (const testing::FileKindCase& c : testing::AllFileKinds()) {
    testing::TempTree tree;
    ASSERT_TRUE(tree.ok());
    const std::string path = tree.Path("file");
    ASSERT_TRUE(testing::MakeFileKind(c.kind, path)) << c.name;
    const Expected want = expected(c.kind);
    EXPECT_EQ(KindOfPath(path), want.kind) << c.name;
    // Preset so that a read failing without clearing the string would show.
    std::string text = "stale";
    const Error error = ReadRegularFile(path, &text);
    EXPECT_EQ(error.number, want.error) << c.name;
    EXPECT_EQ(text, want.error == 0 ? "content" : "") << c.name;
    Error open_error;
    const int fd = OpenRegularFileForReading(path, &open_error);
    EXPECT_EQ(fd >= 0, want.error == 0) << c.name;
    EXPECT_EQ(open_error.number, want.error) << c.name;
    if (fd >= 0) close(fd);
  }
}

// Sizes around the limit; a sparse file of a terabyte is refused at once
// rather than read for hours.
TEST(RegularFileTest, FilesPastTheLimitAreRefused) {
  testing::TempTree tree;
  ASSERT_TRUE(tree.ok());
  const std::string path = tree.Path("file");
  // The limit is inclusive: 16777216 bytes are read whole, while 16777217 already fail on the size
  // fstat reports, before the first read.
  for (const auto& [size, error] : {std::pair{std::uintmax_t(kMaxOwnFileSize), 0},
                                    {std::uintmax_t(kMaxOwnFileSize) + 1, EFBIG},
                                    {std::uintmax_t(1) << 40, EFBIG}}) {
    SCOPED_TRACE(size);
    tree.Write("file", "");
    std::error_code failed;
    // Growing the empty file writes no data; the error_code overload lets a refused size skip the
    // test instead of throwing.
    std::filesystem::resize_file(path, size, failed);
    if (failed) GTEST_SKIP() << "this file system holds no file of " << size << " bytes";
    std::string text = "stale";
    EXPECT_EQ(ReadRegularFile(path, &text).number, error);
    EXPECT_EQ(text.size(), error ? 0 : size);
  }
}

TEST(RegularFileTest, UnreadableFileGivesTheOpensError) {
  testing::TempTree tree;
  ASSERT_TRUE(tree.ok());
  // Root ignores permission bits and could read even a file of mode 0.
  testing::RunUnprivileged(tree, [&] {
    tree.Write("locked", "secret");
    ASSERT_EQ(chmod(tree.Path("locked").c_str(), 0), 0);
    std::string text;
    // stat needs no read permission on the file itself, so the kind check passes and EACCES comes
    // from open.
    EXPECT_EQ(ReadRegularFile(tree.Path("locked"), &text).number, EACCES);
    EXPECT_EQ(text, "");
  });
}

}  // namespace
}  // namespace vellorin::platform
