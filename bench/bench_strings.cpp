// String building in script code: n concatenations in one loop, with a literal piece and with a
// piece made by the string built-in. The time should grow linearly with n (see the BigO line).
#include <benchmark/benchmark.h>

#include <string>

#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Variable_Main.h"
#include "functions/Function_Main.h"

namespace {

struct BenchInstance {
  CVariableList vars;
};

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  Variable_World.vars = [](CInstance* i) { return &reinterpret_cast<BenchInstance*>(i)->vars; };
  Function_RegisterAll();
  Variable_InitGlobals();
}

// Runs the loop body n times in a fresh local string and checks its final length.
void RunLoop(benchmark::State& state, const std::string& body, int64_t piece) {
  Setup();
  const int64_t n = state.range(0);
  CCode code("var s, i; s = ''; for (i = 0; i < " + std::to_string(n) + "; i += 1) " + body +
                 "; return string_length(s)",
             false);
  if (!code.Compile()) {
    state.SkipWithError(Code_ErrorText.c_str());
    return;
  }
  BenchInstance self;
  CInstance* inst = reinterpret_cast<CInstance*>(&self);
  for (auto _ : state) {
    RValue result;
    if (!Code_Execute(inst, inst, &code, result) || result.val != static_cast<double>(n * piece)) {
      state.SkipWithError("wrong result");
      return;
    }
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ConcatLiteral(benchmark::State& state) { RunLoop(state, "s += 'x'", 1); }
void BM_ConcatString(benchmark::State& state) { RunLoop(state, "s = s + string(i mod 10)", 1); }

}  // namespace

BENCHMARK(BM_ConcatLiteral)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK(BM_ConcatString)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK_MAIN();
