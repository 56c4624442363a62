// The processor limit a cgroup CPU quota sets, for UsableCpuCount on POSIX.
#pragma once

#include <string>
#include <string_view>

namespace vellorin::platform {

// The processors a quota of `quota` microseconds per `period` allows: the
// quotient rounded up, at least 1; 0 (no limit) for a negative quota or a
// period that is not positive.
unsigned CpusFromQuota(long long quota, long long period);

// The tightest CPU quota set for the process's cgroup or any cgroup above it,
// as processors (0: none). cgroup_root is where the hierarchies are mounted
// (/sys/fs/cgroup); proc_cgroup is the text of /proc/self/cgroup. Reads
// cpu.max (cgroup v2, also below "unified" on a hybrid mount) and
// cpu.cfs_quota_us with cpu.cfs_period_us (cgroup v1, below the folder named
// after the cpu controller's line, or "cpu").
unsigned CgroupCpuLimit(const std::string& cgroup_root, std::string_view proc_cgroup);

}  // namespace vellorin::platform
