#pragma once
// What the benchmarks that set game code against Lua 5.4 share: timing a run of either, keeping
// the best, and packing and running a game that writes its own times into "times.txt".
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "code/Code_Exec.h"
#include "code/Script_Context.h"

struct Timing {
  double seconds = 1e30;
  double result = 0;
};

inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void Keep(Timing& best, Timing t) {
  if (t.seconds < best.seconds) best = t;
}

inline Timing RunOurs(CInstance* self, const CCode& code) {
  RValue result;
  auto start = std::chrono::steady_clock::now();
  if (!Code_Execute(self, self, &code, result))
    std::printf("error: %s\n", Script().Code_ErrorText.c_str());
  return {Seconds(start), result.val};
}

inline Timing RunLua(lua_State* L, int chunk) {
  auto start = std::chrono::steady_clock::now();
  lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
  if (lua_pcall(L, 0, 1, 0) != LUA_OK) std::printf("lua: %s\n", lua_tostring(L, -1));
  Timing t{Seconds(start), lua_tonumber(L, -1)};
  lua_pop(L, 1);
  return t;
}

// Loads the Lua text of workload name as a chunk kept in the registry and appends its reference
// to chunks; false, with the error printed, when it does not load.
inline bool LoadLua(lua_State* L, const char* name, const char* text, std::vector<int>& chunks) {
  if (luaL_loadstring(L, text) != LUA_OK) {
    std::printf("%s: %s\n", name, lua_tostring(L, -1));
    return false;
  }
  chunks.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
  return true;
}

// Packs the game description json into dir/game.exe with the gamepack beside this program (in
// bin); false when that fails.
inline bool PackGame(const std::filesystem::path& bin, const std::filesystem::path& dir,
                     const std::string& json) {
  std::filesystem::create_directories(dir / "game");
  std::ofstream(dir / "game" / "game.json") << json;
  const std::string cmd = "'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() +
                          "' -o '" + (dir / "game.exe").string() + "'";
  return std::system(cmd.c_str()) == 0;
}

// One run of the packed game, with `env` (assignments) before it: the "milliseconds result"
// lines it wrote, empty when it failed or wrote other than `expected` lines.
inline std::vector<Timing> RunGame(const std::filesystem::path& dir, size_t expected,
                                   const std::string& env = "") {
  std::filesystem::remove(dir / "times.txt");
  const std::string cmd = "cd '" + dir.string() + "' && " + env + " ./game.exe >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream in(dir / "times.txt");
  std::vector<Timing> times;
  for (double ms, result; in >> ms >> result;) times.push_back({ms / 1000, result});
  if (times.size() != expected) return {};
  return times;
}

// One round of the packed game: each figure kept in game when better; a failed run is told.
inline void KeepGameRound(const std::filesystem::path& dir, std::vector<Timing>& game, int round,
                          const std::string& env = "") {
  std::vector<Timing> run = RunGame(dir, game.size(), env);
  if (run.empty()) std::printf("the packed game failed in round %d\n", round + 1);
  for (size_t k = 0; k < run.size(); ++k) Keep(game[k], run[k]);
}
