// Music files made by the real encoder (ffmpeg), read here and by
// independent readers: ffprobe for the audio properties, mutagen for the
// tags (ffprobe for WAV, whose INFO tags mutagen does not read). Skips,
// saying so, where one of them is missing.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio_tags.h"
#include "platform/test_audio_bytes.h"
#include "platform/test_process_posix.h"
#include "platform/test_tree_posix.h"

namespace vellorin::platform {
namespace {

using Strings = std::vector<std::string>;
using Values = std::map<std::string, std::string>;

// Debian's interpreter, which python3-mutagen is installed for.
constexpr const char* kPython = "/usr/bin/python3";

// Prints "key hex-of-UTF-8" lines: the tags as mutagen reads them (argv[1]
// "mutagen"; ID3 frames declared ISO-8859-1 decoded again as argv[3] says),
// or as ffprobe does ("ffprobe"); then ffprobe's audio properties.
constexpr const char* kReaderScript = R"(
import json, subprocess, sys
mode, path, legacy = sys.argv[1], sys.argv[2], sys.argv[3]
out = {}
def put(key, value):
    out[key] = str(value) if value is not None else ''
if mode == 'mutagen':
    import mutagen, mutagen.id3, mutagen.mp4, mutagen.asf
    f = mutagen.File(path)
    t = f.tags if f is not None else None
    if isinstance(t, mutagen.id3.ID3):
        def text(frame):
            s = str(frame.text[0])
            return s.encode('latin-1').decode(legacy) if frame.encoding == 0 else s
        for key, id in [('artist', 'TPE1'), ('album', 'TALB'), ('title', 'TIT2'),
                        ('genre', 'TCON'), ('track', 'TRCK'), ('year', 'TDRC')]:
            put(key, text(t[id]) if id in t else '')
        comments = [c for c in t.getall('COMM') if c.desc == ''] or t.getall('COMM')
        put('comment', text(comments[0]) if comments else '')
    elif isinstance(t, mutagen.mp4.MP4Tags):
        for key, id in [('artist', '\xa9ART'), ('album', '\xa9alb'), ('title', '\xa9nam'),
                        ('genre', '\xa9gen'), ('comment', '\xa9cmt'), ('year', '\xa9day')]:
            put(key, t[id][0] if id in t else '')
        put('track', t['trkn'][0][0] if 'trkn' in t else '')
    elif isinstance(t, mutagen.asf.ASFTags):
        for key, id in [('artist', 'Author'), ('album', 'WM/AlbumTitle'), ('title', 'Title'),
                        ('genre', 'WM/Genre'), ('comment', 'Description'), ('year', 'WM/Year'),
                        ('track', 'WM/TrackNumber')]:
            put(key, t[id][0] if id in t else '')
    elif t is not None:
        for key, id in [('artist', 'artist'), ('album', 'album'), ('title', 'title'),
                        ('genre', 'genre'), ('year', 'date'), ('track', 'tracknumber')]:
            put(key, t[id][0] if id in t else '')
        put('comment', (t['description'] if 'description' in t else t.get('comment', ['']))[0])
probe = json.loads(subprocess.run(
    ['ffprobe', '-v', 'error', '-count_packets', '-print_format', 'json', '-show_format',
     '-show_streams', path], check=True, capture_output=True).stdout)
stream = probe['streams'][0]
if mode == 'ffprobe':
    tags = probe['format'].get('tags', {})
    for key, id in [('artist', 'artist'), ('album', 'album'), ('title', 'title'),
                    ('genre', 'genre'), ('comment', 'comment'), ('year', 'date'),
                    ('track', 'track')]:
        put(key, tags.get(id, ''))
put('duration', probe['format']['duration'])
put('format_bit_rate', probe['format']['bit_rate'])
put('stream_bit_rate', stream.get('bit_rate', ''))
put('sample_rate', stream['sample_rate'])
put('channels', stream['channels'])
put('packets', stream.get('nb_read_packets', ''))
for key, value in out.items():
    print(key, value.encode().hex())
)";

// Goes through the shell, which returns a nonzero status for a command it cannot find, so a
// missing program and a failing one both give false.
bool Runs(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Takes two digits for each byte, so "d09a" becomes the two UTF-8 bytes of "К"; an odd digit at
// the end is dropped.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Stereo, a tone for 1.6 s and noise after it, so that a variable bitrate
// does vary; 3.3 s in all.
const Strings kSource = {"-f", "lavfi", "-i",
                         "aevalsrc=exprs=if(lt(t\\,1.6)\\,sin(2*PI*440*t)\\,random(0)-0.5)|"
                         "if(lt(t\\,1.6)\\,sin(2*PI*660*t)\\,random(1)-0.5):d=3.3:s=44100"};

// Encode makes a music file in the tree, Reference has the independent readers describe it, and
// the tests compare that with what ReadAudioTags gives for the same path. A skip in SetUp keeps
// the test's body from running at all.
class AudioTagReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.ok());
    if (!Runs("ffmpeg -version") || !Runs("ffprobe -version"))
      GTEST_SKIP() << "ffmpeg and ffprobe are not installed (Debian's ffmpeg)";
    // Asks the very interpreter that Reference runs, since another python3 on the PATH may have
    // other modules.
    if (!Runs(std::string(kPython) + " -c 'import mutagen'"))
      GTEST_SKIP() << kPython << " has no mutagen (Debian's python3-mutagen)";
  }

  // Encodes the source into name with the codec's arguments and the tags.
  void Encode(const std::string& name, const Strings& codec, const Values& tags) {
    // ffmpeg applies options to the file named after them, so the order matters: the source first,
    // then the codec and metadata, and the output's name last. -y overwrites without asking.
    Strings args = {"ffmpeg", "-v", "error", "-y"};
    args.insert(args.end(), kSource.begin(), kSource.end());
    args.insert(args.end(), codec.begin(), codec.end());
    for (const auto& [key, value] : tags) args.insert(args.end(), {"-metadata", key + "=" + value});
    args.push_back(tree.Path(name));
    ASSERT_EQ(testing::RunToFile(args, tree.Path("ffmpeg.out")), 0) << name;
  }

  // What the reader gives for the file: the tags and ffprobe's properties.
  Values Reference(const std::string& name, const std::string& mode,
                   const std::string& legacy = "cp1251") {
    Values values;
    // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns a
    // value. When the script fails the map may stay empty, so callers look for the keys they need
    // before using at().
    EXPECT_EQ(testing::RunToFile({kPython, "-c", kReaderScript, mode, tree.Path(name), legacy},
                                 tree.Path("reader.out")),
              0)
        << name;
    std::istringstream lines(tree.Read("reader.out"));
    std::string key, hex;
    // The values come in hex because a title may hold a line break, which would split a plain line
    // in two.
    while (lines >> key) {
      hex.clear();
      // An empty value leaves only "key " on its line. Taking the one blank and then the rest of
      // the line gives an empty hex; reading with >> would skip the line's end and take the next
      // key for the value.
      if (lines.peek() == ' ') lines.get();
      std::getline(lines, hex);
      values[key] = FromHex(hex);
    }
    return values;
  }

  // Holds the music files, and the programs' output in ffmpeg.out and reader.out, which are
  // written anew by each run.
  platform::testing::TempTree tree;
};

