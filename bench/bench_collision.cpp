// The collision phase of one step: 2,000 instances of one object with a collision event with
// itself, 16 x 16 rectangles spread over a 1024 x 768 room (each touches about three others).
// Target: under 20 ms per step.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "code/Code_Function.h"
#include "run/Action_Class.h"
#include "run/Event_Class.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Object_Class.h"
#include "run/Object_Lists.h"
#include "run/Room_Class.h"
#include "run/Run_Global.h"
#include "run/Run_Handle_Collision.h"
#include "runner/Object_Main.h"
#include "runner/Sprite_Mask.h"

namespace {

std::unique_ptr<TMask> Mask;
long Events = 0;

void Count(CInstance*, CInstance*, int32_t, RValue*, RValue&) { ++Events; }

void Setup(CRoom& room, int count, bool solid) {
  TBitmap32 bm(16, 16, 0xFFFFFFFF);
  Mask = std::make_unique<TMask>(&bm, MASK_BOX_FULL, TRect{}, MASK_RECTANGLE, 0);
  Instance_World.sprite = [](int32_t, int32_t, RInstanceSprite& spr) {
    spr = {1, Mask->BoundingBox(), 8, 8, Mask.get()};
    return true;
  };
  Code_Function_Clear();
  Code_Function_Add("count", Count, 0);
  Object_List.Clear();
  const int32_t obj = Object_List.AddEmpty();
  Object_List.Get(obj)->o_spriteindex = 0;
  Object_List.Get(obj)->o_solid = solid;
  CEvent& event = *Object_List.Get(obj)->CreateEvent(etCollision, obj);
  event.AddCodeAction("");
  CAction& action = *event.GetAction(0);
  action = CAction(akNormal);
  action.act_exetype = aeFunction;
  action.act_functionid = 0;
  Object_BuildCollisionPairs();

  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, 1024), y(0, 768);
  for (int i = 0; i < count; i++) {
    CInstance* inst = room.AddInstance(x(random), y(random), obj);
    inst->i_xprevious = inst->x();
    inst->i_yprevious = inst->y();
  }
  Run_CurrentRoom = &room;
  Run_PendingRoomChange = -1;
}

void BM_CollisionStep(benchmark::State& state) {
  CRoom room;
  Setup(room, static_cast<int>(state.range(0)), state.range(1) != 0);
  Events = 0;
  for (auto _ : state) Run_HandleCollisions();
  state.counters["events/step"] = static_cast<double>(Events) / static_cast<double>(state.iterations());
  Run_CurrentRoom = nullptr;
}
BENCHMARK(BM_CollisionStep)->Args({2000, 0})->Args({2000, 1})->ArgNames({"instances", "solid"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
