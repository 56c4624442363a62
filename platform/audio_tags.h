// The tags and audio properties of a music file, read with TagLib: MP3
// (ID3v1, ID3v2, APE), FLAC, Ogg Vorbis and Opus, M4A, WMA, WAV, AIFF, APE,
// WavPack and the other formats it knows.
//
// Any file may be given: one that is no audio, damaged, hostile, unreadable,
// or changes while it is read gives empty values. Only a regular file is
// opened (never a FIFO or a device), and what is read of one file is
// bounded, so that a tag whose sizes lie, a huge frame or a cover picture
// costs neither unbounded memory nor time. Safe to call on any number of
// threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/legacy_encoding.h"

namespace vellorin::platform {

class RandomAccessFile;

struct AudioTags {
  // UTF-8; empty when the file has no such tag.
  std::string artist, album, title, genre, comment;
  std::string track, year;  // decimal numbers ("7", "1987"), empty for none

  // The audio properties, when asked for and the file had them (it is audio
  // that the reader understood); otherwise false and zeros.
  bool has_properties = false;
  std::int64_t length_ms = 0;
  int bitrate_kbps = 0;
  int sample_rate = 0;  // Hz
  int channels = 0;
};

struct AudioTagOptions {
  // Read for ID3v1 tags and for ID3v2 frames that declare ISO-8859-1; frames
  // in UTF-8 or UTF-16, and the other formats' tags, are read as they declare.
  const LegacyEncoding* legacy_encoding = &DefaultLegacyEncoding();
  // The properties cost extra reads (the audio's first frames); skip them
  // when only the tags are shown.
  bool read_properties = true;
};

// Reads the file at path (native bytes, links followed).
AudioTags ReadAudioTags(std::string_view path, const AudioTagOptions& options);

// The same for a file opened already; path gives only its name's extension,
// which tells the format first (the content is looked at when it does not).
AudioTags ReadAudioTags(RandomAccessFile file, std::string_view path,
                        const AudioTagOptions& options);

// The most one file's reading takes from it, and the largest single piece
// (a tag, a picture) it reads: a larger one is taken as damaged, and the tag
// holding it is skipped.
inline constexpr std::int64_t kMaxAudioTagReadPerFile = std::int64_t(64) << 20;
inline constexpr std::int64_t kMaxAudioTagBlock = std::int64_t(16) << 20;

}  // namespace vellorin::platform
