/*
 * Checks what callers see when nothing can be kept: save, removal and sync report false, and a
 * read yields the caller's default.
 */
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace vellorin::settings {
namespace {

TEST(NoStoreTest, KeepsNothingAndSaysSo) {
  EXPECT_FALSE(StoreIsAvailable());
  EXPECT_FALSE(SaveAppSetting(UserStore(), "File", "x"));
  EXPECT_EQ(GetAppSetting(UserStore(), "File", "default"), "default");
  EXPECT_FALSE(UserStore().Remove(SectionKey("File")));
  EXPECT_FALSE(UserStore().Sync());
}

}  // namespace
}  // namespace vellorin::settings
