#include <sched.h>

#include <gtest/gtest.h>

#include "engine/run_options.h"
#include "platform/cpu_count.h"

namespace vellorin::engine {
namespace {

// On one processor the walking thread reads every folder itself; on more,
// workers read ahead on all but the one the walking thread has.
TEST(MakeRunOptionsPosixTest, ReadAheadWorkersFollowTheAffinityMask) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t first_two;
  CPU_ZERO(&first_two);
  for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&first_two) < 2; ++cpu) {
    if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &first_two);
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; CPU_COUNT(&one) == 0; ++cpu) {
    if (CPU_ISSET(cpu, &first_two)) CPU_SET(cpu, &one);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(MakeRunOptions({}).read_ahead_threads, 0u);
  // One on two, unless a CPU quota of the process's group allows only one.
  EXPECT_EQ(sched_setaffinity(0, sizeof first_two, &first_two), 0);
  if (platform::UsableCpuCount() == 2) {
    EXPECT_EQ(MakeRunOptions({}).read_ahead_threads, 1u);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

}  // namespace
}  // namespace vellorin::engine
