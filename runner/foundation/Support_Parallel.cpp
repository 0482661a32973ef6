/*
 * Shares job indices through one atomic counter from which the calling thread and its helpers draw
 * until it passes count, so uneven jobs balance themselves.
 */
#include "runner/foundation/Support_Parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr size_t kMaxThreads = 16;

}  // namespace

void Parallel_ForEach(size_t count, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < count; i = next++) job(i);
  };
  const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
  const size_t wanted = std::min({count, cores, kMaxThreads});
  const size_t helpers = wanted > 0 ? wanted - 1 : 0;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  try {
    while (threads.size() < helpers) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones started and this one do the rest.
  }
  work();
  // The helpers use next, count and job by reference, so they must end before this call returns.
  for (std::thread& thread : threads) thread.join();
}
