// The portable scratch file: a hidden file with a random name, opened through
// the standard C library, removed when destroyed. Platforms that can do better
// (a file with no name at all) override FileSystem::OpenScratch. Also the
// scratch file in memory, and the choice of where a scratch file is made.
#include "platform/scratch_file.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <random>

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

class StdioScratchFile : public ScratchFile {
 public:
  StdioScratchFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  ~StdioScratchFile() override {
    std::fclose(file_);
    std::remove(path_.c_str());
  }

  Error Write(std::string_view bytes) override {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return Failure();
    return {};
  }

  Error Rewind() override {
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) return Failure();
    return {};
  }

  Error Read(std::string* out, std::size_t max) override {
    out->resize(max);
    const std::size_t got = std::fread(out->data(), 1, max, file_);
    out->resize(got);
    if (got == 0 && std::ferror(file_)) return Failure();
    return {};
  }

 private:
  static Error Failure() { return ErrorFromCode(errno != 0 ? errno : EIO); }

  std::FILE* file_;
  std::string path_;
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

std::unique_ptr<ScratchFile> FileSystem::OpenScratch(const std::string& folder, Error* error) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string path = folder + ".vlr";
    for (int i = 0; i < 6; ++i) path += kChars[random() % (sizeof kChars - 1)];
    errno = 0;
    // "x": fails when the name exists, so no other file is ever taken over.
    if (std::FILE* file = std::fopen(path.c_str(), "w+bx")) {
      return std::make_unique<StdioScratchFile>(file, std::move(path));
    }
    if (errno != EEXIST) break;
  }
  *error = ErrorFromCode(errno != 0 ? errno : EIO);
  return nullptr;
}

}  // namespace vellorin::platform
