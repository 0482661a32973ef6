// Outside-library calls: 10^6 calls of a function of 4 reals and of a (string, real) function
// through DLL_Call, against Lua 5.4 calling the same functions through C functions it registers
// and LOVE 11 calling them through its FFI. The same calls also run from the code of a packed
// game (gamepack beside this program) whose extension package binds the functions, with the
// game's bare loop timed too, for the interpreter's share. Rounds are interleaved; each figure is
// the best round in nanoseconds per call. Allocations inside our calls are counted by operator
// new.
#include <lua.hpp>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "code/Code_Main.h"
#include "media/Media_Context.h"
#include "media/Support_DLL.h"

namespace {

// The replaced operator new near the end of the file raises this for the whole process. The timed
// functions read it just before and after their loops and keep the difference, so allocations
// elsewhere don't count.
long Allocations = 0;

// The Lua loops and the packed game's script spell this count out as 1000000 while their times are
// divided by kCalls, so the numbers must change together. LOVE gets the count through the CALLS
// variable.
constexpr int kCalls = 1000000;
constexpr int kRounds = 5;

using Add4 = double (*)(double, double, double, double);
using LengthPlus = double (*)(const char*, double);
// Null until main copies both addresses from DLL_Functions, at the ids DLL_Call is given. The
// direct and the Lua calls go through these pointers.
Add4 AddEntry = nullptr;
LengthPlus LengthEntry = nullptr;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Figure {
  double best_ns = 1e300;
  double checksum = 0;
  // Keeps the lowest time of the rounds but the checksum of the latest one. Times of 50, 47 and 52
  // ns leave 47.
  void Take(double ns, double sum) {
    best_ns = std::min(best_ns, ns);
    checksum = sum;
  }
};

// ---- ours ----
int32_t AddId = -1, LengthId = -1;
// Index 0 is for the four reals, 1 for the string and real. Each round overwrites its entry, so
// the table and the exit code report the last round.
long OurAllocations[2] = {};

void OursReal4(Figure& figure) {
  // Arguments and result are built once, before the counter is read and the clock starts. The loop
  // then changes just the first number, so building values is not charged to DLL_Call.
  RValue args[4] = {Code_Real(0), Code_Real(1), Code_Real(2), Code_Real(3)};
  RValue result;
  double sum = 0;
  const long before = Allocations;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= kCalls; i++) {
    args[0].val = i;
    DLL_Call(AddId, 4, args, result);
    sum += result.val;
  }
  const double s = Seconds(t0);
  OurAllocations[0] = Allocations - before;
  // Seconds become nanoseconds per call: 0.05 s over 1000000 calls is 0.05 * 1e9 / 1e6 = 50 ns.
  figure.Take(s * 1e9 / kCalls, sum);
}

void OursStringReal(Figure& figure) {
  RValue args[2] = {Code_String("hello"), Code_Real(0)};
  RValue result;
  double sum = 0;
  const long before = Allocations;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= kCalls; i++) {
    args[1].val = i;
    DLL_Call(LengthId, 2, args, result);
    sum += result.val;
  }
  const double s = Seconds(t0);
  OurAllocations[1] = Allocations - before;
  figure.Take(s * 1e9 / kCalls, sum);
}

// ---- plain C calls, for the cost of the call itself ----
void DirectReal4(Figure& figure) {
  // Reading the pointer from a volatile on each pass keeps the compiler from assuming which
  // function it holds, so every pass makes a real indirect call.
  volatile Add4 entry = AddEntry;
  double sum = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= kCalls; i++) sum += entry(i, 1, 2, 3);
  figure.Take(Seconds(t0) * 1e9 / kCalls, sum);
}

void DirectStringReal(Figure& figure) {
  volatile LengthPlus entry = LengthEntry;
  double sum = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= kCalls; i++) sum += entry("hello", i);
  figure.Take(Seconds(t0) * 1e9 / kCalls, sum);
}

// ---- Lua 5.4 ----
int LuaAdd4(lua_State* L) {
  // The luaL_check functions raise a Lua error on an argument of the wrong type, which lua_pcall
  // in RunLua catches. Returning 1 tells Lua that one value on the stack is the result.
  lua_pushnumber(L, AddEntry(luaL_checknumber(L, 1), luaL_checknumber(L, 2), luaL_checknumber(L, 3),
                             luaL_checknumber(L, 4)));
  return 1;
}

int LuaLengthPlus(lua_State* L) {
  lua_pushnumber(L, LengthEntry(luaL_checkstring(L, 1), luaL_checknumber(L, 2)));
  return 1;
}

// Compiles the chunk before the clock starts, so only its execution is timed. lua_pcall replaces
// the function with one number, the checksum, and popping that leaves the stack level for the next
// round on the same state. An error ends the program.
void RunLua(lua_State* L, const char* code, Figure& figure) {
  if (luaL_loadstring(L, code) != LUA_OK) {
    std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
    std::exit(1);
  }
  const auto t0 = std::chrono::steady_clock::now();
  if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
    std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
    std::exit(1);
  }
  const double s = Seconds(t0);
  figure.Take(s * 1e9 / kCalls, lua_tonumber(L, -1));
  lua_pop(L, 1);
}

