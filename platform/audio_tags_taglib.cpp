// TagLib reads every format; this file gives it the file through a stream
// that bounds what is read, and decodes the legacy eight-bit tags.
#include <taglib/asffile.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>
#include <taglib/mpegproperties.h>
#include <taglib/tag.h>
#include <taglib/tiostream.h>
#include <taglib/wavfile.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

#include "platform/audio_tags.h"
#include "platform/large_allocations.h"
#include "platform/random_access_file.h"
#include "platform/utf8.h"

namespace vellorin::platform {

namespace {

// A file whose reading goes past this much (a cover picture, however its
// format stores it: one piece, or an Ogg packet over many pages) goes on
// only while fewer than kLargeReaders others do, so that readers on many
// threads do not each hold a picture nobody will print. A file waits once,
// holding nothing, and then never again, so no two files wait on each other.
constexpr std::int64_t kLargeRead = std::int64_t(1) << 20;
constexpr int kLargeReaders = 2;

class LargeReaderSlots {
 public:
  void Take() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return taken_ < kLargeReaders; });
    ++taken_;
  }

  void Give() {
    {
      const std::lock_guard lock(mutex_);
      --taken_;
    }
    freed_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  int taken_ = 0;
};

LargeReaderSlots& LargeReaders() {
  static LargeReaderSlots slots;
  return slots;
}

// A read-only stream over the file that refuses pieces past the limits: to
// TagLib a refused piece reads as the end of the file.
class BoundedStream final : public TagLib::IOStream {
 public:
  BoundedStream(const RandomAccessFile& file, std::string name)
      : file_(file), name_(std::move(name)), size_(std::min<std::int64_t>(file.size(), LONG_MAX)) {}
  ~BoundedStream() override {
    if (large_) LargeReaders().Give();
  }

  TagLib::FileName name() const override { return name_.c_str(); }

  TagLib::ByteVector readBlock(unsigned long length) override {
    // The length is unsigned: a parser's underflowed subtraction asks for
    // nearly all of its range, which must clamp to the rest of the file, not
    // wrap to a negative size.
    const std::int64_t left = std::max<std::int64_t>(0, size_ - position_);
    const std::int64_t want =
        length > static_cast<std::uint64_t>(left) ? left : static_cast<std::int64_t>(length);
    if (want == 0 || want > kMaxAudioTagBlock || taken_ + want > kMaxAudioTagReadPerFile) return {};
    if (!large_ && taken_ + want > kLargeRead) {
      LargeReaders().Take();
      large_ = true;
    }
    TagLib::ByteVector data(static_cast<unsigned int>(want), '\0');
    std::int64_t got = 0;
    while (got < want) {
      const std::int64_t n = file_.ReadAt(position_ + got, data.data() + got, want - got);
      if (n <= 0) break;
      got += n;
    }
    data.resize(static_cast<unsigned int>(got));
    position_ += got;
    taken_ += want;
    return data;
  }

  void seek(long offset, Position from) override {
    const std::int64_t base = from == Beginning ? 0 : from == Current ? position_ : size_;
    position_ = std::clamp<std::int64_t>(base + offset, 0, size_);
  }
  long tell() const override { return static_cast<long>(position_); }
  long length() override { return static_cast<long>(size_); }

  // Never written: the file was opened for reading.
  bool readOnly() const override { return true; }
  bool isOpen() const override { return true; }
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  void truncate(long) override {}

 private:
  const RandomAccessFile& file_;
  const std::string name_;
  const std::int64_t size_;
  std::int64_t position_ = 0;
  std::int64_t taken_ = 0;  // bytes read so far, refused pieces not counted
  bool large_ = false;      // holds a large reader's slot, until the stream goes
};

// TagLib's string handlers are set for the whole process; the encoding of
// the call running on each thread is kept beside them.
thread_local const LegacyEncoding* thread_legacy_encoding = nullptr;

TagLib::String FromLegacy(const TagLib::ByteVector& data) {
  std::string_view bytes(data.data(), data.size());
  bytes = bytes.substr(0, bytes.find('\0'));  // fields are padded with NULs
  const LegacyEncoding& encoding =
      thread_legacy_encoding ? *thread_legacy_encoding : DefaultLegacyEncoding();
  return TagLib::String(LegacyToUtf8(bytes, encoding), TagLib::String::UTF8);
}

class Id3v1Strings final : public TagLib::ID3v1::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    return FromLegacy(data).stripWhiteSpace();  // fields are padded with blanks too
  }
};

class Id3v2Latin1Strings final : public TagLib::ID3v2::Latin1StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override { return FromLegacy(data); }
};

// RIFF INFO fields declare no encoding: UTF-8 where they are well-formed
// UTF-8 (as current writers make them), the legacy encoding otherwise.
class RiffInfoStrings final : public TagLib::RIFF::Info::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    std::string_view bytes(data.data(), data.size());
    bytes = bytes.substr(0, bytes.find('\0'));
    if (IsWellFormedUtf8(bytes)) return TagLib::String(std::string(bytes), TagLib::String::UTF8);
    return FromLegacy(data);
  }
};

// Once for the process: the string handlers, and large blocks given back to
// the system when freed (else the few pictures held at once would still
// leave one in each reading thread's memory pool).
void SetUpOnce() {
  static const bool installed = [] {
    ReturnLargeBlocksToTheSystem();
    static const Id3v1Strings id3v1;
    static const Id3v2Latin1Strings id3v2;
    static const RiffInfoStrings riff_info;
    TagLib::ID3v1::Tag::setStringHandler(&id3v1);
    TagLib::ID3v2::Tag::setLatin1StringHandler(&id3v2);
    TagLib::RIFF::Info::Tag::setStringHandler(&riff_info);
    return true;
  }();
  (void)installed;
}