// The reader's track "7/12" and date "1987-05-03" are the number we give.
std::string LeadingNumber(const std::string& text) {
  // Counts only the digits at the start: "7/12" stops after one, and a text with none gives an
  // empty number.
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  const std::string number = text.substr(0, digits);
  // Going through a number drops leading zeros, so "07" gives "7". Zero gives an empty text, as
  // AudioTags has it for no track or year.
  return number.empty() || std::stoul(number) == 0 ? "" : std::to_string(std::stoul(number));
}

// Every field is checked even after one differs, so a failure shows all that is wrong. at() throws
// on a missing key, so the reference must hold the tags.
void ExpectTagsAsReference(const AudioTags& tags, const Values& reference,
                           const std::string& what) {
  EXPECT_EQ(tags.artist, reference.at("artist")) << what;
  EXPECT_EQ(tags.album, reference.at("album")) << what;
  EXPECT_EQ(tags.title, reference.at("title")) << what;
  EXPECT_EQ(tags.genre, reference.at("genre")) << what;
  EXPECT_EQ(tags.comment, reference.at("comment")) << what;
  EXPECT_EQ(tags.track, LeadingNumber(reference.at("track"))) << what;
  EXPECT_EQ(tags.year, LeadingNumber(reference.at("year"))) << what;
}

