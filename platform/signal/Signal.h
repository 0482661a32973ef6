#pragma once
// Interrupt and termination signals. The first asks the application to quit: the message pump
// then calls its quit handler. Any later one ends the process at once, as that signal would,
// after removing what was marked to go on such an abort: a run stuck in a loop that never pumps
// can still be ended, and leaves nothing of its own behind.
#include <string>

void Signal_Install();
// True once for every request to quit that came since the last call.
bool Signal_TakeQuitRequest();
// Files, and folders with everything in them, removed when a further signal aborts the run; a
// path removed in the normal way is forgotten again.
void Signal_RemoveOnAbort(const std::string& path);
void Signal_KeepOnAbort(const std::string& path);
