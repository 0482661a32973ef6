#pragma once
// The memory the running program may take. Game code can ask for any amount (an array filled to
// its last index, a grid of any size): held to a share of the machine's memory, such a request
// fails as an allocation (std::bad_alloc) that the runner reports, before the system has to end
// the program for taking all memory.
#include <cstdint>

// Three quarters of the machine's physical memory: the data limit Memory_LimitToMachine sets.
uint64_t Memory_MachineShare();
// The data limit in force (set by Memory_LimitToMachine, or lower by the one who started the
// program); Memory_MachineShare where none is set, as under the address sanitizer.
uint64_t Memory_Limit();
// Sets the program's data limit (heap and private mappings) to Memory_MachineShare, or keeps a
// lower limit already set. False when the system refuses it; under the address sanitizer,
// which maps its own shadow memory, nothing is set.
bool Memory_LimitToMachine();

// Under a cap on the address space (RLIMIT_AS, as "ulimit -v" sets), holds the allocator's
// arenas (one per thread up to eight per core, each reserving 64 MiB) to an eighth of the cap:
// a graphics driver's threads would otherwise reserve it all before the game starts. Call before
// the program's first thread.
void Memory_FitArenasToAddressSpace();
// What the program may still map under that cap; UINT64_MAX without one.
uint64_t Memory_AddressSpaceLeft();
