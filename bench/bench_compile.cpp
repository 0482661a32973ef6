// Compile throughput of generated scripts: lines per second, and the growth with the text size.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Script_Context.h"

namespace {

void NoRoutine(CInstance*, CInstance*, int32_t, RValue*, RValue&) {}

void RegisterTables() {
  static bool done = false;
  if (done) return;
  done = true;
  Code_Function_Add("draw_text", NoRoutine, 3);
  Code_Function_Add("random", NoRoutine, 1);
  Code_Function_Add("string", NoRoutine, 1);
  Code_Function_Add("instance_create", NoRoutine, 3);
  Code_Constant_AddReal("c_red", 255);
  Code_Constant_AddReal("self", -1);
  Code_Constant_AddReal("other", -2);
  Script().Code_Constant_Resources[rkObject].Add("obj_enemy");
}

// A script of the given number of lines, each line one of a few typical statement shapes.
std::string MakeScript(int lines) {
  std::string s;
  s.reserve(static_cast<size_t>(lines) * 40);
  for (int i = 0; i < lines; ++i) {
    std::string n = std::to_string(i % 97);
    switch (i % 8) {
      case 0: s += "var i" + n + ", j" + n + ";\r\n"; break;
      case 1: s += "x" + n + " = (x" + n + " + 3 * y" + n + ") / 2 - 1.5;\r\n"; break;
      case 2: s += "if (a" + n + " > 10 && b" + n + " != 'text') { c" + n + " += 1 }\r\n"; break;
      case 3: s += "draw_text(x" + n + ", y" + n + ", string(score" + n + " div 10));\r\n"; break;
      case 4:
        s += "for (i" + n + " = 0; i" + n + " < 10; i" + n + " += 1) arr[i" + n +
             ", 2] = random(4);\r\n";
        break;
      case 5: s += "with (obj_enemy) { hp -= other.power * 2 }\r\n"; break;
      case 6:
        s +=
            "while (k" + n + " < 100) do k" + n + " = k" + n + " * 2 + c_red mod 7 // doubling\r\n";
        break;
      default: s += "self.speed = instance_create(x, y, obj_enemy).speed | $FF;\r\n"; break;
    }
  }
  return s;
}

void BM_Compile(benchmark::State& state) {
  RegisterTables();
  const int lines = static_cast<int>(state.range(0));
  const std::u16string text = Code_Utf8ToUtf16(MakeScript(lines));
  for (auto _ : state) {
    CCode code(text, false);
    if (!code.Compile()) {
      state.SkipWithError(Script().Code_ErrorText.c_str());
      break;
    }
    benchmark::DoNotOptimize(code.Token().itemnumb);
  }
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}

// Growth with the text: the best of several compiles of n lines and of 2n lines, interleaved so
// both sizes meet the same machine load. Each compile starts on a trimmed heap, as the one
// compilation of a game's code does in a fresh process; otherwise the smaller size reuses pages
// that the allocator keeps while the larger one faults in fresh pages every time.
void BM_CompileGrowth(benchmark::State& state) {
  RegisterTables();
  const int lines = static_cast<int>(state.range(0));
  const std::u16string texts[2] = {Code_Utf8ToUtf16(MakeScript(lines)),
                                   Code_Utf8ToUtf16(MakeScript(2 * lines))};
  double best[2] = {1e30, 1e30};
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      malloc_trim(0);
      auto start = std::chrono::steady_clock::now();
      {
        CCode code(texts[k], false);
        if (!code.Compile()) state.SkipWithError(Script().Code_ErrorText.c_str());
        benchmark::DoNotOptimize(code.Token().itemnumb);
      }
      best[k] = std::min(
          best[k], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  state.counters["best_ms"] = best[0] * 1e3;
  state.counters["best_2x_ms"] = best[1] * 1e3;
  state.counters["ratio_2x"] = best[1] / best[0];
}

}  // namespace

BENCHMARK(BM_Compile)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileGrowth)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
