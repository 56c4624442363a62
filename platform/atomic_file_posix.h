// Replacing a file so that readers, and a crash, see the old or the new
// content, never a part of it.
#pragma once

#include <string>

namespace vellorin::platform {

// Writes text to a hidden temporary file beside path (".vellorin.tmp-XXXXXX",
// so that folder watchers skip it, and of that length whatever the name of
// path, up to the 255 bytes a name may have), flushes it to disk with the given mode,
// and renames it over path. Creates the missing folders. false on any
// failure, with the temporary file removed and path untouched.
bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned mode);

// The whole content of a regular file; false when it is missing, unreadable
// or not a regular file (a FIFO there is never waited on), and *text is left
// as it was.
bool ReadWholeFile(const std::string& path, std::string* text);

}  // namespace vellorin::platform
