#include "platform/scratch_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/fake_file_system.h"

namespace vellorin::platform {
namespace {

// Everything a scratch file gives back from the start.
std::string ReadAll(ScratchFile& file) {
  std::string all, piece;
  EXPECT_FALSE(file.Rewind());
  while (!file.Read(&piece, 2) && !piece.empty()) all += piece;
  return all;
}

// A scratch file on a disk that fills up after `room` bytes, written in
// three pieces, goes on in memory and gives back every byte, whichever
// write the disk fails and however much of it the disk took.
TEST(SpillingToMemoryTest, GoesOnInMemoryFromTheWriteTheDiskFails) {
  for (const std::size_t room : {0u, 2u, 3u, 5u, 8u, 9u, 100u}) {
    SCOPED_TRACE(room);
    FakeFileSystem fs;
    fs.AddFolder("/tmp");
    fs.FailScratchWriteAfter(room, ErrorFromCode(ENOSPC), "/tmp");
    Error error;
    std::unique_ptr<ScratchFile> file = SpillingToMemory(fs.OpenScratch("/tmp/", &error), 100);
    for (const char* piece : {"abc", "def", "ghi"}) EXPECT_FALSE(file->Write(piece));
    EXPECT_EQ(ReadAll(*file), "abcdefghi");
  }
}

// Memory has its limit too: a write past it fails with the disk's error,
// the first cause. A memory scratch file alone says memory ran out.
TEST(SpillingToMemoryTest, AWritePastTheMemoryLimitFails) {
  FakeFileSystem fs;
  fs.AddFolder("/tmp");
  fs.FailScratchWriteAfter(3, ErrorFromCode(ENOSPC), "/tmp");
  Error error;
  std::unique_ptr<ScratchFile> file = SpillingToMemory(fs.OpenScratch("/tmp/", &error), 5);
  EXPECT_FALSE(file->Write("abc"));
  EXPECT_EQ(file->Write("def").number, ENOSPC);

  std::unique_ptr<ScratchFile> memory = MemoryScratch(5);
  EXPECT_FALSE(memory->Write("abcde"));
  EXPECT_EQ(memory->Write("f").number, kErrorOutOfMemory);
  EXPECT_EQ(ReadAll(*memory), "abcde");
}

}  // namespace
}  // namespace vellorin::platform
