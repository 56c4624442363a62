#include <windows.h>

#include "platform/random_access_file.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {

namespace {

const HANDLE kNoHandle = INVALID_HANDLE_VALUE;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

std::optional<RandomAccessFile> RandomAccessFile::Open(std::string_view path) {
  // Others may write, rename or delete the file while it is read. A folder
  // does not open without backup semantics; the type check refuses the rest
  // (a "\\?\" path names no device by a reserved name such as CON).
  const HANDLE handle = CreateFileW(ToWinPath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == kNoHandle) return std::nullopt;
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    return std::nullopt;
  }
  return RandomAccessFile(reinterpret_cast<std::intptr_t>(handle), size.QuadPart);
}

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : handle_(other.handle_), size_(other.size_) {
  other.handle_ = reinterpret_cast<std::intptr_t>(kNoHandle);
}

RandomAccessFile::~RandomAccessFile() {
  if (AsHandle(handle_) != kNoHandle) CloseHandle(AsHandle(handle_));
}

std::int64_t RandomAccessFile::ReadAt(std::int64_t offset, void* out, std::size_t n) const {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  DWORD got = 0;
  if (ReadFile(AsHandle(handle_), out, want, &got, &at)) return got;
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

}  // namespace vellorin::platform
