/*
 * Writes dates and times as zero-padded numbers in a fixed order, so 7 March 2024 is "03-07-2024"
 * in every locale.
 */
#include "platform/clock.h"

#include <cstdio>

namespace vellorin::platform {

std::string DateText(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month, t.day, t.year);
  return text;
}

std::string TimeText(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

}  // namespace vellorin::platform
