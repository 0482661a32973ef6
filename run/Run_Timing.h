#pragma once
// The pacing of the main loop. Each step is planned one period after the later of its planned
// time and the end of the step before it, so time lost in a slow step is never caught up; the
// steps are counted per whole second of the clock into Run_Fps.
#include <cstdint>

// The clock and the wait the loop paces itself by: Timing_GetMicroseconds and
// Timing_WaitMicroseconds, or a test's fake clock.
struct TRunClock {
  int64_t (*now)();
  void (*wait)(int64_t microseconds);
};

// A new plan from the clock's now: the next step is due at once; Run_Fps and the count are 0.
void Run_Timing_Start();
// After a step: waits what is left of one period at speed steps per second (1 or more), plans
// the next step and counts this one.
void Run_Timing_Wait(int32_t speed);
