// The scratch file in memory, the move to it from a disk that fails, and the
// choice of where a scratch file is made.
#include "platform/scratch_file.h"

#include <algorithm>
#include <new>

#include "platform/memory_size.h"

namespace vellorin::platform {

namespace {

class MemoryScratchFile : public ScratchFile {
 public:
  explicit MemoryScratchFile(std::size_t limit) : limit_(limit) {}

  Error Write(std::string_view bytes) override {
    if (bytes.size() > limit_ - data_.size()) return ErrorFromCode(kErrorOutOfMemory);
    try {
      data_.append(bytes);
    } catch (const std::bad_alloc&) {
      return ErrorFromCode(kErrorOutOfMemory);
    }
    return {};
  }

  Error Rewind() override {
    read_at_ = 0;
    return {};
  }

  Error Read(std::string* out, std::size_t max) override {
    try {
      out->assign(data_, read_at_, max);
    } catch (const std::bad_alloc&) {
      out->clear();
      return ErrorFromCode(kErrorOutOfMemory);
    }
    read_at_ += out->size();
    return {};
  }

 private:
  const std::size_t limit_;
  std::string data_;
  std::size_t read_at_ = 0;
};

class SpillingScratchFile : public ScratchFile {
 public:
  SpillingScratchFile(std::unique_ptr<ScratchFile> disk, std::size_t limit)
      : disk_(std::move(disk)), limit_(limit) {}

  Error Write(std::string_view bytes) override {
    if (!disk_) return memory_->Write(bytes);
    Error error = disk_->Write(bytes);
    if (!error) {
      written_ += bytes.size();
      return {};
    }
    // The failed write may have left part of bytes on the disk: only what
    // came before it is moved.
    if (!Spill() || memory_->Write(bytes)) return error;
    return {};
  }

  Error Rewind() override { return disk_ ? disk_->Rewind() : memory_->Rewind(); }

  Error Read(std::string* out, std::size_t max) override {
    return disk_ ? disk_->Read(out, max) : memory_->Read(out, max);
  }

 private:
  // Moves the first written_ bytes into memory and leaves the disk; false,
  // and nothing changed, when that fails.
  bool Spill() {
    constexpr std::uint64_t kPiece = 1 << 20;
    std::unique_ptr<ScratchFile> memory = MemoryScratch(limit_);
    if (disk_->Rewind()) return false;
    std::string piece;
    for (std::uint64_t left = written_; left > 0; left -= piece.size()) {
      if (disk_->Read(&piece, std::size_t(std::min(left, kPiece))) || piece.empty() ||
          memory->Write(piece))
        return false;
    }
    memory_ = std::move(memory);
    disk_.reset();
    return true;
  }

  std::unique_ptr<ScratchFile> disk_;
  std::unique_ptr<ScratchFile> memory_;
  const std::size_t limit_;
  std::uint64_t written_ = 0;
};

}  // namespace

std::unique_ptr<ScratchFile> MemoryScratch(std::size_t limit) {
  return std::make_unique<MemoryScratchFile>(limit);
}

std::unique_ptr<ScratchFile> SpillingToMemory(std::unique_ptr<ScratchFile> disk,
                                              std::size_t limit) {
  return std::make_unique<SpillingScratchFile>(std::move(disk), limit);
}

std::size_t MemoryScratchLimit() {
  const std::uint64_t quarter = PhysicalMemoryBytes() / 4;
  if (quarter == 0 || quarter > SIZE_MAX) return SIZE_MAX;
  return std::size_t(quarter);
}

std::unique_ptr<ScratchFile> OpenScratchWherever(FileSystem& fs, const std::string& folder) {
  // The folder's refusal is no failure of the run: the scratch file is the
  // program's own business.
  Error ignored;
  const std::size_t limit = MemoryScratchLimit();
  if (!folder.empty()) {
    if (std::unique_ptr<ScratchFile> file = fs.OpenScratch(folder, &ignored))
      return SpillingToMemory(std::move(file), limit);
  }
  if (const std::string temporary = TemporaryFolder(); !temporary.empty()) {
    if (std::unique_ptr<ScratchFile> file = fs.OpenScratch(temporary, &ignored))
      return SpillingToMemory(std::move(file), limit);
  }
  return MemoryScratch(limit);
}

}  // namespace vellorin::platform
