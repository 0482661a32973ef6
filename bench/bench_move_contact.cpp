// One step of 200 instances of a solid 16 x 16 object spread over a 1024 x 768 room, each moving
// to contact with the solids along its own direction (up to 64 pixels) and back to its start in
// its step event: the walks of ordinary games, where most steps meet nothing.
#include <memory>
#include <random>

#include "bench/Bench_World.h"
#include "run/Event_Action.h"
#include "run/Event_Class.h"
#include "run/Object_Class.h"
#include "run/Object_Lists.h"
#include "run/World_Context.h"
#include "runner/foundation/Sprite_Mask.h"

namespace {

constexpr const char* kStep = "move_contact_solid(direction, 64); x = xstart; y = ystart;";

std::unique_ptr<TMask> Mask;

bool Setup(CRoom& room, int instances) {
  RWorld& w = World();
  TBitmap32 bm(16, 16, 0xFFFFFFFF);
  Mask = std::make_unique<TMask>(&bm, MASK_BOX_FULL, TRect{}, MASK_RECTANGLE, 0);
  Instance_World.sprite = [](int32_t ind, int32_t, RInstanceSprite& spr) {
    if (ind != 0) return false;
    spr = {1, Mask->BoundingBox(), 8, 8, Mask.get()};
    return true;
  };
  Bench_StartWorld();
  const int32_t ind = w.Object_List.AddEmpty();
  CObject& obj = *w.Object_List.Get(ind);
  obj.o_spriteindex = 0;
  obj.o_solid = true;
  obj.CreateEvent(etStep, 0)->AddCodeAction(kStep);
  w.Run_EventObject = ind;
  if (!obj.Compile()) return false;
  Object_BuildEventLists();
  std::mt19937 random(11);
  std::uniform_real_distribution<double> x(0, 1024), y(0, 768), dir(0, 360);
  for (int i = 0; i < instances; i++)
    room.AddInstance(x(random), y(random), ind)->SetDirection(dir(random));
  return true;
}

void BM_MoveContact(benchmark::State& state) {
  CRoom room;
  if (!Setup(room, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the step event does not compile");
    return;
  }
  Bench_RunSteps(state, room);
  Instance_ResetWorld();
}
BENCHMARK(BM_MoveContact)->Arg(200)->ArgName("instances")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
