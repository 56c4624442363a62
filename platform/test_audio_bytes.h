// Music files made from bytes, for the tag tests and the fuzzer's seeds:
// silent MPEG audio frames, ID3v1 and ID3v2 tags with frames in any of
// their declared encodings.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vellorin::platform::testing {

// MPEG-1 Layer III frames, 128 kbit/s, 44.1 kHz, mono, silent: 417 bytes
// and 1152 samples each.
inline std::string MpegFrames(int count) {
  std::string frame(417, '\0');
  frame[0] = '\xFF', frame[1] = '\xFB', frame[2] = '\x90', frame[3] = '\xC0';
  std::string frames;
  for (int i = 0; i < count; ++i) frames += frame;
  return frames;
}

inline std::string BigEndian32(std::uint32_t n) {
  return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}

inline std::string SyncSafe32(std::uint32_t n) {
  return {char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F), char(n & 0x7F)};
}

// One ID3v2.3 frame: its id, then the body (a text frame's body starts with
// its encoding byte: 0 ISO-8859-1, 1 UTF-16 with a byte order mark).
inline std::string Id3v23Frame(const std::string& id, const std::string& body) {
  return id + BigEndian32(static_cast<std::uint32_t>(body.size())) + std::string(2, '\0') + body;
}

// An ID3v2.4 frame: sizes are sync-safe there; encoding 3 is UTF-8.
inline std::string Id3v24Frame(const std::string& id, const std::string& body) {
  return id + SyncSafe32(static_cast<std::uint32_t>(body.size())) + std::string(2, '\0') + body;
}

// The tag around frames; declared_size replaces the true size when given.
inline std::string Id3v2Tag(int version, const std::string& frames,
                            std::int64_t declared_size = -1) {
  const auto size = static_cast<std::uint32_t>(declared_size < 0 ? frames.size() : declared_size);
  return std::string("ID3") + char(version) + '\0' + '\0' + SyncSafe32(size) + frames;
}

// An ID3v1.1 tag: the texts cut or padded with NULs, a track number and a
// genre number (17 is "Rock").
inline std::string Id3v1Tag(const std::string& title, const std::string& artist,
                            const std::string& album, const std::string& year,
                            const std::string& comment, int track, int genre) {
  const auto field = [](std::string text, std::size_t size) {
    text.resize(size, '\0');
    return text;
  };
  return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
         field(comment, 28) + '\0' + char(track) + char(genre);
}

inline std::string LittleEndian32(std::uint32_t n) {
  return {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
}

// A WAV file: a second of silence (8 kHz, 16-bit mono) and a RIFF INFO list
// of (chunk id, bytes) fields, NUL-terminated as writers leave them.
inline std::string WavWithInfo(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string info = "INFO";
  for (const auto& [id, bytes] : fields) {
    std::string text = bytes + '\0';
    if (text.size() % 2) text += '\0';
    info += id + LittleEndian32(static_cast<std::uint32_t>(bytes.size() + 1)) + text;
  }
  const std::string format("\1\0\1\0\x40\x1F\0\0\x80\x3E\0\0\2\0\x10\0", 16);
  const std::string body = "WAVEfmt " + LittleEndian32(16) + format + "LIST" +
                           LittleEndian32(static_cast<std::uint32_t>(info.size())) + info + "data" +
                           LittleEndian32(16000) + std::string(16000, '\0');
  return "RIFF" + LittleEndian32(static_cast<std::uint32_t>(body.size())) + body;
}

// A UTF-16 text with its byte order mark (little-endian), from UTF-16 units.
inline std::string Utf16Text(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) bytes += {char(unit & 0xFF), char(unit >> 8)};
  return bytes;
}

}  // namespace vellorin::platform::testing
