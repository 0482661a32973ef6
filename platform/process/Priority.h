#pragma once
// The scheduling priority of the running program, given as a priority class of the process and a
// priority of its thread. Here both become the calling thread's nice value (the main thread is
// the one that runs the game), on a scale where the normal class and thread are 0.
#include <cstdint>

enum class TPriorityClass { Idle, Normal, High, RealTime };
enum class TThreadPriority {
  Idle,
  Lowest,
  BelowNormal,
  Normal,
  AboveNormal,
  Highest,
  TimeCritical
};

// The nice value, -20 (most time) to 19 (least), of a class and thread priority.
int32_t Priority_NiceValue(TPriorityClass cls, TThreadPriority thread);
// False when the system refuses it: raising the priority, and lowering it back, needs the right
// to, and without it the priority stays as it was.
bool Priority_Set(TPriorityClass cls, TThreadPriority thread);
