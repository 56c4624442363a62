/*
 * Reads the local time with GetLocalTime, whose fields already count as LocalTime does, through
 * one shared clock object.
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

Clock& SystemClock() {
  static WindowsClock clock;
  return clock;
}

}  // namespace vellorin::platform
