#pragma once
// The records through which the script engine reaches the running game (its instances and
// variables, the running event, script calls, constants that need running code), and the
// watchers that keep the compiler's resource names in step with the resource lists; filled once
// at start-up.
void Run_InstallHooks();
