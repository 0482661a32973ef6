// The ds_ built-ins from script code against the same work in Lua 5.4 (tables; a binary heap
// written in Lua for the priority queue), in one run and interleaved: each round runs every
// workload in this process, then in a packed game (gamepack beside this program; the game runs
// each workload three times and keeps its best time, from current_time to the millisecond), then
// in Lua. Best of the rounds; the ratios are our time / Lua's time. Run headless:
// SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null. An argument changes the
// number of rounds (5).
//
// Both sides keep the memory they free (here by mallopt, in the game by glibc's tunables), so the
// figures compare the work: on a virtual machine the page faults of memory fresh from the system
// can cost more than the work itself, and the first run of each side would pay them.
#include <malloc.h>
#include <unistd.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Bench_Script.h"
#include "bench/Bench_Versus.h"
#include "code/Script_Context.h"

namespace fs = std::filesystem;

namespace {

struct Workload {
  const char* name;
  const char* ours;
  const char* lua;
};

// The map's keys are spread over a million, so that Lua's table hashes them; the keys 0 to 10^5 - 1
// (the second map) are the part of Lua's table that is a plain array. Finds go in another order.
const Workload Workloads[] = {
    {"map: 1e5 add, 1e5 find",
     "var m, i, s; m = ds_map_create(); for (i = 0; i < 100000; i += 1) ds_map_add(m, (i * 7919) "
     "mod 1000003, i); "
     "s = 0; for (i = 0; i < 100000; i += 1) s += ds_map_find_value(m, (((i * 4999) mod 100000) * "
     "7919) mod 1000003); "
     "ds_map_destroy(m); return s",
     "local m = {} for i = 0, 99999 do m[(i * 7919) % 1000003] = i end "
     "local s = 0 for i = 0, 99999 do s = s + m[(((i * 4999) % 100000) * 7919) % 1000003] end "
     "return s"},
    {"map, keys 0..1e5-1 (Lua: array)",
     "var m, i, s; m = ds_map_create(); for (i = 0; i < 100000; i += 1) ds_map_add(m, (i * 7919) "
     "mod 100000, i); "
     "s = 0; for (i = 0; i < 100000; i += 1) s += ds_map_find_value(m, i); ds_map_destroy(m); "
     "return s",
     "local m = {} for i = 0, 99999 do m[(i * 7919) % 100000] = i end "
     "local s = 0 for i = 0, 99999 do s = s + m[i] end return s"},
    {"priority: 1e4 add, delete-min",
     "var p, i, s; p = ds_priority_create(); for (i = 0; i < 10000; i += 1) ds_priority_add(p, i, "
     "(i * 7919) mod 10007); "
     "s = 0; while (!ds_priority_empty(p)) s += ds_priority_delete_min(p); ds_priority_destroy(p); "
     "return s",
     "local heap, prio, n = {}, {}, 0 "
     "local function push(v, p) n = n + 1 local k = n "
     "  while k > 1 do local up = k // 2 if prio[up] <= p then break end heap[k] = heap[up] "
     "prio[k] = prio[up] k = up end "
     "  heap[k] = v prio[k] = p end "
     "local function pop() local top, lv, lp = heap[1], heap[n], prio[n] heap[n] = nil prio[n] = "
     "nil n = n - 1 "
     "  if n > 0 then local k = 1 while true do local c = 2 * k if c > n then break end "
     "    if c < n and prio[c + 1] < prio[c] then c = c + 1 end if prio[c] >= lp then break end "
     "    heap[k] = heap[c] prio[k] = prio[c] k = c end heap[k] = lv prio[k] = lp end return top "
     "end "
     "for i = 0, 9999 do push(i, (i * 7919) % 10007) end local s = 0 while n > 0 do s = s + pop() "
     "end return s"},
    {"list: 1e6 mixed calls",
     "var l, i, s; l = ds_list_create(); s = 0; for (i = 0; i < 250000; i += 1) { ds_list_add(l, "
     "i); "
     "s += ds_list_find_value(l, i div 2); ds_list_replace(l, i div 3, i); s += ds_list_size(l); } "
     "ds_list_destroy(l); return s",
     "local l = {} local s = 0 for i = 0, 249999 do l[#l + 1] = i s = s + l[i // 2 + 1] l[i // 3 + "
     "1] = i "
     "s = s + #l end return s"},
};
constexpr size_t kWorkloads = std::size(Workloads);

BenchInstance Self;
CInstance* SelfInstance() { return reinterpret_cast<CInstance*>(&Self); }

// The game: one script per workload, and a create event that runs each three times and writes
// "milliseconds result" (the best time) per line before it ends the game.
std::string GameJson() {
  std::string scripts, code = "var t, r, k, best; f = file_text_open_write('times.txt'); ";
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
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  Bench_Setup();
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
  std::vector<int> chunks;
  for (const Workload& w : Workloads)
    if (!LoadLua(L, w.name, w.lua, chunks)) return 1;
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path dir = fs::temp_directory_path() / ("bench_ds_" + std::to_string(getpid()));
  const bool packed = PackGame(bin, dir, GameJson());
  if (!packed) std::printf("the game could not be packed: no packed-game figures\n");

  std::vector<Timing> ours(kWorkloads, {1e30, 0}), game(kWorkloads, {1e30, 0}),
      lua(kWorkloads, {1e30, 0});
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < kWorkloads; ++k) Keep(ours[k], RunOurs(SelfInstance(), *codes[k]));
    if (packed)
      KeepGameRound(dir, game, round,
                    "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_"
                    "threshold=536870912");
    for (size_t k = 0; k < kWorkloads; ++k) Keep(lua[k], RunLua(L, chunks[k]));
  }
  std::printf("%-32s %10s %10s %10s %9s %9s   %s\n", "workload", "ours ms", "game ms", "lua ms",
              "ours/lua", "game/lua", "results (ours game lua)");
  for (size_t k = 0; k < kWorkloads; ++k) {
    const bool ran = game[k].seconds < 1e29;
    std::printf("%-32s %10.2f %10.0f %10.2f %9.2f %9.2f   %.0f %.0f %.0f\n", Workloads[k].name,
                ours[k].seconds * 1e3, ran ? game[k].seconds * 1e3 : -1.0, lua[k].seconds * 1e3,
                ours[k].seconds / lua[k].seconds, ran ? game[k].seconds / lua[k].seconds : -1.0,
                ours[k].result, game[k].result, lua[k].result);
  }
  lua_close(L);
  fs::remove_all(dir);
  return 0;
}
