// A build without TagLib: no file has tags or audio properties.
#include "platform/audio_tags.h"
#include "platform/random_access_file.h"

namespace vellorin::platform {

AudioTags ReadAudioTags(RandomAccessFile, std::string_view, const AudioTagOptions&) { return {}; }

AudioTags ReadAudioTags(std::string_view, const AudioTagOptions&) { return {}; }

}  // namespace vellorin::platform
