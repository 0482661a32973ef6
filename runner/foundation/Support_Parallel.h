#pragma once
// Independent pieces of work spread over the machine's cores.
#include <cstddef>
#include <functional>

// Runs job(0) to job(count - 1), each once, on the calling thread and on up to one thread per
// further core, and returns when every one has run. A thread that cannot be started leaves its
// share to the others. job must not throw.
void Parallel_ForEach(size_t count, const std::function<void(size_t)>& job);