// Copying the global function into a local first keeps a lookup in the table of globals out of
// each pass.
const char* const kLuaReal4 =
    "local add4, s = add4, 0 for i = 1, 1000000 do s = s + add4(i, 1, 2, 3) end return s";
const char* const kLuaStringReal =
    "local f, s = length_plus, 0 for i = 1, 1000000 do s = s + f('hello', i) end return s";

// ---- LOVE 11, in its own process ----
bool LoveRound(const std::filesystem::path& game, Figure& real4, Figure& string_real) {
  const std::string command = "love '" + game.string() + "' 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  char line[256];
  int seen = 0;
  while (std::fgets(line, sizeof line, p)) {
    char name[32];
    double ns, sum;
    // Lines other than a name and two numbers are skipped. The width 31 leaves room for the
    // terminating zero in name. The time is taken unscaled, so the Lua side must print nanoseconds
    // per call.
    if (std::sscanf(line, "%31s %lf %lf", name, &ns, &sum) != 3) continue;
    Figure& figure = std::string(name) == "real4" ? real4 : string_real;
    figure.Take(ns, sum);
    seen++;
  }
  // pclose comes first so that the pipe is closed even when too few lines arrived. A round counts
  // as run only with exit status 0 and exactly two figures.
  return pclose(p) == 0 && seen == 2;
}

// Builds a directory that LOVE can run, with the benchmark script under the name main.lua. The
// process id in the path keeps simultaneous runs apart; main removes the directory after the
// rounds.
std::filesystem::path LoveGame() {
  auto dir =
      std::filesystem::temp_directory_path() / ("bench_dll_love_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(BENCH_DLL_LUA, dir / "main.lua",
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir / "conf.lua")
      << "function love.conf(t)\n  t.window = false\n"
         "  for _, m in ipairs({'audio', 'graphics', 'image', 'joystick',"
         " 'keyboard', 'mouse', 'physics', 'sound', 'touch', 'video',"
         " 'window'}) do t.modules[m] = false end\nend\n";
  return dir;
}

// ---- a packed game, in its own process ----
const char* const kGameCode = R"(
f = file_text_open_write(parameter_string(1))
n = 1000000
s = 0 t = current_time
for (i = 1; i <= n; i += 1) s += ext_add4(i, 1, 2, 3)
file_text_write_string(f, 'real4 ' + string(current_time - t) + ' ' + string(s)) file_text_writeln(f)
s = 0 t = current_time
for (i = 1; i <= n; i += 1) s += ext_length_plus('hello', i)
file_text_write_string(f, 'string_real ' + string(current_time - t) + ' ' + string(s)) file_text_writeln(f)
s = 0 t = current_time
for (i = 1; i <= n; i += 1) s += i
file_text_write_string(f, 'loop ' + string(current_time - t) + ' ' + string(s)) file_text_writeln(f)
file_text_close(f)
game_end()
)";

// Writes the game's sources, packs them with gamepack and returns the directory that holds
// game.exe. An empty path means that packing failed; the directory is then already gone and main
// skips the game rounds.
std::filesystem::path PackedGame(const std::filesystem::path& fixture) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("bench_dll_game_" + std::to_string(getpid()));
  fs::create_directories(dir / "game");
  fs::copy_file(fixture, dir / "game" / "fixture.dll", fs::copy_options::overwrite_existing);
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // gamepack reads it.
  std::ofstream(dir / "game" / "calls.txt") << kGameCode;
  // In the function entries, name is what the script calls and external is the symbol in the
  // library. The create event runs the whole measurement.
  std::ofstream(dir / "game" / "game.json") << R"json({
    "extensions": [{"name": "bench", "files": [{"file": "fixture.dll", "kind": "library", "functions": [
      {"name": "ext_add4", "external": "fixture_add4", "args": ["real", "real", "real", "real"]},
      {"name": "ext_length_plus", "external": "fixture_length_plus", "args": ["string", "real"]}]}]}],
    "scripts": [{"name": "scr_calls", "file": "calls.txt"}],
    "objects": [{"name": "obj_bench", "events": [{"type": "create", "actions": [{"code": "scr_calls()"}]}]}],
    "rooms": [{"name": "rm_bench", "instances": [{"object": "obj_bench", "x": 0, "y": 0}]}]})json";
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const std::string command = "'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() +
                              "' -o '" + (dir / "game.exe").string() + "'";
  if (std::system(command.c_str()) != 0) {
    fs::remove_all(dir);
    return {};
  }
  return dir;
}

// The game's milliseconds per workload become nanoseconds per call.
bool GameRound(const std::filesystem::path& dir, Figure& real4, Figure& string_real, Figure& loop) {
  const std::string out = (dir / "figures.txt").string();
  const std::string command = "cd '" + dir.string() + "' && ./game.exe '" + out + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return false;
  std::ifstream in(out);
  std::string name;
  double ms, sum;
  int seen = 0;
  while (in >> name >> ms >> sum) {
    Figure& figure = name == "real4" ? real4 : name == "string_real" ? string_real : loop;
    // With 1000000 calls, one millisecond in total is one nanosecond per call: 250 ms gives 250 *
    // 1e6 / 1e6 = 250 ns.
    figure.Take(ms * 1e6 / kCalls, sum);
    seen++;
  }
  return seen == 3;
}

