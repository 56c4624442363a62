// The scratch file in memory, and the choice of where a scratch file is made.
#include "platform/scratch_file.h"

#include <new>

namespace vellorin::platform {

namespace {

class MemoryScratchFile : public ScratchFile {
 public:
  Error Write(std::string_view bytes) override {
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
  std::string data_;
  std::size_t read_at_ = 0;
};

}  // namespace

std::unique_ptr<ScratchFile> MemoryScratch() { return std::make_unique<MemoryScratchFile>(); }

std::unique_ptr<ScratchFile> OpenScratchWherever(FileSystem& fs, const std::string& folder) {
  // The folder's refusal is no failure of the run: the scratch file is the
  // program's own business.
  Error ignored;
  if (!folder.empty()) {
    if (std::unique_ptr<ScratchFile> file = fs.OpenScratch(folder, &ignored)) return file;
  }
  if (const std::string temporary = TemporaryFolder(); !temporary.empty()) {
    if (std::unique_ptr<ScratchFile> file = fs.OpenScratch(temporary, &ignored)) return file;
  }
  return MemoryScratch();
}

}  // namespace vellorin::platform
