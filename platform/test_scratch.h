// For the scratch-file tests of every platform: what a scratch file reads
// back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"

namespace vellorin::platform::testing {

// Rewinds the file and reads it to its end in small pieces; a failed step
// fails the test.
inline std::string ReadBack(ScratchFile& scratch) {
  std::string back, piece;
  EXPECT_FALSE(scratch.Rewind());
  do {
    EXPECT_FALSE(scratch.Read(&piece, 4096));
    back += piece;
  } while (!piece.empty());
  return back;
}

}  // namespace vellorin::platform::testing