void Row(const char* name, const Figure& ours, const Figure& direct, const Figure& lua,
         const Figure& love, bool love_ran, long allocations) {
  std::printf("%-14s %10.2f %10.2f %10.2f", name, ours.best_ns, direct.best_ns, lua.best_ns);
  if (love_ran)
    std::printf(" %10.2f", love.best_ns);
  else
    std::printf(" %10s", "-");
  std::printf(" %10.2f %12.3f   %.0f / %.0f / %.0f\n", ours.best_ns / lua.best_ns,
              static_cast<double>(allocations) / kCalls, ours.checksum, lua.checksum,
              love_ran ? love.checksum : 0.0);
}

}  // namespace

// malloc(0) may return null, which operator new must not, so a request for 0 bytes asks for 1. The
// default operator new[] calls this one, so arrays are counted too.
void* operator new(std::size_t size) {
  Allocations++;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main() {
  RMedia& m = Media();
  const std::filesystem::path fixture(DLL_FIXTURE_FILE);
  m.DLL_Folder = fixture.parent_path().string();
  const int32_t reals[4] = {ty_real, ty_real, ty_real, ty_real};
  const int32_t string_real[2] = {ty_string, ty_real};
  AddId = DLL_Define(fixture.filename(), "fixture_add4", dll_cdecl, 4, reals, ty_real);
  LengthId =
      DLL_Define(fixture.filename(), "fixture_length_plus", dll_cdecl, 2, string_real, ty_real);
  if (AddId < 0 || LengthId < 0) {
    std::fprintf(stderr, "cannot define the functions of %s\n", fixture.c_str());
    return 1;
  }
  AddEntry = reinterpret_cast<Add4>(m.DLL_Functions[AddId].function_addr);
  LengthEntry = reinterpret_cast<LengthPlus>(m.DLL_Functions[LengthId].function_addr);

  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "add4", LuaAdd4);
  lua_register(L, "length_plus", LuaLengthPlus);

  const std::filesystem::path game = LoveGame();
  // Child processes copy the environment when they start, so this must precede the first
  // LoveRound. A last argument of 1 replaces an existing value; 0 keeps SDL drivers the user has
  // chosen.
  setenv("DLL_FIXTURE", fixture.c_str(), 1);
  setenv("CALLS", std::to_string(kCalls).c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  const std::filesystem::path packed = PackedGame(fixture);
  Figure ours[2], direct[2], lua[2], love[2], in_game[3];
  bool love_ran = true, game_ran = !packed.empty();
  for (int round = 0; round < kRounds; round++) {
    OursReal4(ours[0]);
    DirectReal4(direct[0]);
    RunLua(L, kLuaReal4, lua[0]);
    OursStringReal(ours[1]);
    DirectStringReal(direct[1]);
    RunLua(L, kLuaStringReal, lua[1]);
    // One failed round clears the flag for good: later rounds skip LOVE, and its column shows a
    // dash even if an earlier round succeeded. The packed game's flag works the same way.
    if (love_ran) love_ran = LoveRound(game, love[0], love[1]);
    if (game_ran) game_ran = GameRound(packed, in_game[0], in_game[1], in_game[2]);
  }
  std::filesystem::remove_all(game);
  if (!packed.empty()) std::filesystem::remove_all(packed);
  lua_close(L);

  std::printf("%d calls per round, best of %d interleaved rounds, ns per call\n", kCalls, kRounds);
  std::printf("%-14s %10s %10s %10s %10s %10s %12s   %s\n", "workload", "ours", "direct C",
              "lua 5.4", "love ffi", "ours/lua", "allocs/call", "checksums ours / lua / love");
  Row("4 reals", ours[0], direct[0], lua[0], love[0], love_ran, OurAllocations[0]);
  Row("string, real", ours[1], direct[1], lua[1], love[1], love_ran, OurAllocations[1]);
  // Taking the bare loop from a call figure leaves roughly the cost of the call itself: 300 ns
  // less 100 ns is 200 ns.
  if (game_ran) {
    std::printf(
        "from a packed game's code: 4 reals %.2f, string, real %.2f, the bare loop %.2f"
        " ns per call (checksums %.0f / %.0f)\n",
        in_game[0].best_ns, in_game[1].best_ns, in_game[2].best_ns, in_game[0].checksum,
        in_game[1].checksum);
  } else {
    std::printf("the packed game did not run: no packed-game figures\n");
  }
  DLL_Finalize();
  // Exit code 2 means that our calls allocated in the last round, and a single allocation in a
  // million calls is enough. Code 1 stands for a failed setup.
  return OurAllocations[0] == 0 && OurAllocations[1] == 0 ? 0 : 2;
}
