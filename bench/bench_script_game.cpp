// Script code against Lua 5.4 on the same work, in one run and interleaved: each round runs every
// workload in this process (on an instance of no room), then in a packed game (gamepack beside
// this program; the game runs each workload three times and keeps its best time, from
// current_time to the millisecond), then in Lua. Best of the rounds; the ratios are our time /
// Lua's time, with their geometric mean. A second table runs string_char_at over every character
// of strings of growing length, in this process and in the game: the time per character stays
// flat when the loop is linear. Run headless:
// SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null. Arguments: the number of
// rounds (3), a word that picks the workloads whose name contains it, the longest string of the
// character loop (10^6).
#include <unistd.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/Bench_Versus.h"
#include "code/Code_Constant.h"
#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "code/builtins/Variable_BuiltIn.h"
#include "functions/Function_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Hooks.h"
#include "run/World_Context.h"
#include "runner/application/Runner_Error.h"
#include "runner/resources/Script_Main.h"

namespace fs = std::filesystem;

namespace {

struct Workload {
  const char* name;
  const char* ours;
  const char* lua;
};

// Lua's side is written as a Lua programmer would write the same work: while loops on floats
// where ours are for loops, tables for arrays, table.concat for building a string.
const Workload Workloads[] = {
    {"locals, 1e7 steps", "var i, s; s = 0; for (i = 0; i < 10000000; i += 1) s += i * i; return s",
     "local s = 0.0 local i = 0.0 while i < 10000000.0 do s = s + i * i i = i + 1.0 end return s"},
    {"globals, 1e7 steps",
     "global.s = 0; for (global.i = 0; global.i < 10000000; global.i += 1) global.s += global.i * "
     "global.i; "
     "return global.s",
     "s = 0.0 i = 0.0 while i < 10000000.0 do s = s + i * i i = i + 1.0 end return s"},
    {"instance, 1e7 steps", "s = 0; for (i = 0; i < 10000000; i += 1) s += i * i; return s",
     "local self = {} self.s = 0.0 self.i = 0.0 while self.i < 10000000.0 do self.s = self.s + "
     "self.i * self.i "
     "self.i = self.i + 1.0 end return self.s"},
    {"fib(32), scripts", "return fib(32)",
     "local function fib(n) if n < 2.0 then return n end return fib(n - 1.0) + fib(n - 2.0) end "
     "return fib(32.0)"},
    // one index stays below 32000: 100 passes over 25,000 elements
    {"1-D array 100x25000",
     "var i, k, s; s = 0; repeat (100) { for (i = 0; i < 25000; i += 1) a[i] = i; "
     "for (i = 0; i < 25000; i += 1) s += a[i]; } return s",
     "local s = 0.0 for k = 1, 100 do local a = {} local i = 0.0 while i < 25000.0 do a[i] = i i = "
     "i + 1.0 end "
     "i = 0.0 while i < 25000.0 do s = s + a[i] i = i + 1.0 end end return s"},
    {"2-D array 1000x1000",
     "var i, j, s; for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) b[i, j] = i + j; s "
     "= 0; "
     "for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) s += b[i, j]; return s",
     "local b = {} local i = 0.0 while i < 1000.0 do local r = {} b[i] = r local j = 0.0 while j < "
     "1000.0 do "
     "r[j] = i + j j = j + 1.0 end i = i + 1.0 end local s = 0.0 i = 0.0 while i < 1000.0 do local "
     "r = b[i] "
     "local j = 0.0 while j < 1000.0 do s = s + r[j] j = j + 1.0 end i = i + 1.0 end return s"},
    {"string of 2e6 pieces", "var s; s = ''; repeat (2000000) s += 'ab'; return string_length(s)",
     "local t = {} for k = 1, 2000000 do t[#t + 1] = 'ab' end return #table.concat(t)"},
    {"sqrt/abs, 3e6 steps",
     "var i, s; s = 0; for (i = 0; i < 3000000; i += 1) s += sqrt(i) + abs(-i); return s",
     "local s = 0.0 local i = 0.0 while i < 3000000.0 do s = s + math.sqrt(i) + math.abs(-i) i = i "
     "+ 1.0 end return s"},
    {"switch over i mod 8, 3e6",
     "var i, s; s = 0; for (i = 0; i < 3000000; i += 1) switch (i mod 8) { case 0: s += 1; break; "
     "case 1: s += 2; "
     "break; case 2: s += 3; break; case 3: s += 4; break; case 4: s += 5; break; case 5: s += 6; "
     "break; "
     "case 6: s += 7; break; default: s += 8; } return s",
     "local s = 0.0 local i = 0.0 while i < 3000000.0 do local m = i % 8.0 if m == 0.0 then s = s "
     "+ 1.0 "
     "elseif m == 1.0 then s = s + 2.0 elseif m == 2.0 then s = s + 3.0 elseif m == 3.0 then s = s "
     "+ 4.0 "
     "elseif m == 4.0 then s = s + 5.0 elseif m == 5.0 then s = s + 6.0 elseif m == 6.0 then s = s "
     "+ 7.0 "
     "else s = s + 8.0 end i = i + 1.0 end return s"},
};
constexpr size_t kWorkloads = std::size(Workloads);
constexpr const char* kFib =
    "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2)";

// string_char_at over every character of a string of n characters, in a local and in an instance
// variable; the sum of the characters' codes.
constexpr int kLengths[] = {15625, 31250, 62500, 125000, 250000, 500000, 1000000};
const char* const kCharLoop =
    "var s, i, n, c; s = string_repeat('ab', argument0 div 2); t = s; c = 0; n = string_length(s); "
    "for (i = 1; i <= n; i += 1) c += ord(string_char_at(s, i)) + ord(string_char_at(t, i)); "
    "return c";

CInstance* Self() {
  static CInstance self(0, 0, 0, 0);
  return &self;
}

// The scripts fib, scr_w<k> (the workloads) and scr_chars (the character loop).
void AddScripts() {
  auto add = [](const std::string& name, const std::string& text) {
    auto script = std::make_unique<CScript>();
    script->s_text = text;
    World().Script_List.Append(std::move(script), name);
  };
  add("fib", kFib);
  add("scr_chars", kCharLoop);
}

// The game: the same scripts, and a create event that runs each workload three times and writes
// "milliseconds result" (the best time) per line, then the character loop once per length,
// before it ends the game.
std::string GameJson(const std::vector<size_t>& picked, const std::vector<int>& lengths) {
  std::string scripts = "{\"name\": \"fib\", \"code\": \"" + std::string(kFib) +
                        "\"}, {\"name\": \"scr_chars\", "
                        "\"code\": \"" +
                        kCharLoop + "\"}";
  std::string code = "var t, r, k, best; f = file_text_open_write('times.txt'); ";
  for (size_t k : picked) {
    const std::string name = "scr_w" + std::to_string(k);
    scripts += ", {\"name\": \"" + name + "\", \"code\": \"" + Workloads[k].ours + "\"}";
    code += "best = 1000000; repeat (3) { t = current_time; r = " + name +
            "(); best = min(best, current_time - t); } "
            "file_text_write_string(f, string(best) + ' ' + string_format(r, 0, 0)); "
            "file_text_writeln(f); ";
  }
  for (int n : lengths)
    code += "t = current_time; r = scr_chars(" + std::to_string(n) +
            "); "
            "file_text_write_string(f, string(current_time - t) + ' ' + string(r)); "
            "file_text_writeln(f); ";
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
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const char* only = argc > 2 ? argv[2] : "";
  const long longest = argc > 3 ? std::atol(argv[3]) : 1000000;
  Code_Constant_Init();
  Variable_BuiltIn_Init();
  Function_RegisterAll();
  Run_InstallHooks();
  Runner_InstallErrorHooks();
  Variable_InitGlobals();
  AddScripts();
  if (!Script_CompileAll()) {
    std::printf("scripts: %s\n", Script().Code_ErrorText.c_str());
    return 1;
  }
  std::vector<size_t> picked;
  for (size_t k = 0; k < kWorkloads; ++k)
    if (std::strstr(Workloads[k].name, only)) picked.push_back(k);
  std::vector<std::unique_ptr<CCode>> codes;
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::vector<int> chunks;
  for (size_t k : picked) {
    codes.push_back(std::make_unique<CCode>(Workloads[k].ours, false));
    if (!codes.back()->Compile()) {
      std::printf("%s: %s\n", Workloads[k].name, Script().Code_ErrorText.c_str());
      return 1;
    }
    if (!LoadLua(L, Workloads[k].name, Workloads[k].lua, chunks)) return 1;
  }
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path dir =
      fs::temp_directory_path() / ("bench_script_game_" + std::to_string(getpid()));
  std::vector<int> lengths;
  for (int length : kLengths)
    if (length <= longest) lengths.push_back(length);
  const bool packed = PackGame(bin, dir, GameJson(picked, lengths));
  if (!packed) std::printf("the game could not be packed: no packed-game figures\n");

  const size_t n = picked.size(), m = lengths.size();
  std::vector<Timing> ours(n), game(n + m), lua(n), chars(m);
  CCode charCall("return scr_chars(argument0)", false);
  charCall.Compile();
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < n; ++k) Keep(ours[k], RunOurs(Self(), *codes[k]));
    for (size_t k = 0; k < m; ++k) {
      Script().Code_Arguments[0] = Code_Real(lengths[k]);
      Keep(chars[k], RunOurs(Self(), charCall));
    }
    if (packed) KeepGameRound(dir, game, round);
    for (size_t k = 0; k < n; ++k) Keep(lua[k], RunLua(L, chunks[k]));
  }
  std::printf("%-28s %9s %9s %9s %9s %9s   %s\n", "workload", "ours ms", "game ms", "lua ms",
              "ours/lua", "game/lua", "results (ours game lua)");
  double logOurs = 0, logGame = 0, worstOurs = 0, worstGame = 0;
  for (size_t k = 0; k < n; ++k) {
    const double ro = ours[k].seconds / lua[k].seconds, rg = game[k].seconds / lua[k].seconds;
    logOurs += std::log(ro);
    logGame += std::log(rg);
    worstOurs = std::max(worstOurs, ro);
    worstGame = std::max(worstGame, rg);
    std::printf("%-28s %9.1f %9.0f %9.1f %9.2f %9.2f   %.0f %.0f %.0f\n", Workloads[picked[k]].name,
                ours[k].seconds * 1e3, game[k].seconds * 1e3, lua[k].seconds * 1e3, ro, rg,
                ours[k].result, game[k].result, lua[k].result);
  }
  if (n > 0)
    std::printf("geometric mean: ours/lua %.2f (worst %.2f), game/lua %.2f (worst %.2f)\n",
                std::exp(logOurs / static_cast<double>(n)), worstOurs,
                std::exp(logGame / static_cast<double>(n)), worstGame);
  std::printf("\n%-28s %9s %9s %12s %12s\n", "string_char_at, 2 per char", "ours ms", "game ms",
              "ours ns/char", "game ns/char");
  for (size_t k = 0; k < m; ++k) {
    const double c = lengths[k];
    std::printf("%-28d %9.1f %9.0f %12.1f %12.1f\n", lengths[k], chars[k].seconds * 1e3,
                game[n + k].seconds * 1e3, chars[k].seconds / c * 1e9,
                game[n + k].seconds / c * 1e9);
  }
  lua_close(L);
  if (!std::getenv("BENCH_KEEP")) fs::remove_all(dir);
  return 0;
}
