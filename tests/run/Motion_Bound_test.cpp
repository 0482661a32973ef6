// The path variants of the straight and potential planners with goals, steps and factors no path
// can serve: they plan a bounded number of points and fail, leaving the instance where it was;
// a long path within the bound is still found.
#include <chrono>
#include <cmath>

#include "run/Motion_Potential.h"
#include "runner/resources/Path_Class.h"
#include "tests/run/Run_Step_World.h"

namespace {

class MotionBoundTest : public StepWorldTest {
 protected:
  void SetUp() override {
    StepWorldTest::SetUp();
    mover = AddSpriteObject(true);
    Motion_PotentialSettings(30, 10, 3, true);
  }
  int32_t mover = 0;
};

constexpr int32_t kMaxPoints = 10000;

}  // namespace

TEST_F(MotionBoundTest, AbsurdGoalsStepsAndFactorsFailWithinTheBound) {
  const double huge = 1e308;
  const struct Case {
    const char* name;
    bool potential;
    double x, y;  // the instance
    double gx, gy, step, factor;
  } cases[] = {
      {"straight, a goal beyond reach of any step", false, 0, 0, 0, huge, 4294967296.0, 0},
      {"straight, a step of almost nothing", false, 10, 10, 3, 1e-308, 1e-308, 0},
      {"straight, from far out", false, huge, 0, 0, 0, 1e300, 0},
      {"straight, across every real: not a number on the way", false, huge, 0, -huge, 0, 1e300, 0},
      {"potential, a far goal", true, 0, 0, 4294967296.0, 0, 2, 1},
      {"potential, a factor beyond any length", true, 0, 0, 300, 300, 1e-3, huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CInstance* self = room->AddInstance(c.x, c.y, mover);
    self->SetDirection(45);
    CPath path;
    const auto start = std::chrono::steady_clock::now();
    const bool found =
        c.potential ? Motion_PotentialPath(self, &path, -3, false, c.gx, c.gy, c.step, c.factor)
                    : Motion_LinearPath(self, &path, -3, false, c.gx, c.gy, c.step);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(found);
    EXPECT_LE(path.Count(), kMaxPoints + 1);
    EXPECT_EQ(self->x(), c.x);
    EXPECT_EQ(self->y(), c.y);
    EXPECT_EQ(self->direction(), 45);
    room->ClearInstances();
  }
}

TEST_F(MotionBoundTest, ALongPathWithinTheBoundIsFound) {
  CInstance* self = room->AddInstance(0, 0, mover);
  CPath path;
  ASSERT_TRUE(Motion_LinearPath(self, &path, -3, false, 4000, 0, 1));
  EXPECT_EQ(path.Count(), 4001);  // 0 .. 3999, then the goal the last step reached
  EXPECT_TRUE(Motion_PotentialPath(self, &path, -3, false, 0, 4000, 1, 1));
  EXPECT_EQ(path.GetPoint(path.Count() - 1).y, 4000);
}
