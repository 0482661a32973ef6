// The interpreter against Lua 5.4 (float arithmetic) on the same workloads: best of several runs
// each, the ratio our time / Lua's time per workload, and their geometric mean.
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "run/World_Context.h"
#include "runner/resources/Script_Main.h"

namespace {

// Stands in for a CInstance and holds nothing but variables. Its address is cast to CInstance*, so
// code run on it may reach it only through the Variable_World.vars hook, which casts it back;
// reading a real CInstance field through that pointer would read foreign memory.
struct BenchInstance {
  CVariableList vars;
};
BenchInstance Self;

// N is fixed at compile time, so each argument name gets a plain function pointer of its own and
// needs no lookup of its number at run time. The array index is ignored.
template <int N>
bool GetArgument(CInstance*, int32_t, RValue& v) {
  Code_CopyValue(v, Script().Code_Arguments[N]);
  return true;
}

// argument0 ... argument15 as the built-in variable table has them.
template <int... N>
void AddArguments(std::integer_sequence<int, N...>) {
  (Variable_AddBuiltIn("argument" + std::to_string(N), GetArgument<N>, nullptr, false), ...);
}

// Reads args[0].val without looking at the value's type, so callers must pass a real. The workload
// passes i from 0 up, never a negative number.
void Sqrt(CInstance*, CInstance*, int32_t, RValue* args, RValue& result) {
  Code_SetReal(result, std::sqrt(args[0].val));
}
void Abs(CInstance*, CInstance*, int32_t, RValue* args, RValue& result) {
  Code_SetReal(result, std::fabs(args[0].val));
}

void Setup() {
  // Installed before any code runs: this hook is how the interpreter finds the variables of Self.
  Variable_World.vars = [](CInstance* i) { return &reinterpret_cast<BenchInstance*>(i)->vars; };
  Code_Script_Install(Script_World);
  Code_Function_Add("sqrt", Sqrt, 1);
  Code_Function_Add("abs", Abs, 1);
  // Expands to 16 registrations, N = 0 to 15.
  AddArguments(std::make_integer_sequence<int, 16>());
  Code_Constant_AddReal("global", -5);
  // scripts are called through the game's own script runner
  auto fib = std::make_unique<CScript>();
  fib->s_text =
      "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2)";
  // The name goes into the script list and the script constants before Script_CompileAll, because
  // the body of fib calls fib by name.
  World().Script_List.Append(std::move(fib), "fib");
  Script().Code_Constant_Resources[rkScript].Add("fib");
  Script_CompileAll();
  Variable_InitGlobals();
}

struct Workload {
  const char* name;
  const char* ours;
  const char* lua;
};

// Both sides of a row must compute the same number, since main prints the two results side by
// side. The switch row, for example, adds 1 + 2 + ... + 8 = 36 per eight steps, so a million steps
// give 125000 * 36 = 4500000. Lua's literals are written as 1.0 and not 1 to keep its loops on
// floats; an integer literal would bring in Lua's integer arithmetic.
const Workload Workloads[] = {
    {"sum i*i, locals", "var i, s; s = 0; for (i = 0; i < 1000000; i += 1) s += i * i; return s",
     "local s = 0.0 local i = 0.0 while i < 1000000.0 do s = s + i * i i = i + 1.0 end return s"},
    {"sum i*i, globals",
     "global.s = 0; for (global.i = 0; global.i < 1000000; global.i += 1) global.s += global.i * "
     "global.i; return global.s",
     "s = 0.0 i = 0.0 while i < 1000000.0 do s = s + i * i i = i + 1.0 end return s"},
    {"sum i*i, instance", "s = 0; for (i = 0; i < 1000000; i += 1) s += i * i; return s",
     "local self = {} self.s = 0.0 self.i = 0.0 while self.i < 1000000.0 do self.s = self.s + "
     "self.i * self.i "
     "self.i = self.i + 1.0 end return self.s"},
    {"fib(25), scripts", "return fib(25)",
     "local function fib(n) if n < 2.0 then return n end return fib(n - 1.0) + fib(n - 2.0) end "
     "return fib(25.0)"},
    {"string of 10^4 pieces", "var s; s = ''; repeat (10000) s += 'ab'; return string_length_of(s)",
     "local s = '' for k = 1, 10000 do s = s .. 'ab' end return #s"},
    // one index stays below 32000: four passes over 25,000 elements
    {"1-D array 4x25000",
     "var i, k, s; s = 0; repeat (4) { for (i = 0; i < 25000; i += 1) a[i] = i; for (i = 0; i < "
     "25000; i += 1) s += a[i]; } return s",
     "local s = 0.0 for k = 1, 4 do local a = {} local i = 0.0 while i < 25000.0 do a[i] = i i = i "
     "+ 1.0 end i = 0.0 "
     "while i < 25000.0 do s = s + a[i] i = i + 1.0 end end return s"},
    {"2-D array 300x300",
     "var i, j, s; for (i = 0; i < 300; i += 1) for (j = 0; j < 300; j += 1) b[i, j] = i + j; s = "
     "0; "
     "for (i = 0; i < 300; i += 1) for (j = 0; j < 300; j += 1) s += b[i, j]; return s",
     "local b = {} local i = 0.0 while i < 300.0 do local r = {} b[i] = r local j = 0.0 while j < "
     "300.0 do "
     "r[j] = i + j j = j + 1.0 end i = i + 1.0 end local s = 0.0 i = 0.0 while i < 300.0 do local "
     "r = b[i] "
     "local j = 0.0 while j < 300.0 do s = s + r[j] j = j + 1.0 end i = i + 1.0 end return s"},
    {"switch over i mod 8",
     "var i, s; s = 0; for (i = 0; i < 1000000; i += 1) switch (i mod 8) { case 0: s += 1; break; "
     "case 1: s += 2; break; "
     "case 2: s += 3; break; case 3: s += 4; break; case 4: s += 5; break; case 5: s += 6; break; "
     "case 6: s += 7; break; "
     "default: s += 8; } return s",
     "local s = 0.0 local i = 0.0 while i < 1000000.0 do local m = i % 8.0 if m == 0.0 then s = s "
     "+ 1.0 "
     "elseif m == 1.0 then s = s + 2.0 elseif m == 2.0 then s = s + 3.0 elseif m == 3.0 then s = s "
     "+ 4.0 "
     "elseif m == 4.0 then s = s + 5.0 elseif m == 5.0 then s = s + 6.0 elseif m == 6.0 then s = s "
     "+ 7.0 "
     "else s = s + 8.0 end i = i + 1.0 end return s"},
    {"sqrt/abs loop",
     "var i, s; s = 0; for (i = 0; i < 1000000; i += 1) s += sqrt(i) + abs(-i); return s",
     "local s = 0.0 local i = 0.0 while i < 1000000.0 do s = s + math.sqrt(i) + math.abs(-i) i = i "
     "+ 1.0 end return s"},
};

// Returns the shortest of five runs in seconds. prepare is called before the clock starts, so its
// cost is never counted; the starting 1e30 is there to be beaten by the first run.
double Best(
    const std::function<void()>& run, const std::function<void()>& prepare = [] {}) {
  double best = 1e30;
  for (int k = 0; k < 5; ++k) {
    prepare();
    auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Counts the size of the stored string, as Lua's # does: the string workload gives 20000 on both
// sides.
void Length(CInstance*, CInstance*, int32_t, RValue* args, RValue& result) {
  Code_SetReal(result, static_cast<double>(args[0].str.size()));
}

}  // namespace

// An argument runs only the workloads whose name contains it.
int main(int argc, char** argv) {
  Setup();
  // Has to be registered before the loop compiles the workload that calls it.
  Code_Function_Add("string_length_of", Length, 1);
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::printf("%-24s %12s %12s %8s   %s\n", "workload", "ours ms", "lua ms", "ratio", "results");
  double logSum = 0;
  double worst = 0;
  int n = 0;
  for (const Workload& w : Workloads) {
    if (argc > 1 && !std::strstr(w.name, argv[1])) continue;
    // Compiled once, outside Best, as Lua's chunk is loaded once below, so both times cover
    // execution alone.
    CCode code(w.ours, false);
    if (!code.Compile()) {
      std::printf("%s: %s\n", w.name, Script().Code_ErrorText.c_str());
      return 1;
    }
    RValue ours;
    // Self.vars is cleared before each run, so the instance and array workloads build their
    // variables anew every time and do not find those of the run before.
    double tOurs = Best(
        [&] {
          if (!Code_Execute(reinterpret_cast<CInstance*>(&Self),
                            reinterpret_cast<CInstance*>(&Self), &code, ours))
            std::printf("%s: %s\n", w.name, Script().Code_ErrorText.c_str());
        },
        [] { Self.vars.Clear(); });
    if (luaL_loadstring(L, w.lua) != LUA_OK) {
      std::printf("%s: %s\n", w.name, lua_tostring(L, -1));
      return 1;
    }
    // luaL_ref pops the chunk and keeps it in the registry. lua_pcall consumes the function it
    // calls, so each of the five runs needs a fresh copy pushed from there.
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    double theirs = 0;
    double tLua = Best([&] {
      lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
      if (lua_pcall(L, 0, 1, 0) != LUA_OK) std::printf("%s: %s\n", w.name, lua_tostring(L, -1));
      // With one result requested, the call leaves a single value, either the result or the error
      // message, so one pop balances the stack in both cases.
      theirs = lua_tonumber(L, -1);
      lua_pop(L, 1);
    });
    const double ratio = tOurs / tLua;
    // Summing logarithms and taking exp of their mean gives the geometric mean: ratios of 2 and 8
    // average to 4, and a ratio of 2 is cancelled by one of 0.5.
    logSum += std::log(ratio);
    worst = std::max(worst, ratio);
    ++n;
    std::printf("%-24s %12.2f %12.2f %8.2f   %.0f / %.0f\n", w.name, tOurs * 1e3, tLua * 1e3, ratio,
                ours.val, theirs);
  }
  std::printf("geometric mean of the ratios: %.2f (worst %.2f)\n", std::exp(logSum / n), worst);
  lua_close(L);
  return 0;
}
