// The order of a rewrite in place: copy aside, reserve, write, cut to length,
// flush; and the way back from each step.
#include "platform/in_place_rewrite.h"

#include <algorithm>

#include "platform/scratch_file.h"

namespace vellorin::platform {

namespace {

// Copies and writes go in pieces of this size, so that memory stays flat
// whatever the file's length.
constexpr std::size_t kPiece = 1 << 20;

std::size_t PieceAt(std::int64_t at, std::int64_t end) {
  return static_cast<std::size_t>(std::min<std::int64_t>(std::int64_t{kPiece}, end - at));
}

// Copies the file's first length bytes into *earlier: into aside, else into
// memory. Returns 0 or the code of the failure.
int CopyEarlier(RewrittenFile& file, std::int64_t length, std::unique_ptr<ScratchFile> aside,
                std::unique_ptr<ScratchFile>* earlier) {
  std::string piece;
  for (const bool in_memory : {false, true}) {
    *earlier = in_memory ? MemoryScratch() : std::move(aside);
    if (!*earlier) continue;
    bool copied = true;
    for (std::int64_t at = 0; copied && at < length; at += std::int64_t(piece.size())) {
      piece.resize(PieceAt(at, length));
      if (const int code = file.ReadAt(at, &piece)) return code;
      copied = !(*earlier)->Write(piece);
    }
    if (copied) return 0;
  }
  return kErrorOutOfMemory;
}

// Writes content from the start. *changed: the end of what of the earlier
// content may have been overwritten, when it fails.
int WriteContent(RewrittenFile& file, std::string_view content, std::int64_t earlier_length,
                 std::int64_t* changed) {
  const std::int64_t end = std::int64_t(content.size());
  for (std::int64_t at = 0; at < end;) {
    const std::size_t size = PieceAt(at, end);
    *changed = std::min(at + std::int64_t(size), earlier_length);
    if (const int code = file.WriteAt(at, content.substr(std::size_t(at), size))) return code;
    at += std::int64_t(size);
  }
  return 0;
}

// Writes the first `changed` bytes of the earlier content back and gives the
// file its earlier length again, as far as the disk lets it.
void PutBack(RewrittenFile& file, ScratchFile& earlier, std::int64_t changed, std::int64_t length) {
  std::string piece;
  bool ok = !earlier.Rewind();
  for (std::int64_t at = 0; ok && at < changed; at += std::int64_t(piece.size())) {
    ok = !earlier.Read(&piece, PieceAt(at, changed)) && !piece.empty() && !file.WriteAt(at, piece);
  }
  if (file.SetLength(length) == 0) file.Flush();
}

}  // namespace

int RewriteInPlace(RewrittenFile& file, std::string_view content,
                   std::unique_ptr<ScratchFile> aside) {
  std::int64_t earlier_length = 0;
  if (const int code = file.GetLength(&earlier_length)) return code;
  std::unique_ptr<ScratchFile> earlier;
  if (const int code = CopyEarlier(file, earlier_length, std::move(aside), &earlier)) return code;
  std::int64_t changed = 0;
  int code = file.Reserve(std::int64_t(content.size()));
  if (code == 0) code = WriteContent(file, content, earlier_length, &changed);
  if (code == 0) {
    // Once the file is cut shorter, all of the earlier content may be gone.
    changed = earlier_length;
    code = file.SetLength(std::int64_t(content.size()));
  }
  if (code == 0) code = file.Flush();
  if (code != 0) PutBack(file, *earlier, changed, earlier_length);
  return code;
}

}  // namespace vellorin::platform