std::string Number(unsigned value) { return value == 0 ? std::string() : std::to_string(value); }

// Fields that tags already holds are kept: the first tag to have one wins.
void CopyTag(const TagLib::Tag& tag, AudioTags* tags) {
  const auto text = [](std::string* field, const TagLib::String& value) {
    if (field->empty()) *field = value.to8Bit(true);
  };
  text(&tags->artist, tag.artist());
  text(&tags->album, tag.album());
  text(&tags->title, tag.title());
  text(&tags->genre, tag.genre());
  text(&tags->comment, tag.comment());
  if (tags->track.empty()) tags->track = Number(tag.track());
  if (tags->year.empty()) tags->year = Number(tag.year());
}

// The tags a format's file holds beside the one TagLib shows for it: a WAV
// file's generic tag is its ID3v2 chunk alone, most carry RIFF INFO instead.
const TagLib::Tag* SecondTag(TagLib::File* file) {
  if (const auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) return wav->InfoTag();
  return nullptr;
}

// ASF files may keep texts as attributes beside the content description
// that TagLib's generic tag shows: the encoder's comment, say.
void CopyAsfAttributes(const TagLib::ASF::Tag& tag, AudioTags* tags) {
  const TagLib::ASF::AttributeListMap& attributes = tag.attributeListMap();
  const auto found = attributes.find("Description");
  if (tags->comment.empty() && found != attributes.end() && !found->second.isEmpty())
    tags->comment = found->second.front().toString().to8Bit(true);
}

// The first frame's bitrate and those of frames a quarter, half and three
// quarters in: all alike in a file of constant bitrate.
bool MpegBitrateVaries(TagLib::MPEG::File& file, long first) {
  const int bitrate = TagLib::MPEG::Header(&file, first, false).bitrate();
  const long length = file.length();
  for (long quarter = 1; quarter <= 3; ++quarter) {
    const long at = file.nextFrameOffset(first + (length - first) / 4 * quarter);
    if (at >= 0 && TagLib::MPEG::Header(&file, at, false).bitrate() != bitrate) return true;
  }
  return false;
}

// TagLib takes an MP3 without a Xing or VBRI header for one of constant
// bitrate and reckons its length from the first frame's; for a variable one
// that is far off (a fifth of the length, seen), so its frames are counted.
void CountMpegFrames(TagLib::MPEG::File& file, AudioTags* tags) {
  const auto* properties = file.audioProperties();
  const long first = file.firstFrameOffset();
  if (!properties || properties->xingHeader() || first < 0 || !MpegBitrateVaries(file, first))
    return;
  const long last = file.lastFrameOffset();
  std::int64_t samples = 0, bytes = 0;
  int sample_rate = 0;
  for (long at = first; at >= 0 && at <= last;) {
    const TagLib::MPEG::Header header(&file, at, false);
    if (!header.isValid() || header.frameLength() <= 0) {
      at = file.nextFrameOffset(at + 1);  // junk between frames
      continue;
    }
    samples += header.samplesPerFrame();
    bytes += header.frameLength();
    sample_rate = header.sampleRate();
    at += header.frameLength();
  }
  if (samples == 0 || sample_rate == 0) return;
  tags->length_ms = samples * 1000 / sample_rate;
  if (tags->length_ms > 0) tags->bitrate_kbps = static_cast<int>(bytes * 8 / tags->length_ms);
}

void CopyProperties(const TagLib::AudioProperties& properties, AudioTags* tags) {
  tags->has_properties = true;
  tags->length_ms = std::max(0, properties.lengthInMilliseconds());
  tags->bitrate_kbps = std::max(0, properties.bitrate());
  tags->sample_rate = std::max(0, properties.sampleRate());
  tags->channels = std::max(0, properties.channels());
}

AudioTags ReadWithTagLib(const RandomAccessFile& file, std::string_view path,
                         const AudioTagOptions& options) {
  BoundedStream stream(file, std::string(path));
  const TagLib::FileRef ref(&stream, options.read_properties, TagLib::AudioProperties::Average);
  AudioTags tags;
  if (ref.isNull()) return tags;
  if (const TagLib::Tag* tag = ref.tag()) CopyTag(*tag, &tags);
  if (const TagLib::Tag* tag = SecondTag(ref.file())) CopyTag(*tag, &tags);
  if (const auto* asf = dynamic_cast<TagLib::ASF::File*>(ref.file()))
    CopyAsfAttributes(*asf->tag(), &tags);
  const TagLib::AudioProperties* properties = ref.audioProperties();
  if (!options.read_properties || !properties) return tags;
  CopyProperties(*properties, &tags);
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file())) CountMpegFrames(*mpeg, &tags);
  return tags;
}

}  // namespace

AudioTags ReadAudioTags(RandomAccessFile file, std::string_view path,
                        const AudioTagOptions& options) {
  SetUpOnce();
  thread_legacy_encoding = options.legacy_encoding;
  AudioTags tags;
  try {
    tags = ReadWithTagLib(file, path, options);
  } catch (const std::exception&) {
    // An allocation a damaged file asked for, say: the file has no tags then.
    tags = AudioTags();
  }
  thread_legacy_encoding = nullptr;
  return tags;
}

AudioTags ReadAudioTags(std::string_view path, const AudioTagOptions& options) {
  std::optional<RandomAccessFile> file = RandomAccessFile::Open(path);
  if (!file) return AudioTags();
  return ReadAudioTags(std::move(*file), path, options);
}

}  // namespace vellorin::platform
