/*
 * Works out how many processors the process may use, starting from its affinity mask and lowering
 * that to any tighter cgroup quota. CgroupCpuLimit turns each relevant line of /proc/self/cgroup
 * into folders, LimitUpFrom walks from each folder up to its base, and FolderLimit reads the quota
 * files on the way. Throughout, a limit of 0 means that none is set.
 */
#include <sched.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/cpu_count.h"
#include "platform/cpu_count_posix.h"

namespace vellorin::platform {

namespace {

// The processors the quota files of one cgroup folder allow; 0 for none.
unsigned FolderLimit(const std::string& folder) {
  std::ifstream v2(folder + "/cpu.max");
  std::string quota;
  long long period = 0;
  // A missing or incomplete cpu.max fails here, and the v1 files are tried instead.
  if (v2 >> quota >> period) {
    if (quota == "max") return 0;
    try {
      return CpusFromQuota(std::stoll(quota), period);
    } catch (const std::exception&) {
      return 0;  // not a number: no limit understood
    }
  }
  long long v1_quota = -1;
  long long v1_period = 0;
  std::ifstream quota_file(folder + "/cpu.cfs_quota_us");
  std::ifstream period_file(folder + "/cpu.cfs_period_us");
  if (quota_file >> v1_quota && period_file >> v1_period) return CpusFromQuota(v1_quota, v1_period);
  return 0;
}

// The tightest limit from base + path up to base itself.
unsigned LimitUpFrom(const std::string& base, std::string path, unsigned limit) {
  for (;;) {
    const unsigned here = FolderLimit(base + path);
    // 0 must not win the comparison, or a folder without a quota would hide the limit found so
    // far.
    if (here > 0 && (limit == 0 || here < limit)) limit = here;
    if (path.empty() || path == "/") return limit;
    // "/a/b" becomes "/a", then "", which reads the base itself before the loop ends. The path
    // must start with '/', as the caller checks, or rfind would find nothing to cut.
    path.erase(path.rfind('/'));
  }
}

}  // namespace

unsigned CpusFromQuota(long long quota, long long period) {
  if (quota < 0 || period <= 0) return 0;
  // Rounds up: 150000 per 100000 gives 249999 / 100000 = 2. A quota of 0 gives 0 here and is
  // raised to 1 below.
  const long long cpus = (quota + period - 1) / period;
  return cpus < 1 ? 1u : static_cast<unsigned>(cpus);
}

unsigned CgroupCpuLimit(const std::string& cgroup_root, std::string_view proc_cgroup) {
  unsigned limit = 0;
  std::istringstream lines{std::string(proc_cgroup)};
  for (std::string line; std::getline(lines, line);) {
    // "ID:CONTROLLERS:PATH"; the controllers are empty for cgroup v2.
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (path.empty() || path[0] != '/') continue;
    std::vector<std::string> bases;
    if (controllers.empty()) {
      // Both possible mount points are tried, as a folder that does not exist simply yields no
      // limit.
      bases = {cgroup_root, cgroup_root + "/unified"};
    } else {
      bool cpu = false;
      std::istringstream names(controllers);
      // Whole names are compared, so "cpuset" or "cpuacct" alone does not count as "cpu".
      for (std::string name; std::getline(names, name, ',');) cpu = cpu || name == "cpu";
      if (!cpu) continue;
      bases = {cgroup_root + "/" + controllers};
      if (controllers != "cpu") bases.push_back(cgroup_root + "/cpu");
    }
    for (const std::string& base : bases) limit = LimitUpFrom(base, path, limit);
  }
  return limit;
}

unsigned UsableCpuCount() {
  unsigned count = std::thread::hardware_concurrency();
  cpu_set_t set;
  CPU_ZERO(&set);
  // If the mask cannot be read, the hardware count stands. That may be 0 for unknown, in which
  // case a quota replaces it, or else the result is 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    count = static_cast<unsigned>(CPU_COUNT(&set));
  }
  std::ifstream self("/proc/self/cgroup");
  std::stringstream text;
  text << self.rdbuf();
  const unsigned quota = CgroupCpuLimit("/sys/fs/cgroup", text.str());
  if (quota > 0 && (count == 0 || quota < count)) count = quota;
  return count > 0 ? count : 1;
}

}  // namespace vellorin::platform
