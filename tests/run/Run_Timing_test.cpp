#include "run/Run_Timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "run/World_Context.h"

namespace {

// A clock that moves only when the loop waits or a step takes time.
int64_t fake_now = 0;
std::vector<int64_t> waits;

class RunTiming : public testing::Test {
 protected:
  void SetUp() override {
    saved = World().Run_Clock;
    World().Run_Clock = {[] { return fake_now; },
                         [](int64_t n) {
                           waits.push_back(n);
                           fake_now += n;
                         }};
    waits.clear();
  }
  void TearDown() override { World().Run_Clock = saved; }

  // Runs steps of the given durations at speed from a plan started at start; the waits.
  static std::vector<int64_t> Run(int64_t start, int32_t speed, const std::vector<int64_t>& steps) {
    fake_now = start;
    waits.clear();
    Run_Timing_Start();
    for (int64_t step : steps) {
      fake_now += step;
      Run_Timing_Wait(speed);
    }
    return waits;
  }

  TRunClock saved{};
};

}  // namespace

TEST_F(RunTiming, WaitsWhatIsLeftOfThePeriodAndNeverCatchesUp) {
  struct Case {
    const char* what;
    int32_t speed;
    std::vector<int64_t> steps;
    std::vector<int64_t> waits;
  } cases[] = {
      {"steady at 60", 60, {1000, 1000, 0}, {15666, 15666, 16666}},
      // The slow step waits nothing; the steps after it get their whole period again.
      {"one slow step", 60, {1000, 50000, 1000, 1000}, {15666, 0, 15666, 15666}},
      {"a step exactly one period long", 30, {33333, 1000}, {0, 32333}},
      {"speed 1 waits at most a second", 1, {0, 10}, {1000000, 999990}},
      {"speed 1000", 1000, {200, 2000}, {800, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(0, c.speed, c.steps), c.waits) << c.what;
}

TEST_F(RunTiming, AClockThatGoesBackwardsStartsANewPlan) {
  fake_now = 5000000;
  Run_Timing_Start();
  fake_now += 1000;
  Run_Timing_Wait(50);
  fake_now -= 3000000;  // the 32-bit clock wrapped
  Run_Timing_Wait(50);
  fake_now += 500;
  Run_Timing_Wait(50);
  EXPECT_EQ(waits, (std::vector<int64_t>{19000, 20000, 19500}));
}

TEST_F(RunTiming, FpsCountsTheStepsOfTheLastWholeSecond) {
  RWorld& w = World();
  // Started half-way through a second of the clock: the first value counts a partial second.
  fake_now = 500000;
  Run_Timing_Start();
  std::vector<int32_t> fps_at_boundaries;
  int32_t last = w.Run_Fps;
  for (int i = 0; i < 60 * 3; i++) {
    fake_now += i % 2 ? 30000 : 1000;  // every other step overruns its period
    Run_Timing_Wait(60);
    if (w.Run_Fps != last) fps_at_boundaries.push_back(last = w.Run_Fps);
  }
  EXPECT_EQ(w.Run_Fps, fps_at_boundaries.back());
  ASSERT_GE(fps_at_boundaries.size(), 2u);
  // Steps alternate 16666 and 30000 microseconds apart, two per 46666: the 22nd is planned past
  // the first boundary, so 21 were counted before it.
  EXPECT_EQ(fps_at_boundaries[0], 21);
  EXPECT_NEAR(fps_at_boundaries[1], 43, 1);
}
