// The collision phase of one step: instances of one object with a collision event with itself,
// 16 x 16 rectangles. Dense: 2,000 over a 1024 x 768 room (each touches about three others),
// target under 5 ms per step. Sparse: 10,000 over 8192 x 6144 (a few touch), target under 2 ms.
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
#include "run/Run_Handle_Collision.h"
#include "run/World_Context.h"
#include "runner/foundation/Sprite_Mask.h"
#include "runner/resources/Object_Main.h"

namespace {

std::unique_ptr<TMask> Mask;
long Events = 0;

void Count(CInstance*, CInstance*, int32_t, RValue*, RValue&) { ++Events; }

void Setup(CRoom& room, int count, bool solid, double width, double height) {
  RWorld& w = World();
  TBitmap32 bm(16, 16, 0xFFFFFFFF);
  Mask = std::make_unique<TMask>(&bm, MASK_BOX_FULL, TRect{}, MASK_RECTANGLE, 0);
  Instance_World.sprite = [](int32_t, int32_t, RInstanceSprite& spr) {
    spr = {1, Mask->BoundingBox(), 8, 8, Mask.get()};
    return true;
  };
  Code_Function_Clear();
  Code_Function_Add("count", Count, 0);
  w.Object_List.Clear();
  const int32_t obj = w.Object_List.AddEmpty();
  w.Object_List.Get(obj)->o_spriteindex = 0;
  w.Object_List.Get(obj)->o_solid = solid;
  CEvent& event = *w.Object_List.Get(obj)->CreateEvent(etCollision, obj);
  event.AddCodeAction("");
  CAction& action = *event.GetAction(0);
  action = CAction(akNormal);
  action.act_exetype = aeFunction;
  action.act_functionid = 0;
  Object_BuildCollisionPairs();

  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, width), y(0, height);
  for (int i = 0; i < count; i++) {
    CInstance* inst = room.AddInstance(x(random), y(random), obj);
    inst->i_xprevious = inst->x();
    inst->i_yprevious = inst->y();
  }
  w.Run_CurrentRoom = &room;
  w.Run_PendingRoomChange = Run_RoomChangeNone;
}

// What the motion phase does before: each instance remembers its position and moves a pixel, to
// the right on even steps and back on odd ones.
void Move(CRoom& room, int64_t step) {
  const double dx = step % 2 ? -1 : 1;
  for (int32_t i = 0; i < room.Number(); i++) {
    CInstance* inst = room.GetInstance(i);
    inst->i_xprevious = inst->x();
    inst->i_yprevious = inst->y();
    inst->SetPosition(inst->x() + dx, inst->y());
  }
}

// Moving: the motion phase runs (untimed) before each collision phase.
void BM_CollisionStep(benchmark::State& state) {
  CRoom room;
  const bool sparse = state.range(2) != 0, moving = state.range(3) != 0;
  Setup(room, static_cast<int>(state.range(0)), state.range(1) != 0, sparse ? 8192 : 1024,
        sparse ? 6144 : 768);
  Events = 0;
  int64_t step = 0;
  for (auto _ : state) {
    if (moving) {
      state.PauseTiming();
      Move(room, step++);
      state.ResumeTiming();
    }
    Run_HandleCollisions(room);
  }
  state.counters["events/step"] =
      static_cast<double>(Events) / static_cast<double>(state.iterations());
  World().Run_CurrentRoom = nullptr;
}
BENCHMARK(BM_CollisionStep)
    ->ArgsProduct({{2000}, {0, 1}, {0}, {0, 1}})
    ->ArgsProduct({{10000}, {0, 1}, {1}, {0, 1}})
    ->ArgNames({"instances", "solid", "sparse", "moving"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
