// Rewriting an existing file in place, for a folder that takes no new file:
// whatever fails on the way, the file ends as its earlier content, byte for
// byte, or as the complete new one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vellorin::platform {

// The operations on the file being rewritten, each of which returns 0 or the
// platform's code of its failure.
class RewrittenFile {
 public:
  virtual ~RewrittenFile() = default;
  virtual int GetLength(std::int64_t* length) = 0;
  // Fills *piece wholly with the bytes from offset at; a file that ends
  // first is a failure.
  virtual int ReadAt(std::int64_t at, std::string* piece) = 0;
  virtual int WriteAt(std::int64_t at, std::string_view bytes) = 0;
  // Reserves room for the first length bytes, so that a full disk is found
  // before anything is overwritten; it may lengthen the file. Where the file
  // system reserves nothing, it does nothing and returns 0.
  virtual int Reserve(std::int64_t length) = 0;
  virtual int SetLength(std::int64_t length) = 0;
  // Makes everything written durable.
  virtual int Flush() = 0;
};

// Makes file hold content and nothing else, durably. The earlier content is
// copied into aside first (a scratch file in the temporary folder; null when
// there is none), or into memory when that fails; whatever fails after the
// copy, the bytes that may have changed are put back from it and the file
// gets its earlier length again, as far as the disk lets it. Returns 0 or the
// code of the first failure (kErrorOutOfMemory when no copy could be kept).
int RewriteInPlace(RewrittenFile& file, std::string_view content,
                   std::unique_ptr<ScratchFile> aside);

}  // namespace vellorin::platform
