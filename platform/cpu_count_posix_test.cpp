/*
 * Checks the processor count against a narrowed affinity mask, the rounding of quotas, and the
 * search for the tightest cgroup limit. The mask test changes the running thread and restores it,
 * while the cgroup test needs no real control group because the root folder and the process's
 * cgroup text are both parameters.
 */
#include <sched.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cpu_count.h"
#include "platform/cpu_count_posix.h"
#include "platform/test_tree_posix.h"

namespace vellorin::platform {
namespace {

// Limited to one processor (as taskset would), the count says one.
TEST(UsableCpuCountPosixTest, FollowsTheAffinityMask) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  // EXPECT rather than ASSERT, so that a failure still reaches the line that restores the mask.
  // Otherwise later tests would stay on one processor.
  EXPECT_EQ(UsableCpuCount(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  // Only an upper bound, since a quota on the machine running the test may lower the count.
  EXPECT_LE(UsableCpuCount(), static_cast<unsigned>(CPU_COUNT(&before)));
}

// A quota of 1 still gives one processor, while -1 or a period of 0 gives 0, meaning no limit.
TEST(CpusFromQuotaTest, RoundsUpAndKnowsNoLimit) {
  struct Case {
    long long quota, period;
    unsigned cpus;
  } cases[] = {
      {200000, 100000, 2}, {150000, 100000, 2}, {50000, 100000, 1},    {1, 100000, 1},
      {-1, 100000, 0},     {100000, 0, 0},      {1600000, 100000, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CpusFromQuota(c.quota, c.period), c.cpus) << c.quota << "/" << c.period;
  }
}

// A cgroup mount made of plain files: each case writes its quota files and
// reads the limit for the process's line of /proc/self/cgroup.
TEST(CgroupCpuLimitTest, TightestQuotaOnTheWayToTheRoot) {
  struct File {
    const char* path;
    const char* content;
  };
  // File paths are relative to the pretend mount. In the hybrid case 250000 per 100000 rounds up
  // to 3. "lots" is not a number and sets no limit. In the "cpu,cpuacct" case the memory line is
  // skipped, and the folder bears the full controller list.
  struct Case {
    const char* what;
    std::vector<File> files;
    const char* proc_cgroup;
    unsigned cpus;
  } cases[] = {
      {"v2 in the process's own group", {{"a/b/cpu.max", "300000 100000\n"}}, "0::/a/b\n", 3},
      {"v2 tighter above",
       {{"a/b/cpu.max", "max 100000\n"}, {"a/cpu.max", "200000 100000\n"}},
       "0::/a/b\n",
       2},
      {"v2 tighter below",
       {{"a/b/cpu.max", "100000 100000\n"}, {"a/cpu.max", "400000 100000\n"}},
       "0::/a/b\n",
       1},
      {"v2 on a hybrid mount", {{"unified/s/cpu.max", "250000 100000\n"}}, "0::/s\n", 3},
      {"v2 no limit", {{"a/cpu.max", "max 100000\n"}}, "0::/a\n", 0},
      {"v2 a text not understood", {{"a/cpu.max", "lots 100000\n"}}, "0::/a\n", 0},
      {"v1 cpu,cpuacct",
       {{"cpu,cpuacct/c/cpu.cfs_quota_us", "200000\n"},
        {"cpu,cpuacct/c/cpu.cfs_period_us", "100000\n"}},
       "4:memory:/m\n3:cpu,cpuacct:/c\n",
       2},
      {"v1 cpu, unlimited",
       {{"cpu/cpu.cfs_quota_us", "-1\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}},
       "1:cpu:/\n",
       0},
      {"a controller that is not cpu",
       {{"cpuset/cpu.cfs_quota_us", "100000\n"}, {"cpuset/cpu.cfs_period_us", "100000\n"}},
       "3:cpuset:/\n",
       0},
      {"nothing mounted", {}, "0::/\n", 0},
  };
  for (const Case& c : cases) {
    // A new tree for each case keeps one case's quota files from limiting the next.
    testing::TempTree tree;
    ASSERT_TRUE(tree.ok());
    for (const File& file : c.files) {
      std::filesystem::create_directories(
          std::filesystem::path(tree.Path(file.path)).parent_path());
      tree.Write(file.path, file.content);
    }
    std::string root = tree.root();
    // CgroupCpuLimit puts its own '/' after the root, so the root is passed without a closing one.
    root.pop_back();
    EXPECT_EQ(CgroupCpuLimit(root, c.proc_cgroup), c.cpus) << c.what;
  }
}

}  // namespace
}  // namespace vellorin::platform
