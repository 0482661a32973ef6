#include "run/Run_Timing.h"

#include "run/Run_Global.h"
#include "runner/foundation/Support_Various.h"

TRunClock Run_Clock{Timing_GetMicroseconds, Timing_WaitMicroseconds};

namespace {

constexpr int64_t kSecond = 1000000;

int64_t planned = 0;       // when the next step is due
int64_t second_start = 0;  // where the second being counted began
int32_t count = 0;         // steps counted in that second

}  // namespace

void Run_Timing_Start() {
  planned = Run_Clock.now();
  second_start = planned;
  Run_Fps = 0;
  count = 0;
}

void Run_Timing_Wait(int32_t speed) {
  int64_t now = Run_Clock.now();
  if (now < planned) planned = now;  // the clock went backwards
  int64_t wait = kSecond / speed - (now - planned);
  if (wait < 0) wait = 0;
  if (wait >= kSecond) wait = kSecond;
  Run_Clock.wait(wait);
  planned = now + wait;
  if (planned < second_start) second_start = planned;
  if (planned / kSecond > second_start / kSecond) {
    Run_Fps = count;
    count = 0;
    second_start = planned;
  }
  count++;
}
