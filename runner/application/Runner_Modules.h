#pragma once
// The initialization of the program's modules, before any game is loaded, in one table: the
// runner takes every step of it, gamepack and the test programs the steps they need.

// Who starts the modules: the runner; gamepack, whose compiler sees the built-in tables as the
// runner has them; a test program of the game world and above, which has the runner's hooks.
enum class TModulesFor { Runner, GamePack, Tests };

void Runner_InitModules(TModulesFor program);
