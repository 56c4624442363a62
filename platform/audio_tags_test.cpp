// Tags made from bytes: the legacy encoding and the declared ones, several
// tags in one file, and files that are damaged, hostile or change while
// they are read. Runs on every platform.
#include "platform/audio_tags.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "platform/random_access_file.h"
#include "platform/test_audio_bytes.h"
#include "platform/utf8.h"

namespace vellorin::platform {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The legacy bytes are deliberately not well-formed UTF-8: in CA E8, for instance, E8 cannot
// continue the character that CA begins.
const std::string kKinoCp1251 = "\xCA\xE8\xED\xEE";  // "Кино"
const std::string kKinoKoi8 = "\xEB\xC9\xCE\xCF";
const std::string kSongCp1251 = "\xCF\xE5\xF1\xED\xFF";  // "Песня"

// Goes by way of u8string, so the text is UTF-8 on every platform, whatever the native narrow
// encoding; FsPath is the way back.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path FsPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

class AudioTagsTest : public ::testing::Test {
 protected:
  AudioTagsTest() {
    std::random_device random;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // Each test builds its own fixture, and the random number and the clock reading together keep
    // the directories of runs going on at once apart.
    dir_ = fs::temp_directory_path() /
           ("vellorin-tags-" + std::to_string(random()) + "-" + std::to_string(now));
    fs::create_directory(dir_);
  }
  ~AudioTagsTest() override {
    // The overload with an error code reports a failure instead of throwing; an exception leaving
    // a destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Writes the bytes under name (UTF-8) and returns the file's native path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a caller reads it. Binary mode keeps Windows from widening each 0x0A byte. An
    // existing file of that name is overwritten, which the table of encodings relies on when it
    // writes song.mp3 again and again.
    std::ofstream(FsPath(path), std::ios::binary) << bytes;
    return path;
  }
  std::string Path(const std::string& name) const { return Utf8(dir_ / FsPath(name)); }

  static AudioTags Read(const std::string& path, const char* encoding = "windows-1251") {
    AudioTagOptions options;
    options.legacy_encoding = FindLegacyEncoding(encoding);
    return ReadAudioTags(path, options);
  }

