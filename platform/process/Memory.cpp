#include "platform/process/Memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#define RUNNER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUNNER_ADDRESS_SANITIZER 1
#endif
#endif

uint64_t Memory_MachineShare() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return RLIM_INFINITY;
  return static_cast<uint64_t>(pages) / 4 * 3 * static_cast<uint64_t>(size);
}

uint64_t Memory_Limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_DATA, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return Memory_MachineShare();
  return static_cast<uint64_t>(limit.rlim_cur);
}

bool Memory_LimitToMachine() {
#ifdef RUNNER_ADDRESS_SANITIZER
  return true;
#else
  rlimit limit{};
  if (getrlimit(RLIMIT_DATA, &limit) != 0) return false;
  const rlim_t share = static_cast<rlim_t>(Memory_MachineShare());
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= share) return true;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? share : std::min(share, limit.rlim_max);
  return setrlimit(RLIMIT_DATA, &limit) == 0;
#endif
}
