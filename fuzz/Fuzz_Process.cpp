// Linked into every fuzz target, so that an input covers the same code, as often, in every run:
// - the C library's count of cores answers one, so work that the engine spreads over threads
//   (std::thread::hardware_concurrency asks this count) runs on the calling thread alone;
// - the process id is the same in every run: the engine names its temporary files by it, and a
//   shorter id (they wrap at 32768 here) takes other paths through the string code.
#include <sys/types.h>

extern "C" int get_nprocs(void) { return 1; }

extern "C" pid_t getpid(void) { return 100000; }
