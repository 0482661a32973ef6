// String building in script code: n concatenations in one loop, with a literal piece and with a
// piece made by the string built-in. The time should grow linearly with n (see the BigO line).
#include <string>

#include "bench/Bench_Script.h"

namespace {

// Runs the loop body n times in a fresh local string and checks its final length.
void RunLoop(benchmark::State& state, const std::string& body, double piece) {
  Bench_RunCode(
      state, "var s, i; s = ''; for (i = 0; i < N; i += 1) " + body + "; return string_length(s)",
      piece * static_cast<double>(state.range(0)));
}

void BM_ConcatLiteral(benchmark::State& state) { RunLoop(state, "s += 'x'", 1); }
void BM_ConcatString(benchmark::State& state) { RunLoop(state, "s = s + string(i mod 10)", 1); }

}  // namespace

BENCHMARK(BM_ConcatLiteral)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK(BM_ConcatString)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK_MAIN();
