// One whole step of a room of 10,000 instances of 20 objects, each object with a step event and
// an alarm event of a little arithmetic in code; the alarms re-arm themselves every few steps.
// Nothing is drawn. Target: under 5 ms per step.
#include <string>

#include "bench/Bench_World.h"
#include "run/Event_Action.h"
#include "run/Event_Class.h"
#include "run/Object_Class.h"
#include "run/Object_Lists.h"
#include "run/World_Context.h"

namespace {

constexpr const char* kCreate = "v = 0; w = 0;";
constexpr const char* kStep = "v = v * 0.5 + x * 0.25 + 1; if (v > 100) v -= 100;";
constexpr const char* kAlarm = "alarm[0] = 3; w += v mod 7;";

bool Setup(CRoom& room, int objects, int instances) {
  RWorld& w = World();
  Bench_StartWorld();
  for (int o = 0; o < objects; o++) {
    const int32_t ind = w.Object_List.AddEmpty();
    CObject& obj = *w.Object_List.Get(ind);
    obj.CreateEvent(etCreate, 0)->AddCodeAction(kCreate);
    obj.CreateEvent(etStep, 0)->AddCodeAction(kStep);
    obj.CreateEvent(etAlarm, 0)->AddCodeAction(kAlarm);
    w.Run_EventObject = ind;
    if (!obj.Compile()) return false;
  }
  Object_BuildEventLists();
  for (int i = 0; i < instances; i++) {
    CInstance* inst = room.AddInstance(i % 640, i / 640 * 8, i % objects);
    inst->SetAlarm(0, 1 + i % 3);
    Event_Perform(inst, inst, etCreate, 0);
  }
  return true;
}

void BM_Step(benchmark::State& state) {
  CRoom room;
  if (!Setup(room, 20, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the events do not compile");
    return;
  }
  Bench_RunSteps(state, room);
  state.counters["steps"] = World().Run_StepCount;
}
BENCHMARK(BM_Step)->Arg(10000)->ArgName("instances")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
