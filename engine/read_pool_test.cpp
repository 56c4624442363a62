#include "engine/read_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vellorin::engine {
namespace {

struct Holder {
  platform::FolderRead read;
};
using Pool = ReadPool<Holder>;

// A read with a name in each pass, its text of the given capacity.
platform::FolderRead ReadOf(std::size_t text_bytes) {
  platform::FolderRead read;
  read.text.reserve(text_bytes);
  read.names.push_back({read.AddText("a.mp3"), platform::EntryKind::kNotDirectory});
  read.files.push_back({read.names[0].name});
  return read;
}

// A read given back is kept in a holder with its buffers, and left empty;
// the walking thread takes it back itself until it is handed over, and then
// only the workers' side has it.
TEST(ReadPoolTest, AKeptReadComesBackWithItsBuffers) {
  Pool pool;
  pool.KeepHolder(std::make_unique<Holder>());
  platform::FolderRead read = ReadOf(1000);
  const char* const text = read.text.data();
  EXPECT_FALSE(pool.Recycle(read));
  EXPECT_TRUE(read.text.empty() && read.names.empty() && read.files.empty());
  std::unique_ptr<Holder> own = pool.TakeOwn();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->read.text.data(), text) << "the same buffer, not a copy";
  EXPECT_EQ(own->read.names.size(), 1u);
  EXPECT_FALSE(pool.TakeOwn());

  platform::FolderRead again = std::move(own->read);
  pool.KeepHolder(std::move(own));
  pool.Recycle(again);
  pool.HandOver();
  EXPECT_FALSE(pool.TakeOwn());
  const std::unique_ptr<Holder> shared = pool.TakeShared();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->read.text.data(), text);
  EXPECT_FALSE(pool.TakeShared());
}

// What is not kept is freed, the read left empty all the same: a read too
// large, one without a holder, one past the bound.
TEST(ReadPoolTest, KeepsOnlySmallReadsAndABoundedNumber) {
  struct Case {
    const char* what;
    std::size_t holders;
    std::size_t reads_before;  // kept before the one that is not
    std::size_t text_bytes;
  };
  const Case cases[] = {
      {"too large", 1, 0, Pool::kMaxBytes + 1},
      {"no holder", 0, 0, 100},
      {"past the bound", Pool::kMaxKept + 1, Pool::kMaxKept, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pool pool;
    for (std::size_t i = 0; i < c.holders; ++i) pool.KeepHolder(std::make_unique<Holder>());
    for (std::size_t i = 0; i < c.reads_before; ++i) {
      platform::FolderRead read = ReadOf(100);
      pool.Recycle(read);
    }
    platform::FolderRead read = ReadOf(c.text_bytes);
    EXPECT_FALSE(pool.Recycle(read));
    EXPECT_EQ(read.text.capacity(), platform::FolderRead{}.text.capacity()) << "freed";
    EXPECT_TRUE(read.names.empty() && read.files.empty());
    std::size_t kept = 0;
    while (pool.TakeOwn()) ++kept;
    EXPECT_EQ(kept, c.reads_before);
  }
}

// A hand-over is due once a batch has gathered, and moves no more than the
// workers' side may hold; the rest stays with the walking thread.
TEST(ReadPoolTest, HandsOverInBatchesUpToTheBound) {
  Pool pool;
  for (std::size_t i = 0; i < Pool::kMaxKept; ++i) pool.KeepHolder(std::make_unique<Holder>());
  for (std::size_t i = 1; i <= Pool::kMaxKept; ++i) {
    platform::FolderRead read = ReadOf(100);
    EXPECT_EQ(pool.Recycle(read), i >= Pool::kBatch) << i;
  }
  pool.HandOver();
  for (std::size_t i = 0; i < Pool::kBatch; ++i) {
    pool.KeepHolder(std::make_unique<Holder>());
    platform::FolderRead read = ReadOf(100);
    pool.Recycle(read);
  }
  pool.HandOver();
  std::size_t shared = 0, own = 0;
  while (pool.TakeShared()) ++shared;
  while (pool.TakeOwn()) ++own;
  EXPECT_EQ(shared, Pool::kMaxKept);
  EXPECT_EQ(own, Pool::kBatch);
}

}  // namespace
}  // namespace vellorin::engine
