#include "platform/in_place_rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/scratch_file.h"

namespace vellorin::platform {
namespace {

constexpr int kCode = 5;  // the injected failure's code

enum class Step { kNone, kLength, kRead, kReserve, kWrite, kSetLength, kFlush };

// A file in memory whose chosen step fails once, as a failing disk would;
// a write fails after `write_budget` more bytes have reached the file.
class FakeFile : public RewrittenFile {
 public:
  FakeFile(std::string bytes, Step failing, std::size_t write_budget = 0)
      : bytes(std::move(bytes)), failing_(failing), write_budget_(write_budget) {}

  int GetLength(std::int64_t* length) override {
    *length = std::int64_t(bytes.size());
    return Fails(Step::kLength);
  }
  int ReadAt(std::int64_t at, std::string* piece) override {
    if (Fails(Step::kRead) || std::size_t(at) + piece->size() > bytes.size()) return kCode;
    piece->assign(bytes, std::size_t(at), piece->size());
    return 0;
  }
  int WriteAt(std::int64_t at, std::string_view data) override {
    std::size_t size = data.size();
    const bool fails = failing_ == Step::kWrite && !failed_ && size > write_budget_;
    if (fails) size = write_budget_;
    if (failing_ == Step::kWrite && !failed_) write_budget_ -= size;
    if (bytes.size() < std::size_t(at) + size) bytes.resize(std::size_t(at) + size, '\0');
    bytes.replace(std::size_t(at), size, data.substr(0, size));
    return fails ? Fail() : 0;
  }
  // Lengthens the file, as reserving room does on POSIX.
  int Reserve(std::int64_t length) override {
    if (bytes.size() < std::size_t(length)) bytes.resize(std::size_t(length), '\0');
    return Fails(Step::kReserve);
  }
  int SetLength(std::int64_t length) override {
    if (Fails(Step::kSetLength)) return kCode;
    bytes.resize(std::size_t(length), '\0');
    return 0;
  }
  int Flush() override { return Fails(Step::kFlush); }

  std::string bytes;

 private:
  int Fails(Step step) { return step == failing_ && !failed_ ? Fail() : 0; }
  int Fail() {
    failed_ = true;
    return kCode;
  }

  Step failing_;
  std::size_t write_budget_;
  bool failed_ = false;
};

// A scratch file that takes `room` bytes, as a full temporary folder would.
class SmallScratch : public ScratchFile {
 public:
  explicit SmallScratch(std::size_t room) : room_(room) {}
  Error Write(std::string_view bytes) override {
    if (bytes.size() > room_) return ErrorFromCode(kCode);
    room_ -= bytes.size();
    return data_->Write(bytes);
  }
  Error Rewind() override { return data_->Rewind(); }
  Error Read(std::string* out, std::size_t max) override { return data_->Read(out, max); }

 private:
  std::size_t room_;
  std::unique_ptr<ScratchFile> data_ = MemoryScratch();
};

std::string Lines(char letter, std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += letter + std::to_string(i) + "\r\n";
  text.resize(size);
  return text;
}

const std::size_t kMiB = 1 << 20;
const std::string kEarlier = Lines('e', 3 * kMiB + 12345);  // several pieces

// Where the copy of the earlier content goes: a scratch file that takes it,
// none, or one that fills up on the way (the copy is then kept in memory).
struct Aside {
  const char* name;
  std::size_t room;  // 0: no scratch file
};
const Aside kAsides[] = {{"scratch", SIZE_MAX}, {"none", 0}, {"full scratch", kMiB + 7}};

std::unique_ptr<ScratchFile> Open(const Aside& aside) {
  if (aside.room == 0) return nullptr;
  return std::make_unique<SmallScratch>(aside.room);
}

TEST(InPlaceRewriteTest, EndsAsTheNewContentAlone) {
  for (const std::string& content : {std::string(), Lines('n', 100), Lines('n', 5 * kMiB + 1)}) {
    for (const Aside& aside : kAsides) {
      SCOPED_TRACE(std::to_string(content.size()) + " bytes, " + aside.name);
      FakeFile file(kEarlier, Step::kNone);
      EXPECT_EQ(RewriteInPlace(file, content, Open(aside)), 0);
      EXPECT_TRUE(file.bytes == content) << file.bytes.size();
    }
  }
}

// Each step failing, and a write failing at each kind of place: before the
// first byte, inside the first piece, at its end, inside a later one. The
// new content is shorter and longer than the earlier one.
TEST(InPlaceRewriteTest, AnyFailureLeavesTheEarlierContentByteForByte) {
  const struct {
    const char* name;
    Step step;
    std::size_t write_budget;
  } failures[] = {
      {"length", Step::kLength, 0},
      {"read", Step::kRead, 0},
      {"reserve", Step::kReserve, 0},
      {"first write", Step::kWrite, 0},
      {"write in piece 1", Step::kWrite, 1000},
      {"write at piece 2", Step::kWrite, kMiB},
      {"write in piece 3", Step::kWrite, 2 * kMiB + 5},
      {"set length", Step::kSetLength, 0},
      {"flush", Step::kFlush, 0},
  };
  for (const std::size_t size : {2 * kMiB + 99, 4 * kMiB + 99}) {
    const std::string content = Lines('n', size);
    for (const auto& failure : failures) {
      for (const Aside& aside : kAsides) {
        SCOPED_TRACE(std::to_string(size) + " bytes, " + failure.name + ", " + aside.name);
        FakeFile file(kEarlier, failure.step, failure.write_budget);
        EXPECT_EQ(RewriteInPlace(file, content, Open(aside)), kCode);
        EXPECT_TRUE(file.bytes == kEarlier)
            << file.bytes.size() << " bytes, first difference at "
            << std::mismatch(kEarlier.begin(), kEarlier.end(), file.bytes.begin(), file.bytes.end())
                       .first -
                   kEarlier.begin();
      }
    }
  }
}

}  // namespace
}  // namespace vellorin::platform
