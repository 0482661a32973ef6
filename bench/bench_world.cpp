// One step of a busy room without events: 10,000 instances of a 16 x 16 sprite at depths from
// -1000 to 1000, moving with speed, friction and gravity, 1,000 of them on a closed smooth path of
// 500 points, a tenth rotated and scaled. Measured apart and together: motion with the box
// updates (the step's motion phase), and the depth sort after 1% of the instances changed depth.
// Target: under 2 ms per step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "run/Instance_Class.h"
#include "run/Object_Class.h"
#include "run/Room_Class.h"
#include "run/Run_Handle_Others.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "runner/foundation/Sprite_Mask.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Sprite_Main.h"

namespace {

constexpr int kInstances = 10000;
constexpr int kOnPath = 1000;
constexpr int kPathPoints = 500;

// The populated room the benchmarks share. Sprite, path and object each go into a list just
// cleared, and the set-up then refers to them by index 0.
struct TWorld {
  CRoom room;
  // Fixed seed: each run of the program draws the same sequence of positions, speeds and depths.
  std::mt19937 random{11};

  TWorld() {
    TBitmap32 bm(16, 16, 0);
    bm.FillRect(2, 2, 12, 12, 0xFFFFFFFF, BM32_BLEND_COPY);
    auto sprite = std::make_unique<CSprite>();
    sprite->CreateFromBitmap(bm.CreateBitmap().get(), 0, false, 8, 8);
    sprite->ComputeMask(false, MASK_BOX_AUTOMATIC, TRect{}, MASK_PRECISE, 0);
    World().Sprite_List.Clear();
    World().Sprite_List.Append(std::move(sprite), "spr");
    Instance_ResetWorld();

    auto path = std::make_unique<CPath>();
    path->SetKind(1);
    path->SetClosed(true);
    path->SetPrecision(4);
    // An ellipse rippled by the sine of 9a. Point 0 lies at (700, 300), point 125 at (420, 500).
    // The last point stops one step short of the first, and the closed path joins them.
    for (int i = 0; i < kPathPoints; i++) {
      double a = 2 * M_PI * i / kPathPoints;
      path->AddPoint(400 + 300 * std::cos(a) + 20 * std::sin(9 * a), 300 + 200 * std::sin(a), 100);
    }
    World().Path_List.Clear();
    World().Path_List.Append(std::move(path), "pth");

    World().Object_List.Clear();
    World().Object_List.Get(World().Object_List.AddEmpty())->o_spriteindex = 0;
    room.Clear();
    // The global world keeps a pointer to this member, so the TWorld must stay in place while the
    // world is in use; the static in BenchWorld sees to that.
    World().Run_CurrentRoom = &room;
    World().Run_PendingRoomChange = Run_RoomChangeNone;

    std::uniform_real_distribution<double> x(0, 1024), y(0, 768), unit(0, 1);
    for (int i = 0; i < kInstances; i++) {
      CInstance* inst = room.AddInstance(x(random), y(random), 0);
      // Whole depths from -1000 to 1000: unit stays below 1, so the floor gives 0 to 2000. A draw
      // of 0.5 gives 1000 - 1000 = 0.
      inst->SetDepth(std::floor(unit(random) * 2001) - 1000);
      inst->SetSpeed(1 + 4 * unit(random));
      inst->SetDirection(360 * unit(random));
      inst->SetFriction(0.001 * unit(random));
      inst->SetGravity(0.01 * unit(random));
      inst->i_gravitydir = 360 * unit(random);
      // Instances 0, 10, 20 and so on; 100 of these are also among the first 1,000, which follow
      // the path.
      if (i % 10 == 0) {
        inst->SetImageAngle(360 * unit(random));
        inst->SetImageScaleX(1.5);
        inst->SetImageScaleY(-0.5);
      }
      if (i < kOnPath) inst->Assign_Path(0, 2 + unit(random), 1, 0, false, 1);
    }
    // Sorted once here, so that the timed sorts start from an ordered room disturbed only by
    // ChangeDepths.
    room.SortInstances();
  }

  // Makes 100 draws with repeats allowed, so at most 1% of the instances change. The room must not
  // be empty, or pick would get the invalid range 0 to -1.
  void ChangeDepths() {
    std::uniform_int_distribution<int32_t> pick(0, room.Number() - 1), depth(-1000, 1000);
    for (int i = 0; i < kInstances / 100; i++)
      room.GetInstance(pick(random))->SetDepth(depth(random));
  }
};

// Built on the first call and kept until exit. Nothing resets it between benchmarks, so each one
// starts with the positions and depths the previous one left.
TWorld& BenchWorld() {
  static TWorld world;
  return world;
}

void BM_Motion(benchmark::State& state) {
  TWorld& world = BenchWorld();
  for (auto _ : state) Run_HandleMotion(world.room);
}
BENCHMARK(BM_Motion)->Unit(benchmark::kMillisecond);

void BM_DepthSort(benchmark::State& state) {
  TWorld& world = BenchWorld();
  // The time includes the 100 depth changes as well as the sort.
  for (auto _ : state) {
    world.ChangeDepths();
    world.room.SortInstances();
  }
}
BENCHMARK(BM_DepthSort)->Unit(benchmark::kMillisecond);

void BM_Step(benchmark::State& state) {
  TWorld& world = BenchWorld();
  for (auto _ : state) {
    Run_HandleMotion(world.room);
    world.ChangeDepths();
    world.room.SortInstances();
  }
}
BENCHMARK(BM_Step)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