  fs::path dir_;
};

// Checks the text fields only; has_properties and the audio figures are left to the caller.
void ExpectNoTags(const AudioTags& tags, const std::string& what) {
  for (const std::string* text : {&tags.artist, &tags.album, &tags.title, &tags.genre,
                                  &tags.comment, &tags.track, &tags.year})
    EXPECT_EQ(*text, "") << what;
}

TEST_F(AudioTagsTest, LegacyBytesReadInTheChosenEncodingDeclaredOnesAsDeclared) {
  // The first byte of an ID3v2 text declares its encoding: 0 for ISO-8859-1, 1 for UTF-16 with a
  // byte order mark, 3 for UTF-8. Only texts marked 0 are read in the legacy encoding. Strings
  // with a NUL inside need their length given, and "\0" stands apart from "3/12" because "\03"
  // would be a single octal escape. COMM has a language and an empty, NUL-ended description before
  // its text.
  const std::string latin1_frames = Id3v23Frame("TPE1", '\0' + kKinoCp1251) +
                                    Id3v23Frame("TIT2", '\1' + Utf16Text(u"Песня «1»")) +
                                    Id3v23Frame("COMM", std::string("\0rus\0", 5) + kSongCp1251) +
                                    Id3v23Frame("TRCK", std::string("\0"
                                                                    "3/12",
                                                                    5)) +
                                    Id3v23Frame("TYER", std::string("\0"
                                                                    "1988",
                                                                    5));
  const std::string utf8_frames = Id3v24Frame("TPE1", "\3Кино") +
                                  Id3v24Frame("TALB", "\3Группа крови") +
                                  Id3v24Frame("TCON", "\3(17)");
  struct Case {
    const char* name;
    std::string bytes;
    const char* encoding;
    AudioTags expected;
    const char* file = "song.mp3";
  };
  // Expected values stand in the order artist, album, title, genre, comment, track, year. In ID3v1
  // genre 17 is Rock, 255 means none, and track 0 gives an empty text. Of a track "3/12" only the
  // 3 is kept, and the genre reference "(17)" is turned into its name.
  const Case cases[] = {
      {"ID3v1 in Windows-1251",
       MpegFrames(4) + Id3v1Tag(kSongCp1251, kKinoCp1251, "Album", "1987", kKinoCp1251, 5, 17),
       "windows-1251",
       {"Кино", "Album", "Песня", "Rock", "Кино", "5", "1987"}},
      {"ID3v1 in KOI8-R",
       MpegFrames(4) + Id3v1Tag("", kKinoKoi8, "", "", "", 0, 255),
       "koi8-r",
       {"Кино", "", "", "", "", "", ""}},
      {"ID3v1 read as ISO-8859-1",
       MpegFrames(4) + Id3v1Tag("Caf\xE9", "", "", "", "", 0, 255),
       "iso-8859-1",
       {"", "", "Café", "", "", "", ""}},
      {"ID3v2.3, ISO-8859-1 and UTF-16 frames",
       Id3v2Tag(3, latin1_frames) + MpegFrames(4),
       "windows-1251",
       {"Кино", "", "Песня «1»", "", "Песня", "3", "1988"}},
      {"ID3v2.4 UTF-8 frames, unaffected by the legacy encoding",
       Id3v2Tag(4, utf8_frames) + MpegFrames(4),
       "koi8-r",
       {"Кино", "Группа крови", "", "Rock", "", "", ""}},
      {"ID3v2 fields first, the rest from ID3v1",
       Id3v2Tag(4, Id3v24Frame("TIT2", "\3Новая")) + MpegFrames(4) +
           Id3v1Tag("Old", kKinoCp1251, "", "", "", 0, 255),
       "windows-1251",
       {"Кино", "", "Новая", "", "", "", ""}},
      {"RIFF INFO, Windows-1251 bytes and UTF-8",
       WavWithInfo({{"IART", kKinoCp1251}, {"INAM", "Песня"}, {"ICRD", "1999"}}),
       "windows-1251",
       {"Кино", "", "Песня", "", "", "", "1999"},
       "song.wav"},
  };
  for (const Case& c : cases) {
    const AudioTags tags = Read(Write(c.file, c.bytes), c.encoding);
    EXPECT_EQ(tags.artist, c.expected.artist) << c.name;
    EXPECT_EQ(tags.album, c.expected.album) << c.name;
    EXPECT_EQ(tags.title, c.expected.title) << c.name;
    EXPECT_EQ(tags.genre, c.expected.genre) << c.name;
    EXPECT_EQ(tags.comment, c.expected.comment) << c.name;
    EXPECT_EQ(tags.track, c.expected.track) << c.name;
    EXPECT_EQ(tags.year, c.expected.year) << c.name;
  }
}

TEST_F(AudioTagsTest, PropertiesOnlyWhenAskedFor) {
  const std::string path =
      Write("Кино — «Звезда».mp3", Id3v2Tag(4, Id3v24Frame("TPE1", "\3Кино")) + MpegFrames(100));
  const AudioTags tags = Read(path);
  EXPECT_EQ(tags.artist, "Кино") << "a Cyrillic name opens";
  // 100 * 1152 * 1000 / 44100 is 2612 ms in whole numbers. An unpadded frame at 128 kbps has 417
  // bytes, so a length reckoned from size is 41700 * 8 / 128, about 2606 ms, within the 10 ms
  // allowed.
  EXPECT_TRUE(tags.has_properties);
  // 100 frames of 1152 samples; TagLib reckons from the frames' size, which
  // unpadded frames make a little short.
  EXPECT_NEAR(tags.length_ms, 100 * 1152 * 1000 / 44100, 10);
  EXPECT_EQ(tags.bitrate_kbps, 128);
  EXPECT_EQ(tags.sample_rate, 44100);
  EXPECT_EQ(tags.channels, 1);

  // The legacy encoding can stay at its default here, since the only tag declares itself UTF-8.
  AudioTagOptions tags_only;
  tags_only.read_properties = false;
  const AudioTags without = ReadAudioTags(path, tags_only);
  EXPECT_EQ(without.artist, "Кино");
  EXPECT_FALSE(without.has_properties);
  EXPECT_EQ(without.length_ms, 0);
  EXPECT_EQ(without.sample_rate, 0);
}

// None of these may crash or hang; their tags are empty, but for what a
// tag cut short still holds.
TEST_F(AudioTagsTest, DamagedAndHostileFilesGiveNoTags) {
  // The seed is fixed and the standard prescribes the generator's output, so a failure comes back
  // with the same noise on every run.
  std::mt19937 random(29);
  std::string noise(256 << 10, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const std::string frame = Id3v23Frame("TPE1", '\0' + kKinoCp1251);
  struct Case {
    const char* name;
    std::string bytes;
    // Empty for every case but the one whose tag claims a huge size while its only frame is there
    // in full.
    const char* artist = "";
  };
  // The cut at 20 bytes leaves the tag's 10-byte header and the first frame's 10-byte header, but
  // none of its text. The frame that claims 0x7FFFFFF0 bytes has two flag bytes, an encoding byte
  // and a single "x" behind it. The last cases put a format's real signature before noise, so that
  // a look at the first bytes alone accepts them. "\x20" is split from "ftyp" because the f would
  // be taken as another hex digit.
  const Case cases[] = {
      {"empty.mp3", ""},
      {"header-only.mp3", "ID3\3\0\0"},
      {"tag-cut-short.mp3", Id3v2Tag(3, frame + frame).substr(0, 20)},
      {"tag-size-past-the-end.mp3", Id3v2Tag(3, frame, 0x0FFFFFFF), "Кино"},
      {"frame-size-past-the-tag.mp3",
       Id3v2Tag(3, "TPE1" + BigEndian32(0x7FFFFFF0) + std::string("\0\0\0x", 4)) + MpegFrames(2)},
      {"noise.mp3", noise},
      {"noise.flac", noise},
      {"noise.ogg", noise},
      {"noise.opus", noise},
      {"noise.m4a", noise},
      {"noise.wma", noise},
      {"noise.wav", noise},
      {"noise.aiff", noise},
      {"noise.ape", noise},
      {"noise.wv", noise},
      {"noise", noise},
      {"fLaC.flac", "fLaC" + noise.substr(0, 4096)},
      {"riff.wav", "RIFF\xFF\xFF\xFF\x7FWAVE" + noise.substr(0, 4096)},
      {"ftyp.m4a", std::string("\0\0\0\x20"
                               "ftypM4A ",
                               12) +
                       noise.substr(0, 4096)},
      {"OggS.ogg", "OggS" + noise.substr(0, 4096)},
  };
  for (const Case& c : cases) {
    AudioTags tags = Read(Write(c.name, c.bytes));
    EXPECT_EQ(tags.artist, c.artist) << c.name;
    // Already compared, so it is emptied to let the common check cover the other six fields.
    tags.artist.clear();
    ExpectNoTags(tags, c.name);
  }
  // A path that exists but is no regular file, and below one that does not exist, must both come
  // back as an empty result.
  fs::create_directory(dir_ / "folder.mp3");
  ExpectNoTags(Read(Path("folder.mp3")), "a folder");
  EXPECT_FALSE(Read(Path("folder.mp3")).has_properties);
  EXPECT_FALSE(Read(Path("missing.mp3")).has_properties);
}

// A frame of 100 MB (the file sparse where the system allows) is past what is
// read of one piece: its tag is skipped, the audio after it still found.
TEST_F(AudioTagsTest, HugeFrameIsSkippedNotRead) {
  constexpr std::uint32_t kFrame = 100'000'000;
  // The head is 20 bytes: the tag's header, then the frame's name, size and two flag bytes. The
  // tag's declared size is the frame's content plus the 10 bytes of the frame's own header, so the
  // tag ends exactly where the audio begins.
  const std::string head =
      Id3v2Tag(3, "TPE1" + BigEndian32(kFrame) + std::string(2, '\0'), kFrame + 10);
  const std::string path = Write("huge.mp3", head);
  // Growing the file fills the frame with zeros without building 100 MB in memory. It has to come
  // before the audio is written, which append mode then puts at offset 100,000,020; a stream
  // opened without it would truncate the file.
  fs::resize_file(FsPath(path), head.size() + kFrame);
  std::ofstream(FsPath(path), std::ios::binary | std::ios::app) << MpegFrames(10);
  const AudioTags tags = Read(path);
  ExpectNoTags(tags, "a 100 MB frame");
}

// A cover picture of 5 MiB is read (and its memory given back), the tags
// around it kept.
TEST_F(AudioTagsTest, LargeCoverPictureStillGivesTheTags) {
  // The 14 bytes before the image data are the encoding, the ten letters of the MIME type, a NUL,
  // picture type 3 and the NUL of an empty description. The title stands behind the picture, so it
  // is found only if the reader gets past all 5 MiB.
  const std::string picture = std::string("\0image/jpeg\0\3\0", 14) + std::string(5 << 20, '\xAB');
  const std::string frames = Id3v23Frame("TPE1", '\0' + kKinoCp1251) +
                             Id3v23Frame("APIC", picture) +
                             Id3v23Frame("TIT2", std::string("\0after", 6));
  const std::string path = Write("cover.mp3", Id3v2Tag(3, frames) + MpegFrames(10));
  const AudioTags tags = Read(path);
  EXPECT_EQ(tags.artist, "Кино");
  EXPECT_EQ(tags.title, "after");
  EXPECT_TRUE(tags.has_properties);
}

TEST_F(AudioTagsTest, FileThatChangesAfterItWasOpened) {
  // Both blocks open the file first and change it on disk afterwards, so the reader works on a
  // handle whose path no longer tells the truth.
  const std::string bytes = Id3v2Tag(4, Id3v24Frame("TPE1", "\3Кино")) + MpegFrames(20);
  {
    const std::string path = Write("cut.mp3", bytes);
    std::optional<RandomAccessFile> file = RandomAccessFile::Open(path);
    ASSERT_TRUE(file);
    // 15 bytes hold the tag's header and half of the first frame's header, while the tag still
    // declares its full size.
    fs::resize_file(FsPath(path), 15);
    ExpectNoTags(ReadAudioTags(std::move(*file), path, {}), "cut to 15 bytes");
  }
  {
    const std::string path = Write("gone.mp3", bytes);
    std::optional<RandomAccessFile> file = RandomAccessFile::Open(path);
    ASSERT_TRUE(file);
    fs::remove(FsPath(path));
    // The open file still reads as it was.
    EXPECT_EQ(ReadAudioTags(std::move(*file), path, {}).artist, "Кино");
  }
}

// The encoding is the call's own: threads reading with different ones at
// once each get theirs.
TEST_F(AudioTagsTest, ThreadsWithDifferentEncodingsEachGetTheirs) {
  // Both files hold the same artist, so a mixed-up encoding shows at once: the KOI8-R bytes read
  // as Windows-1251 give "лЙОП", the others read as KOI8-R "йХМН".
  const std::string cp1251 =
      Write("cp1251.mp3", MpegFrames(2) + Id3v1Tag("", kKinoCp1251, "", "", "", 0, 255));
  const std::string koi8 =
      Write("koi8.mp3", MpegFrames(2) + Id3v1Tag("", kKinoKoi8, "", "", "", 0, 255));
  constexpr int kThreads = 8, kReads = 40;
  // Sized before the threads start and never grown after that; each thread writes only its own
  // element, so no lock is needed. The counts are read after the joins.
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it; the rest may be references, as the threads
    // are joined before those variables go away.
    threads.emplace_back([&, t] {
      const bool use_koi8 = t % 2 == 1;
      for (int i = 0; i < kReads; ++i) {
        if (Read(use_koi8 ? koi8 : cp1251, use_koi8 ? "koi8-r" : "windows-1251").artist != "Кино")
          ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// Files past the large-read limit take turns; all of them finish, on any
// number of threads, each with its own tags.
TEST_F(AudioTagsTest, ThreadsReadingCoversAtOnceAllFinish) {
  constexpr int kThreads = 6, kFiles = 4;
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i) {
    // Adding i makes each picture, and so each file, a different size.
    const std::string picture =
        std::string("\0image/jpeg\0\3\0", 14) + std::string((2 << 20) + i, '\xCD');
    // A version 2.4 frame can stand in this version 2.3 tag because its content is only 9 bytes:
    // below 128 the two versions write a size alike.
    const std::string frames =
        Id3v24Frame("TPE1", "\3artist " + std::to_string(i)) + Id3v23Frame("APIC", picture);
    paths.push_back(
        Write("cover" + std::to_string(i) + ".mp3", Id3v2Tag(3, frames) + MpegFrames(2)));
  }
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kFiles; ++i) {
        // Each thread reads all four files from a different start: thread 5 takes 1, 2, 3, 0. With
        // six threads, threads 0 and 4 begin on the same file.
        const int file = (t + i) % kFiles;
        if (Read(paths[file]).artist != "artist " + std::to_string(file)) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace vellorin::platform
