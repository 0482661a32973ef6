#pragma once
// The signals that end a program: interrupt, termination, hang-up (the terminal closed) and quit.
// They all act alike; what the first one does depends on the application's phase:
// - Starting (loading, preparing: no game code has run): it ends the process at once;
// - Running: it stops the running game code at its next statement, loop turn or wait, and asks
//   the application to quit, which ends the game through its game-end events; code that has not
//   stopped five seconds later (a built-in that never looks) is not waited for;
// - Ending (the game-end events): those get two seconds;
// - ShuttingDown (after them, while the runner frees what it holds): that gets ten, since a slow
//   machine may take more than two to free a large game.
// Any later signal, and an end or shut-down that runs past its time, ends the process at once, as
// that first signal would, after removing what was marked to go on such an abort: a run stuck where
// nothing checks can still be ended, and leaves nothing of its own behind.
#include <atomic>
#include <cstdint>
#include <string>

enum class TSignalPhase { Starting, Running, Ending, ShuttingDown };

void Signal_Install();
void Signal_SetPhase(TSignalPhase phase);

// True once for every request to quit that came since the last call.
bool Signal_TakeQuitRequest();
// Ends the game as a first signal would, for a cause of the program's own (the display lost);
// where that signal would end the process, it ends with status 1. A signal after it still
// counts as the first one.
void Signal_RequestQuit();

// The layer's state that others read; the rest is Signal.cpp's own, as only the handler and the
// routines beside it may touch it.
struct RSignal {
  // Set by the first signal while the game runs, until the game's end begins: running code stops.
  std::atomic<bool> Signal_StopFlag{false};
};
extern RSignal Signal_Context;  // reached through Signal()
inline RSignal& Signal() { return Signal_Context; }

inline bool Signal_Stopping() { return Signal().Signal_StopFlag.load(std::memory_order_relaxed); }

// Sleeps ms milliseconds, or less when a signal stops the running code meanwhile; false then.
bool Signal_Sleep(uint32_t ms);

// Files, and folders with everything in them, removed when a further signal aborts the run; a
// path removed in the normal way is forgotten again.
void Signal_RemoveOnAbort(const std::string& path);
void Signal_KeepOnAbort(const std::string& path);
