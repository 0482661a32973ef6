#pragma once
// The game that random programs run in: a few resources of every kind for them to name, two plain
// objects and the driver in two rooms, and the programs as its scripts. The driver runs the
// programs in order, ten from each of its step and draw events, taking the index of the next one
// from the game's own registry key, where no program can reach it: a restart, a loaded game, a
// replaced driver or a run that ended early goes on where it was. A driver that is destroyed
// makes its replacement. The game runs in secure mode.
#include <cstdint>
#include <string>
#include <vector>

#include "code/Code_Constant.h"

struct RFuzzResource {
  RResourceKind kind;
  const char* name;
};
// In the order of their lists.
inline constexpr RFuzzResource ScriptFuzz_Resources[] = {
    {rkObject, "obj_a"}, {rkObject, "obj_b"},  {rkObject, "obj_driver"}, {rkSprite, "spr_a"},
    {rkSprite, "spr_b"}, {rkSound, "snd_a"},   {rkBackground, "bk_a"},   {rkPath, "pth_a"},
    {rkFont, "fnt_a"},   {rkTimeLine, "tl_a"}, {rkRoom, "rm_a"},         {rkRoom, "rm_b"}};

inline constexpr int32_t ScriptFuzz_GameId = 77;
// The game's registry key, and its value that holds the index of the next program to run.
inline constexpr const char* ScriptFuzz_Key = "\\Software\\Corvane\\77";
inline constexpr const char* ScriptFuzz_NextValue = "rp_next";

// Writes the game into folder/game and packs it into folder/game.exe with the gamepack of bin.
// False, with what went wrong in error, when that fails.
bool ScriptFuzz_PackGame(const std::string& bin, const std::string& folder,
                         const std::vector<std::string>& programs, std::string& error);
