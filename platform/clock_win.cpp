/*
 * Asks Windows for the current local time directly, while a given Unix time goes through FILETIME
 * and UTC calendar fields before the time zone is applied.
 */
#include <windows.h>

#include "platform/clock.h"

namespace vellorin::platform {

namespace {

class WindowsClock : public Clock {
 public:
  LocalTime Now() override {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  }
};

}  // namespace

LocalTime Clock::LocalTimeOf(std::int64_t unix_seconds) {
  // FILETIME counts 100 ns steps from 1601-01-01.
  constexpr std::int64_t kEpochOffset = 11644473600;
  // The offset is in seconds, so it is added before scaling: Unix second 0 becomes
  // 116444736000000000 steps.
  const auto ticks = static_cast<std::uint64_t>(unix_seconds + kEpochOffset) * 10000000u;
  const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal{}, t{};
  FileTimeToSystemTime(&utc, &universal);
  // A null zone means the system's current one.
  SystemTimeToTzSpecificLocalTime(nullptr, &universal, &t);
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

Clock& SystemClock() {
  static WindowsClock clock;
  return clock;
}

}  // namespace vellorin::platform
