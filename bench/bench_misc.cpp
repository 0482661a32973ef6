// Code given as text and variables by name against the same work in Lua 5.4 (load of a chunk,
// the globals table), in one run and interleaved: each round runs every workload in this
// process, then in a packed game (gamepack beside this program; the game runs each workload three
// times and keeps its best time, from current_time to the millisecond), then in Lua. Best of the
// rounds; the ratios are our time / Lua's time. Run headless: SDL_VIDEODRIVER=offscreen
// SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null. An argument changes the number of rounds (5).
#include <lua.hpp>
#include <unistd.h>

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
#include "code/Code_Constant.h"
#include "code/Variable_BuiltIn.h"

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
constexpr const char* kLuaSetup = "names = {} for i = 0, 4999 do names[i] = 'v' .. i _G[names[i]] = i end";

const Workload Workloads[] = {
    {"execute_string: 1e4 one-line calls",
     "var i, s; s = 0; for (i = 0; i < 10000; i += 1) s += execute_string('return argument0 + 1', i); return s",
     "local s = 0 for i = 0, 9999 do s = s + load('local a = ... return a + 1')(i) end return s", 1},
    {"variable_global_get: 5000 names (x20)",
     "var k, i, s; s = 0; repeat (20) for (i = 0; i < 5000; i += 1) s += variable_global_get(global.names[i]); "
     "return s",
     "local s, names = 0, names for k = 1, 20 do for i = 0, 4999 do s = s + _G[names[i]] end end return s", 20},
};
constexpr size_t kWorkloads = std::size(Workloads);

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Timing {
  double seconds;
  double result;
};

BenchInstance Self;
CInstance* SelfInstance() { return reinterpret_cast<CInstance*>(&Self); }

Timing RunOurs(CCode& code) {
  RValue result;
  auto start = std::chrono::steady_clock::now();
  if (!Code_Execute(SelfInstance(), SelfInstance(), &code, result)) std::printf("error: %s\n", Code_ErrorText.c_str());
  return {Seconds(start), result.val};
}

Timing RunLua(lua_State* L, int chunk) {
  auto start = std::chrono::steady_clock::now();
  lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
  if (lua_pcall(L, 0, 1, 0) != LUA_OK) std::printf("lua: %s\n", lua_tostring(L, -1));
  Timing t{Seconds(start), lua_tonumber(L, -1)};
  lua_pop(L, 1);
  return t;
}

// The game: one script per workload, and a create event that makes the names, then runs each
// workload three times and writes "milliseconds result" (the best time) per line before it ends.
std::string GameJson() {
  std::string scripts, code = std::string(kOurSetup) + " var t, r, best; f = file_text_open_write('times.txt'); ";
  for (size_t k = 0; k < kWorkloads; ++k) {
    const std::string name = "scr_w" + std::to_string(k);
    scripts += std::string(k ? ", " : "") + "{\"name\": \"" + name + "\", \"code\": \"" + Workloads[k].ours + "\"}";
    code += "best = 1000000; repeat (3) { t = current_time; r = " + name + "(); best = min(best, current_time - t); } "
            "file_text_write_string(f, string(best) + ' ' + string(r)); file_text_writeln(f); ";
  }
  code += "file_text_close(f); game_end()";
  return "{\"scripts\": [" + scripts + "], \"objects\": [{\"name\": \"obj_bench\", \"events\": [{\"type\": "
         "\"create\", \"actions\": [{\"code\": \"" + code + "\"}]}]}], \"rooms\": [{\"name\": \"rm_bench\", "
         "\"instances\": [{\"object\": \"obj_bench\", \"x\": 0, \"y\": 0}]}]}";
}

bool PackGame(const fs::path& bin, const fs::path& dir) {
  fs::create_directories(dir / "game");
  std::ofstream(dir / "game" / "game.json") << GameJson();
  const std::string cmd = "'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() + "' -o '" +
                          (dir / "game.exe").string() + "'";
  return std::system(cmd.c_str()) == 0;
}

// One run of the packed game: the times and results it wrote, empty when it failed.
std::vector<Timing> RunGame(const fs::path& dir) {
  fs::remove(dir / "times.txt");
  const std::string cmd = "cd '" + dir.string() + "' && ./game.exe >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream in(dir / "times.txt");
  std::vector<Timing> times;
  for (double ms, result; in >> ms >> result;) times.push_back({ms / 1000, result});
  if (times.size() != kWorkloads) return {};
  return times;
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
    std::printf("setup: %s\n", Code_ErrorText.c_str());
    return 1;
  }
  std::vector<std::unique_ptr<CCode>> codes;
  for (const Workload& w : Workloads) {
    codes.push_back(std::make_unique<CCode>(w.ours, false));
    if (!codes.back()->Compile()) {
      std::printf("%s: %s\n", w.name, Code_ErrorText.c_str());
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
  for (const Workload& w : Workloads) {
    if (luaL_loadstring(L, w.lua) != LUA_OK) {
      std::printf("%s: %s\n", w.name, lua_tostring(L, -1));
      return 1;
    }
    chunks.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
  }
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path dir = fs::temp_directory_path() / ("bench_misc_" + std::to_string(getpid()));
  const bool packed = PackGame(bin, dir);
  if (!packed) std::printf("the game could not be packed: no packed-game figures\n");

  std::vector<Timing> ours(kWorkloads, {1e30, 0}), game(kWorkloads, {1e30, 0}), lua(kWorkloads, {1e30, 0});
  auto keep = [](Timing& best, Timing t) {
    if (t.seconds < best.seconds) best = t;
  };
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < kWorkloads; ++k) keep(ours[k], RunOurs(*codes[k]));
    if (packed) {
      std::vector<Timing> run = RunGame(dir);
      if (run.empty()) std::printf("the packed game failed in round %d\n", round + 1);
      for (size_t k = 0; k < run.size(); ++k) keep(game[k], run[k]);
    }
    for (size_t k = 0; k < kWorkloads; ++k) keep(lua[k], RunLua(L, chunks[k]));
  }
  std::printf("%-40s %10s %10s %10s %9s %9s   %s\n", "workload (per pass)", "ours ms", "game ms", "lua ms",
              "ours/lua", "game/lua", "results (ours game lua)");
  for (size_t k = 0; k < kWorkloads; ++k) {
    const bool ran = game[k].seconds < 1e29;
    const double per = Workloads[k].per;
    std::printf("%-40s %10.3f %10.2f %10.3f %9.2f %9.2f   %.0f %.0f %.0f\n", Workloads[k].name,
                ours[k].seconds * 1e3 / per, ran ? game[k].seconds * 1e3 / per : -1.0, lua[k].seconds * 1e3 / per,
                ours[k].seconds / lua[k].seconds, ran ? game[k].seconds / lua[k].seconds : -1.0, ours[k].result,
                game[k].result, lua[k].result);
  }
  lua_close(L);
  fs::remove_all(dir);
  return 0;
}
