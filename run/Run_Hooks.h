#pragma once
// The records through which the script engine reaches the running game (its instances and
// variables, the running event, script calls, constants that need running code), filled once at
// start-up.
void Run_InstallHooks();