TEST_F(AudioTagReadersTest, EveryFormatAsTheReadersSeeIt) {
  struct Format {
    const char* name;
    const char* file;
    Strings codec;
    // Passed to the script as its mode: which program the expected tags come from. The audio
    // properties are ffprobe's in both modes.
    const char* tag_reader;
    // Chooses the strict check of the bitrate, against the audio stream's own; without it only
    // bounds are checked.
    bool constant_bitrate = false;
    bool no_length_header = false;  // ffprobe only estimates the length: count its frames
  };
  const Format formats[] = {
      {"MP3, constant bitrate", "cbr.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, "mutagen", true},
      {"MP3, variable bitrate, Xing header",
       "vbr.mp3",
       {"-c:a", "libmp3lame", "-q:a", "5"},
       "mutagen"},
      {"MP3, variable bitrate, no Xing header",
       "noxing.mp3",
       {"-c:a", "libmp3lame", "-q:a", "5", "-write_xing", "0"},
       "mutagen",
       false,
       true},
      {"FLAC", "a.flac", {"-c:a", "flac"}, "mutagen"},
      {"Ogg Vorbis", "a.ogg", {"-c:a", "libvorbis"}, "mutagen"},
      {"Opus", "a.opus", {"-c:a", "libopus"}, "mutagen"},
      {"M4A (AAC)", "a.m4a", {"-c:a", "aac"}, "mutagen"},
      {"WMA", "a.wma", {"-c:a", "wmav2", "-b:a", "128k"}, "mutagen", true},
      {"WAV", "a.wav", {"-c:a", "pcm_s16le"}, "ffprobe", true},
      {"AIFF", "a.aiff", {"-c:a", "pcm_s16be", "-write_id3v2", "1"}, "mutagen", true},
  };
  // The keys are ffmpeg's, so the year goes in as "date" and comes back from Reference as "year".
  // Quotes, a semicolon, markup and a line break must all come through unchanged.
  const Values tags = {{"artist", "Кино; \"Звезда\""},
                       {"album", "Группа <b>крови</b> & 1988"},
                       {"title", "Песня\nвторая строка"},
                       {"genre", "Рок"},
                       {"comment", "Комментарий"},
                       {"track", "7"},
                       {"date", "1987"}};
  for (const Format& format : formats) {
    Encode(format.file, format.codec, tags);
    const Values reference = Reference(format.file, format.tag_reader);
    // The artist is missing when mutagen finds no tags, and the duration when the script failed;
    // going on would make at() throw.
    ASSERT_TRUE(reference.count("artist") && reference.count("duration")) << format.name;
    // Compares the reader with what was encoded, so that two readings that lost the same tag
    // cannot pass by agreeing with each other.
    EXPECT_EQ(reference.at("artist"), tags.at("artist")) << format.name << ": the reader's own";
    const AudioTags read = ReadAudioTags(tree.Path(format.file), {});
    ExpectTagsAsReference(read, reference, format.name);

    ASSERT_TRUE(read.has_properties) << format.name;
    const int sample_rate = std::stoi(reference.at("sample_rate"));
    // An MPEG-1 Layer III frame holds 1152 samples for each channel, and ffprobe counts one packet
    // a frame: 127 packets at 44100 Hz are 127 * 1152 / 44100, about 3.32 s.
    const double seconds = format.no_length_header
                               ? std::stod(reference.at("packets")) * 1152 / sample_rate
                               : std::stod(reference.at("duration"));
    // One MP3 frame lasts about 26 ms at 44100 Hz, so the tolerance leaves room for the encoder's
    // padding but not for a length guessed from the first frame's bitrate.
    EXPECT_NEAR(read.length_ms / 1000.0, seconds, 0.1) << format.name;
    EXPECT_EQ(read.sample_rate, sample_rate) << format.name;
    EXPECT_EQ(read.channels, std::stoi(reference.at("channels"))) << format.name;
    if (format.constant_bitrate) {
      // ffprobe gives bits a second and we give whole kilobits, so 1 covers the rounding: 16-bit
      // stereo at 44100 Hz is 1411.2 against 1411.
      EXPECT_NEAR(read.bitrate_kbps, std::stod(reference.at("stream_bit_rate")) / 1000, 1)
          << format.name;
    } else {
      // Readers count a variable bitrate differently; none exceeds the file's.
      EXPECT_GT(read.bitrate_kbps, 0) << format.name;
      // The file's rate counts headers and tags as well as audio, which makes it an upper bound;
      // the tenth on top allows for the different ways of counting.
      EXPECT_LE(read.bitrate_kbps, std::stod(reference.at("format_bit_rate")) / 1000 * 1.1)
          << format.name;
    }
  }
}

// CP1251 bytes where the tags declare ISO-8859-1, put around the encoder's
// untagged MP3: mutagen reads them as ISO-8859-1, and decoded again they
// must be what the default reads.
TEST_F(AudioTagReadersTest, LegacyTagsAroundARealMp3) {
  using namespace platform::testing;
  // ID3v2 version 0 and no metadata keep ffmpeg from writing an ID3v2 tag, so the tags put around
  // the audio below are the ones read.
  Encode("bare.mp3", {"-c:a", "libmp3lame", "-b:a", "96k", "-id3v2_version", "0"}, {});
  const std::string audio = tree.Read("bare.mp3");
  // "Кино" and "Звезда" in CP1251, one byte a letter.
  const std::string kino = "\xCA\xE8\xED\xEE", zvezda = "\xC7\xE2\xE5\xE7\xE4\xE0";
  // The leading NUL of each frame declares ISO-8859-1. COMM then has its language and the NUL that
  // ends an empty description; the length 5 is given because a plain literal would end at its
  // first NUL.
  const std::string id3v2 =
      Id3v2Tag(3, Id3v23Frame("TPE1", '\0' + kino) + Id3v23Frame("TIT2", '\0' + zvezda) +
                      Id3v23Frame("COMM", std::string("\0rus\0", 5) + zvezda + " 1988"));
  const std::string id3v1 = Id3v1Tag(zvezda, kino, "\xC3\xF0\xF3\xEF\xEF\xE0", "1988", "", 4, 17);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // An ID3v2 tag stands before the audio and an ID3v1 tag is the file's last bytes, hence the two
  // orders.
  const Case cases[] = {{"ID3v2.3 frames in ISO-8859-1", id3v2 + audio},
                        {"ID3v1 alone", audio + id3v1}};
  for (const Case& c : cases) {
    tree.Write("legacy.mp3", c.bytes);
    // With the default "cp1251" the script turns mutagen's ISO-8859-1 text back into bytes and
    // decodes those, which gives the Cyrillic the file was meant to hold.
    const Values reference = Reference("legacy.mp3", "mutagen");
    ASSERT_TRUE(reference.count("artist")) << c.name;
    EXPECT_EQ(reference.at("artist"), "Кино") << c.name << ": the reader's own";
    // Empty options leave the legacy encoding at its default, which has to agree with the script's
    // cp1251 here.
    const AudioTags read = ReadAudioTags(tree.Path("legacy.mp3"), {});
    ExpectTagsAsReference(read, reference, c.name);
    // The tag's bytes must not be reckoned as audio, at either end of the file.
    EXPECT_NEAR(read.length_ms / 1000.0, std::stod(reference.at("duration")), 0.1) << c.name;
  }
}

}  // namespace
}  // namespace vellorin::platform
