#pragma once
// Script code run by benchmarks: a bare instance with its own variables, the built-ins registered
// once, and one routine that compiles a text and runs it once per iteration.
#include <benchmark/benchmark.h>

#include <string>

#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "functions/Function_Main.h"

struct BenchInstance {
  CVariableList vars;
};

inline void Bench_Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  Variable_World.vars = [](CInstance* i) { return &reinterpret_cast<BenchInstance*>(i)->vars; };
  Function_RegisterAll();
  Variable_InitGlobals();
}

// Runs text (with every N replaced by n, the benchmark's argument) once per iteration; it must
// return expected. n is the complexity and the items of one iteration.
inline void Bench_RunCode(benchmark::State& state, std::string text, double expected) {
  Bench_Setup();
  const int64_t n = state.range(0);
  for (size_t at; (at = text.find('N')) != std::string::npos;)
    text.replace(at, 1, std::to_string(n));
  CCode code(text, false);
  if (!code.Compile()) {
    state.SkipWithError(Script().Code_ErrorText.c_str());
    return;
  }
  BenchInstance self;
  CInstance* inst = reinterpret_cast<CInstance*>(&self);
  for (auto _ : state) {
    RValue result;
    if (!Code_Execute(inst, inst, &code, result) || result.val != expected) {
      state.SkipWithError("wrong result");
      return;
    }
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
