// Feeds arbitrary files to the music tag reader. The first byte chooses the
// name's extension, which tells TagLib the format to try first; the rest is
// the file. Whatever it holds, the reading ends, and every text it gives is
// well-formed UTF-8.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/audio_tags.h"
#include "platform/utf8.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

constexpr const char* kExtensions[] = {"mp3", "flac", "ogg", "opus", "m4a", "wma", "wav", "aiff",
                                       "ape", "wv",   "mpc", "tta",  "spx", "oga", "bin"};
constexpr std::size_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];

// One file for each extension, in a folder of this process's under TMPDIR,
// rewritten for each input and removed at the exit.
std::string folder;

void RemoveFolder() {
  for (const char* extension : kExtensions) unlink((folder + "/input." + extension).c_str());
  rmdir(folder.c_str());
}

const std::string& Folder() {
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vellorin-tags-fuzz.XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr);
    folder = pattern;
    std::atexit(RemoveFolder);
  }
  return folder;
}

std::string WriteInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "/input." + kExtensions[data[0] % kExtensionCount];
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Check(fd >= 0);
  for (std::size_t done = 1; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    Check(n > 0);
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellorin::platform;
  if (size == 0) return 0;
  const std::string path = WriteInput(data, size);
  AudioTagOptions options;
  options.legacy_encoding =
      &LegacyEncodings()[data[0] / kExtensionCount % LegacyEncodings().size()];
  const AudioTags tags = ReadAudioTags(path, options);
  for (const std::string* text : {&tags.artist, &tags.album, &tags.title, &tags.genre,
                                  &tags.comment, &tags.track, &tags.year})
    Check(IsWellFormedUtf8(*text));
  Check(tags.length_ms >= 0 && tags.bitrate_kbps >= 0 && tags.sample_rate >= 0 &&
        tags.channels >= 0);
  Check(tags.has_properties || (tags.length_ms == 0 && tags.sample_rate == 0));
  return 0;
}
