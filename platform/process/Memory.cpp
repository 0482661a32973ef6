/*
 * Reads and sets the process's resource limits. The data limit is weighed against a share of
 * physical memory, while the address space cap, handled apart from it, sizes the allocator's
 * arenas and tells how much can still be mapped. Nothing is cached, so each call sees the limits
 * as they stand.
 */
#include "platform/process/Memory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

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
  // Dividing first keeps the product small: 4194304 pages of 4096 bytes (16 GiB) give 12 GiB.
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
  // A soft limit above the hard one would be refused, so the share is held to it.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? share : std::min(share, limit.rlim_max);
  return setrlimit(RLIMIT_DATA, &limit) == 0;
#endif
}

namespace {

constexpr uint64_t kArenaSize = uint64_t{64} << 20;  // what glibc reserves for an arena

uint64_t AddressSpaceCap() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return static_cast<uint64_t>(limit.rlim_cur);
}

}  // namespace

void Memory_FitArenasToAddressSpace() {
  const uint64_t cap = AddressSpaceCap();
  if (cap == UINT64_MAX) return;
  // A 4 GiB cap allows 8 arenas. The minimum is 1 because 0 would bring back glibc's own choice.
  mallopt(M_ARENA_MAX, static_cast<int>(std::clamp<uint64_t>(cap / 8 / kArenaSize, 1, 1024)));
}

uint64_t Memory_AddressSpaceLeft() {
  const uint64_t cap = AddressSpaceCap();
  if (cap == UINT64_MAX) return UINT64_MAX;
  unsigned long long pages = 0;  // the first field of statm: the mapped size in pages
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const uint64_t used = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // Avoids wrapping round when more is mapped than the cap allows.
  return used < cap ? cap - used : 0;
}
