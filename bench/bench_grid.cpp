// A grid search of 200 x 200 cells of 16 pixels with 30 % of them forbidden at random, from one
// corner to the opposite one, with and without diagonal moves; the path is written each time.
// Target: under 5 ms per search.
#include <benchmark/benchmark.h>

#include <random>

#include "run/Motion_Grid.h"
#include "runner/resources/Path_Class.h"

namespace {

constexpr int32_t Cells = 200, Size = 16;

CGrid MakeGrid() {
  CGrid grid;
  grid.Create(0, 0, Cells, Cells, Size, Size);
  std::mt19937 random(12);
  std::bernoulli_distribution forbidden(0.3);
  for (int32_t i = 0; i < Cells; ++i)
    for (int32_t j = 0; j < Cells; ++j)
      if (forbidden(random)) grid.AddCell(i, j);
  grid.ClearCell(0, 0);
  grid.ClearCell(Cells - 1, Cells - 1);
  return grid;
}

void BM_GridPath(benchmark::State& state) {
  CGrid grid = MakeGrid();
  CPath path;
  const bool diag = state.range(0) != 0;
  const int32_t far = Cells * Size - Size / 2;
  for (auto _ : state) {
    const bool found = grid.FindPath(&path, Size / 2, Size / 2, far, far, diag);
    if (!found) state.SkipWithError("no path");
    benchmark::DoNotOptimize(found);
  }
  state.counters["points"] = path.Count();
}
BENCHMARK(BM_GridPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
