// What stands at a music file's name on POSIX: only a regular file is
// opened; a FIFO (which would wait for a writer), a device or a folder never.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/audio_tags.h"
#include "platform/test_audio_bytes.h"
#include "platform/test_file_kinds_posix.h"
#include "platform/test_tree_posix.h"

namespace vellorin::platform {
namespace {

// The leading \3 declares UTF-8 in ID3v2.4, so the artist does not depend on the legacy encoding;
// the MPEG frames are there for the audio properties.
const std::string kTagged =
    testing::Id3v2Tag(4, testing::Id3v24Frame("TPE1", "\3Кино")) + testing::MpegFrames(4);

TEST(AudioTagsPosixTest, OnlyARegularFileIsRead) {
  for (const testing::FileKindCase& kind : testing::AllFileKinds()) {
    testing::TempTree tree;
    ASSERT_TRUE(tree.ok());
    const std::string path = tree.Path("song.mp3");
    ASSERT_TRUE(testing::MakeFileKind(kind.kind, path)) << kind.name;
    const bool regular =
        kind.kind == testing::FileKind::kRegular || kind.kind == testing::FileKind::kLinkToRegular;
    // A link's bytes go to its target while the reading goes through song.mp3, so links must be
    // followed. The other kinds get no content and must give empty values.
    if (regular) {
      tree.Write(kind.kind == testing::FileKind::kRegular ? "song.mp3" : "song.mp3.target",
                 kTagged);
    }
    const AudioTags tags = ReadAudioTags(path, {});
    EXPECT_EQ(tags.artist, regular ? "Кино" : "") << kind.name;
    EXPECT_EQ(tags.has_properties, regular) << kind.name;
  }
}

TEST(AudioTagsPosixTest, UnreadableFileGivesNoTags) {
  testing::TempTree tree;
  ASSERT_TRUE(tree.ok());
  // Mode 0 does not keep root out, so the check means something only for an unprivileged user.
  testing::RunUnprivileged(tree, [&] {
    tree.Write("closed.mp3", kTagged);
    ASSERT_EQ(chmod(tree.Path("closed.mp3").c_str(), 0), 0);
    const AudioTags tags = ReadAudioTags(tree.Path("closed.mp3"), {});
    EXPECT_EQ(tags.artist, "");
    EXPECT_FALSE(tags.has_properties);
    // Readable again, the same file gives its artist: the empty result above came from the mode,
    // not from the bytes.
    ASSERT_EQ(chmod(tree.Path("closed.mp3").c_str(), 0644), 0);
    EXPECT_EQ(ReadAudioTags(tree.Path("closed.mp3"), {}).artist, "Кино");
  });
}

}  // namespace
}  // namespace vellorin::platform
