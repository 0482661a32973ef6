/*
 * Checks that Parallel_ForEach runs each index below the count exactly once, with atomic counters
 * in case jobs overlap.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "runner/foundation/Support_Parallel.h"

TEST(SupportParallel, RunsEveryJobOnce) {
  for (size_t count : {0, 1, 3, 1000}) {
    std::vector<std::atomic<int>> runs(count);
    Parallel_ForEach(count, [&runs](size_t i) { runs[i]++; });
    for (size_t i = 0; i < count; i++) EXPECT_EQ(runs[i], 1) << i << " of " << count;
  }
}
