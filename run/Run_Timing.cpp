#include "run/Run_Timing.h"

#include "run/World_Context.h"
#include "runner/foundation/Support_Various.h"

namespace {

constexpr int64_t kSecond = 1000000;

// The file's own: the pacing's plan, which Run_Timing_Start makes afresh and nothing else reads.
int64_t planned = 0;       // when the next step is due
int64_t second_start = 0;  // where the second being counted began
int32_t count = 0;         // steps counted in that second

}  // namespace

void Run_Timing_Start() {
  planned = World().Run_Clock.now();
  second_start = planned;
  World().Run_Fps = 0;
  count = 0;
}

void Run_Timing_Wait(int32_t speed) {
  RWorld& w = World();
  int64_t now = w.Run_Clock.now();
  if (now < planned) planned = now;  // the clock went backwards
  int64_t wait = kSecond / speed - (now - planned);
  if (wait < 0) wait = 0;
  if (wait >= kSecond) wait = kSecond;
  w.Run_Clock.wait(wait);
  planned = now + wait;
  if (planned < second_start) second_start = planned;
  if (planned / kSecond > second_start / kSecond) {
    w.Run_Fps = count;
    count = 0;
    second_start = planned;
  }
  count++;
}
