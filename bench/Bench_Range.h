#pragma once
// The lowest and highest figure of a benchmark's rounds.
#include <algorithm>

struct Bench_Range {
  double low = 1e30, high = 0;
  void Add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
};
