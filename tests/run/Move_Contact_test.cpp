// Moving to contact and outside on a room in memory (instances of sprite 0 are 16 x 16 boxes):
// the steps that cannot meet anything are taken together, and the place reached is the one that
// a test at every step gives, bit for bit, also over long ways, far from the origin and where
// the boxes' sides wrap around the 32-bit range.
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "run/Run_Command.h"
#include "run/World_Context.h"
#include "tests/run/Run_Step_World.h"

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;

class MoveContactTest : public StepWorldTest {
 protected:
  void SetUp() override {
    StepWorldTest::SetUp();
    box = AddSpriteObject(true);
    solid = AddSpriteObject(true);
    World().Object_List.Get(solid)->o_solid = true;
    maskless = AddSpriteObject(false);
  }

  // The walk one test a step, as the command is described.
  static void StepByStep(CInstance* inst, double dir, int32_t limit, bool all) {
    const double dx = std::cos(dir * kRadians), dy = -std::sin(dir * kRadians);
    if (!Instance_PlaceClear(inst, all, inst->x(), inst->y())) return;
    for (int32_t i = 0; i < limit; i++) {
      const double nx = inst->x() + dx, ny = inst->y() + dy;
      if (!Instance_PlaceClear(inst, all, nx, ny)) break;
      inst->SetPosition(nx, ny);
    }
  }

  enum TKind { kBox, kSolid, kMaskless };  // a box, a solid box, an instance without a mask
  int32_t Object(TKind kind) const {
    return kind == kBox ? box : kind == kSolid ? solid : maskless;
  }

  int32_t box = 0, solid = 0, maskless = 0;
};

}  // namespace

TEST_F(MoveContactTest, LandsWhereAStepByStepWalkLands) {
  constexpr double kTwo29 = 536870912.0, kTwo31 = 2147483648.0;
  struct Placed {
    TKind kind;
    double x, y;
  };
  const struct Case {
    const char* name;
    TKind mover;
    double x, y, dir;
    int32_t limit;
    bool all;
    std::vector<Placed> others;
  } cases[] = {
      {"a wall far ahead", kBox, 0, 0, 0, 300000, false, {{kSolid, 150000, 0}}},
      {"a wall met at a slant", kBox, 0.25, 0.5, 2.5, 300000, false, {{kSolid, 100000, -4366}}},
      {"walls behind and beside, a box ignored",
       kBox,
       0,
       0,
       0,
       300000,
       false,
       {{kSolid, -40, 0}, {kSolid, 100, 40}, {kBox, 900, 0}, {kSolid, 200000, 10}}},
      {"boxes all round, every one counted",
       kBox,
       17,
       0,
       180,
       300000,
       true,
       {{kBox, 40, 0}, {kBox, 17, 20}, {kBox, -250000.5, 3}}},
      {"nothing in the way",
       kBox,
       3.5,
       -2,
       237.3,
       300000,
       true,
       {{kMaskless, 3.5, -2}, {kBox, 100, 100}}},
      {"a mover without a mask among others",
       kMaskless,
       0,
       0,
       45,
       300000,
       true,
       {{kMaskless, 0, 0}, {kBox, 0, 0}, {kSolid, 20, -20}}},
      {"almost straight up", kBox, 32, 0, 90, 300000, false, {{kSolid, 32, -200000}}},
      {"across a power of two",
       kBox,
       kTwo29 - 1000.3,
       7,
       0.7,
       300000,
       false,
       {{kSolid, kTwo29 + 200000, 7 - 200000 * std::sin(0.7 * kRadians)}}},
      {"sides wrapping round the 32-bit range",
       kBox,
       kTwo31 - 200.25,
       0,
       0,
       400000,
       false,
       {{kSolid, -kTwo31 + 150000, 0}}},
      {"far out, where a step changes nothing",
       kBox,
       1e17,
       0,
       0,
       300000,
       false,
       {{kSolid, -40, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double got[2], want[2];
    for (int pass = 0; pass < 2; pass++) {
      room->ClearInstances();
      CInstance* self = room->AddInstance(c.x, c.y, Object(c.mover));
      for (const Placed& p : c.others) room->AddInstance(p.x, p.y, Object(p.kind));
      if (pass == 0)
        Instance_MoveContact(self, c.dir, c.limit, c.all);
      else
        StepByStep(self, c.dir, c.limit, c.all);
      (pass == 0 ? got : want)[0] = self->x();
      (pass == 0 ? got : want)[1] = self->y();
    }
    EXPECT_EQ(got[0], want[0]);
    EXPECT_EQ(got[1], want[1]);
  }
}

// The longest walk the built-ins allow, with nothing in the way, ends at once; its place is the
// sum of every step as the processor adds them.
TEST_F(MoveContactTest, AWalkOfTwoBillionStepsWithNothingInTheWay) {
  CInstance* self = room->AddInstance(100, 300, box);
  room->AddInstance(60, 300, solid);  // passed at once
  const auto start = std::chrono::steady_clock::now();
  Instance_MoveContact(self, 2.5, 2147483647, false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  const double dx = std::cos(2.5 * kRadians), dy = -std::sin(2.5 * kRadians);
  EXPECT_NEAR(self->x(), 100 + 2147483647.0 * dx, 1000);
  EXPECT_NEAR(self->y(), 300 + 2147483647.0 * dy, 1000);

  // Over fifty million steps the sums are checked one by one.
  const int32_t steps = 50000000;
  double x = 100, y = 300;
  for (int32_t i = 0; i < steps; i++) x += dx, y += dy;
  self->SetPosition(100, 300);
  Instance_MoveContact(self, 2.5, steps, false);
  EXPECT_EQ(self->x(), x);
  EXPECT_EQ(self->y(), y);
}

TEST_F(MoveContactTest, AStepThatChangesNothingEndsTheWalk) {
  // Far out a step of one pixel is lost in rounding: inside a wall there, moving outside gives up
  // at once; moving to contact from a clear place stays.
  CInstance* self = room->AddInstance(1e17, 0, box);
  room->AddInstance(1e17, 0, solid);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Instance_MoveOutside(self, 0, 2147483647, false));
  EXPECT_EQ(self->x(), 1e17);
  self->SetPosition(1e17, 100);
  Instance_MoveContact(self, 0, 2147483647, false);
  EXPECT_EQ(self->x(), 1e17);
  EXPECT_EQ(self->y(), 100);
  // Not a number: the first step leaves every later one where it is.
  self->SetPosition(0, 100);
  Instance_MoveContact(self, std::nan(""), 2147483647, false);
  EXPECT_TRUE(std::isnan(self->x()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
