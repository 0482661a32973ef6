// Linked into every fuzz target: the C library's count of cores answers one, so work that the
// engine spreads over threads (std::thread::hardware_concurrency asks this count) runs on the
// calling thread alone, and an input covers the same code, as often, in every run.
extern "C" int get_nprocs(void) { return 1; }
