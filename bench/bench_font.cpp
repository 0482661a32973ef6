// Building font atlases (glyphs rendered, laid out and copied) for a few common fonts, and
// measuring lines of text through the code page conversion.
#include <benchmark/benchmark.h>

#include <string>

#include "runner/resources/Font_Class.h"

namespace {

void BM_CreateFont(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  const int32_t last = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    CFont f;
    f.CreateFont("Arial", size, false, false, 32, last);
    benchmark::DoNotOptimize(f.s_bytes.data());
  }
}
BENCHMARK(BM_CreateFont)
    ->Args({12, 127})
    ->Args({12, 255})
    ->Args({48, 127})
    ->Args({72, 255})
    ->Unit(benchmark::kMillisecond);

void BM_TextWidth(benchmark::State& state) {
  CFont f;
  f.CreateFont("Arial", 12, false, false, 32, 255);
  const std::string line =
      state.range(0) ? "Score: 12345 \u00E9t\u00E9 \u20AC" : "Score: 12345 lives: 3";
  for (auto _ : state) benchmark::DoNotOptimize(f.TextWidth(line));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextWidth)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
