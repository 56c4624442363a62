/*
 * Checks that the count is at least 1 and, where the hardware count is known, no higher than that.
 */
#include "platform/cpu_count.h"

#include <gtest/gtest.h>

#include <thread>

namespace vellorin::platform {
namespace {

TEST(UsableCpuCountTest, BetweenOneAndTheMachinesProcessors) {
  const unsigned usable = UsableCpuCount();
  EXPECT_GE(usable, 1u);
  const unsigned all = std::thread::hardware_concurrency();
  if (all > 0) {
    EXPECT_LE(usable, all);
  }
}

}  // namespace
}  // namespace vellorin::platform
