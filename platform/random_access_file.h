// A regular file read at any offset, for readers of file formats that seek
// about (the music tags). Whatever else stands at the name, a folder, FIFO,
// device or socket, is refused before it could be opened for reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vellorin::platform {

class RandomAccessFile {
 public:
  // The regular file at path (native, links followed), or nothing when there
  // is none or it cannot be opened. Never blocks.
  static std::optional<RandomAccessFile> Open(std::string_view path);

  RandomAccessFile(RandomAccessFile&& other) noexcept;
  RandomAccessFile& operator=(RandomAccessFile&&) = delete;
  RandomAccessFile(const RandomAccessFile&) = delete;
  ~RandomAccessFile();

  // The size when it was opened: a file that changes meanwhile reads short.
  std::int64_t size() const { return size_; }

  // Up to n bytes from offset into out: the count read, 0 past the end, -1 on
  // an error.
  std::int64_t ReadAt(std::int64_t offset, void* out, std::size_t n) const;

 private:
  RandomAccessFile(std::intptr_t handle, std::int64_t size) : handle_(handle), size_(size) {}

  std::intptr_t handle_;  // a descriptor on POSIX, a HANDLE on Windows; -1 when moved from
  std::int64_t size_;
};

}  // namespace vellorin::platform
