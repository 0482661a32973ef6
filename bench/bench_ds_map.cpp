// The map alone, without the interpreter: adds then finds of spread keys (hashed), of the keys 0 to
// n - 1 (the index's array), adds then a walk in key order (the pending adds merged once), and adds
// that alternate with lookups of missing keys and with walks (merged each time). Freed memory is
// kept, as in bench_ds, so that the figures show the work and not the page faults of fresh memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>

#include "functions/Support_Data_Structures.h"

namespace {

constexpr int64_t kPairs = 100000;

double Spread(int64_t i) { return static_cast<double>((i * 7919) % 1000003); }
double Whole(int64_t i) { return static_cast<double>((i * 7919) % kPairs); }

template <double (*Key)(int64_t)>
void BM_MapAddFind(benchmark::State& state) {
  for (auto _ : state) {
    CDS_Map map;
    for (int64_t i = 0; i < kPairs; ++i)
      map.Add(Code_Real(Key(i)), Code_Real(static_cast<double>(i)));
    double s = 0;
    for (int64_t i = 0; i < kPairs; ++i) s += map.Find(Code_Real(Key((i * 4999) % kPairs))).val;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_MapAddFind<Spread>)
    ->Name("map: 1e5 add, 1e5 find (spread keys)")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapAddFind<Whole>)
    ->Name("map: 1e5 add, 1e5 find (keys 0..1e5-1)")
    ->Unit(benchmark::kMillisecond);

void BM_MapAddWalk(benchmark::State& state) {
  for (auto _ : state) {
    CDS_Map map;
    for (int64_t i = 0; i < kPairs; ++i)
      map.Add(Code_Real(Spread(i)), Code_Real(static_cast<double>(i)));
    double s = 0;
    RValue k = map.FindFirst();
    for (int64_t n = 0; n < kPairs; ++n, k = map.FindNext(k)) s += k.val;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_MapAddWalk)->Name("map: 1e5 add, walk in order")->Unit(benchmark::kMillisecond);

void BM_MapAddExistsNext(benchmark::State& state) {
  for (auto _ : state) {
    CDS_Map map;
    double s = 0;
    for (int64_t i = 0; i < kPairs; ++i) {
      const RValue key = Code_Real(Spread(i));
      if (!map.Exists(key)) map.Add(key, Code_Real(static_cast<double>(i)));
      if (i % 16 == 0) s += map.FindNext(key).val;
    }
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_MapAddExistsNext)
    ->Name("map: 1e5 exists-add, find_next each 16")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
