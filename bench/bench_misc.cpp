// Code given as text and variables by name against the same work in Lua 5.4 (load of a chunk,
// the globals table), in one run and interleaved: each round runs every workload in this
// process, then in a packed game (gamepack beside this program; the game runs each workload three
// times and keeps its best time, from current_time to the millisecond), then in Lua. Best of the
// rounds; the ratios are our time / Lua's time. Run headless: SDL_VIDEODRIVER=offscreen
// SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null. An argument changes the number of rounds (5).
#include <unistd.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/Bench_Script.h"
#include "bench/Bench_Versus.h"
#include "code/Code_Constant.h"
#include "code/Script_Context.h"
#include "code/builtins/Variable_BuiltIn.h"

namespace fs = std::filesystem;

namespace {

struct Workload {
  const char* name;
  const char* ours;
  const char* lua;
  double per;  // the figures are given per this many passes of the workload
};

// The names v0 .. v4999, each a global holding its number, in both languages.
constexpr const char* kOurSetup =
    "var i; for (i = 0; i < 5000; i += 1) { global.names[i] = 'v' + string(i); "
    "variable_global_set(global.names[i], i); }";
constexpr const char* kLuaSetup =
    "names = {} for i = 0, 4999 do names[i] = 'v' .. i _G[names[i]] = i end";

const Workload Workloads[] = {
    {"execute_string: 1e4 one-line calls",
     "var i, s; s = 0; for (i = 0; i < 10000; i += 1) s += execute_string('return argument0 + 1', "
     "i); return s",
     "local s = 0 for i = 0, 9999 do s = s + load('local a = ... return a + 1')(i) end return s",
     1},
    {"variable_global_get: 5000 names (x20)",
     "var k, i, s; s = 0; repeat (20) for (i = 0; i < 5000; i += 1) s += "
     "variable_global_get(global.names[i]); "
     "return s",
     "local s, names = 0, names for k = 1, 20 do for i = 0, 4999 do s = s + _G[names[i]] end end "
     "return s",
     20},
};
constexpr size_t kWorkloads = std::size(Workloads);

BenchInstance Self;
CInstance* SelfInstance() { return reinterpret_cast<CInstance*>(&Self); }

// The game: one script per workload, and a create event that makes the names, then runs each
// workload three times and writes "milliseconds result" (the best time) per line before it ends.
std::string GameJson() {
  std::string scripts,
      code = std::string(kOurSetup) + " var t, r, best; f = file_text_open_write('times.txt'); ";
  for (size_t k = 0; k < kWorkloads; ++k) {
    const std::string name = "scr_w" + std::to_string(k);
    scripts += std::string(k ? ", " : "") + "{\"name\": \"" + name + "\", \"code\": \"" +
               Workloads[k].ours + "\"}";
    code += "best = 1000000; repeat (3) { t = current_time; r = " + name +
            "(); best = min(best, current_time - t); } "
            "file_text_write_string(f, string(best) + ' ' + string(r)); file_text_writeln(f); ";
  }
  code += "file_text_close(f); game_end()";
  return "{\"scripts\": [" + scripts +
         "], \"objects\": [{\"name\": \"obj_bench\", \"events\": [{\"type\": "
         "\"create\", \"actions\": [{\"code\": \"" +
         code +
         "\"}]}]}], \"rooms\": [{\"name\": \"rm_bench\", "
         "\"instances\": [{\"object\": \"obj_bench\", \"x\": 0, \"y\": 0}]}]}";
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Code_Constant_Init();
  Variable_BuiltIn_Init();
  Bench_Setup();
  CCode setup(kOurSetup, false);
  RValue ignored;
  if (!setup.Compile() || !Code_Execute(SelfInstance(), SelfInstance(), &setup, ignored)) {
    std::printf("setup: %s\n", Script().Code_ErrorText.c_str());
    return 1;
  }
  std::vector<std::unique_ptr<CCode>> codes;
  for (const Workload& w : Workloads) {
    codes.push_back(std::make_unique<CCode>(w.ours, false));
    if (!codes.back()->Compile()) {
      std::printf("%s: %s\n", w.name, Script().Code_ErrorText.c_str());
      return 1;
    }
  }
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_dostring(L, kLuaSetup) != LUA_OK) {
    std::printf("lua setup: %s\n", lua_tostring(L, -1));
    return 1;
  }
  std::vector<int> chunks;
  for (const Workload& w : Workloads)
    if (!LoadLua(L, w.name, w.lua, chunks)) return 1;
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path dir = fs::temp_directory_path() / ("bench_misc_" + std::to_string(getpid()));
  const bool packed = PackGame(bin, dir, GameJson());
  if (!packed) std::printf("the game could not be packed: no packed-game figures\n");

  std::vector<Timing> ours(kWorkloads, {1e30, 0}), game(kWorkloads, {1e30, 0}),
      lua(kWorkloads, {1e30, 0});
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < kWorkloads; ++k) Keep(ours[k], RunOurs(SelfInstance(), *codes[k]));
    if (packed) KeepGameRound(dir, game, round);
    for (size_t k = 0; k < kWorkloads; ++k) Keep(lua[k], RunLua(L, chunks[k]));
  }
  std::printf("%-40s %10s %10s %10s %9s %9s   %s\n", "workload (per pass)", "ours ms", "game ms",
              "lua ms", "ours/lua", "game/lua", "results (ours game lua)");
  for (size_t k = 0; k < kWorkloads; ++k) {
    const bool ran = game[k].seconds < 1e29;
    const double per = Workloads[k].per;
    std::printf("%-40s %10.3f %10.2f %10.3f %9.2f %9.2f   %.0f %.0f %.0f\n", Workloads[k].name,
                ours[k].seconds * 1e3 / per, ran ? game[k].seconds * 1e3 / per : -1.0,
                lua[k].seconds * 1e3 / per, ours[k].seconds / lua[k].seconds,
                ran ? game[k].seconds / lua[k].seconds : -1.0, ours[k].result, game[k].result,
                lua[k].result);
  }
  lua_close(L);
  fs::remove_all(dir);
  return 0;
}
