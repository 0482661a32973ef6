// The main loop on the real clock at room_speed 60: one instance whose step event notes the
// time. Steady: 180 steps (3 s), target 60 steps per second within 5 %. Slow: step 60 takes
// 100 ms; the steps after it keep the rate of 60 (lost time is not caught up).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "code/Code_Function.h"
#include "platform/window/Window.h"
#include "run/Action_Class.h"
#include "run/Event_Class.h"
#include "run/Object_Class.h"
#include "run/Room_Class.h"
#include "run/Run_Main.h"
#include "run/World_Context.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSteps = 180;
constexpr int kSlowStep = 60;
std::vector<Clock::time_point> Ticks;
bool SlowStep = false;

void Tick(CInstance*, CInstance*, int32_t, RValue*, RValue&) {
  Ticks.push_back(Clock::now());
  if (SlowStep && Ticks.size() == kSlowStep)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (Ticks.size() == kSteps) World().Run_PendingRoomChange = Run_RoomChangeEnd;
}

// One room at speed 60 with one instance of an object whose step event calls tick().
void Setup() {
  RWorld& w = World();
  Window_Init();
  Code_Function_Clear();
  Code_Function_Add("tick", Tick, 0);
  w.Object_List.Clear();
  const int32_t obj = w.Object_List.AddEmpty();
  CEvent& event = *w.Object_List.Get(obj)->CreateEvent(3, 0);
  event.AddCodeAction("");
  CAction& action = *event.GetAction(0);
  action = CAction(akNormal);
  action.act_exetype = aeFunction;
  action.act_functionid = 0;
  w.Room_List.Clear();
  CRoom& room = *w.Room_List.Get(w.Room_List.AddEmpty());
  room.r_speed = 60;
  room.AddInstance(0, 0, obj);
  w.Room_Order = {0};
  w.Run_AutomaticDraw = false;
}

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Run(benchmark::State& state, bool slow) {
  RWorld& w = World();
  Setup();
  SlowStep = slow;
  for (auto _ : state) {
    Ticks.clear();
    w.Run_Running = false;
    w.Run_PendingRoomChange = Run_RoomChangeNone;
    Run_Start();
  }
  const double seconds = Millis(Ticks.back() - Ticks.front()) / 1000.0;
  const double steps_per_second = (Ticks.size() - 1) / (slow ? seconds - 0.1 : seconds);
  state.counters["steps_per_second"] = steps_per_second;
  state.counters["fps_variable"] = w.Run_Fps;
  if (!slow) {
    if (steps_per_second < 57 || steps_per_second > 63)
      state.SkipWithError("steps per second outside 60 +- 5 %");
    return;
  }
  // After the slow step the loop keeps its rate: catching up the 100 ms would fit 36 steps into
  // the next 500 ms instead of 30.
  const size_t after = kSlowStep + 30;
  const double rate_after = 30 / (Millis(Ticks[after] - Ticks[kSlowStep]) / 1000.0);
  state.counters["slow_gap_ms"] = Millis(Ticks[kSlowStep] - Ticks[kSlowStep - 1]);
  state.counters["steps_per_second_after_slow"] = rate_after;
  if (rate_after > 63) state.SkipWithError("steps after the slow one caught up");
}

void BM_Loop_Steady(benchmark::State& state) { Run(state, false); }
void BM_Loop_SlowStep(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_Loop_Steady)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Loop_SlowStep)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
