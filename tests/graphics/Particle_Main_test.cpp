// Particle types, systems and particles: creation with its order of random draws, life, motion,
// the looks over the life, secondary particles, and the depths the room drawing merges by.
#include <cmath>

#include "platform/signal/Signal.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_Color.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Round.h"
#include "tests/graphics/Particle_Fixture.h"

namespace {

// A TColor holds red in its low byte, then green, then blue, so 0x009966 further down reads as
// blue 0, green 0x99, red 0x66.
constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// The first particle after n updates.
const RParticle& AfterUpdates(int32_t ps, int n) {
  // Updates add up over successive calls on one system. The reference returned is to slot 0 of the
  // particle array, so it shows later updates too, but growing or clearing the array can leave it
  // dangling, and after a death slot 0 may hold another particle.
  for (int i = 0; i < n; i++) Particle_System_Update(ps);
  return Particle_System_Get(ps)->particles[0];
}

TEST_F(ParticleTest, RandomRangeOfNothingDrawsNothingAndDistributionsShapeTheRange) {
  RFoundation& f = Foundation();
  EXPECT_EQ(Particle_Random_Range(0, 5, 2), 5);
  EXPECT_EQ(Particle_Random_Range(1, 3, 3), 3);
  // An unchanged seed proves that neither call drew a number: a reversed range such as 5..2 gives
  // its first bound, and so does one whose bounds are equal.
  EXPECT_EQ(f.Random_Seed, kSeed);
  // Draw the number first, then put the seed back, so that the call under test meets the same
  // number. The tests of creation and of the colour mix predict their values in the same way.
  const double r = Random_Real();
  f.Random_Seed = kSeed;
  EXPECT_DOUBLE_EQ(Particle_Random_Range(0, 10, 20), 10 + 10 * r);

  struct {
    int32_t distr;
    double low, high;  // the share that falls in the middle third
  } cases[] = {{0, 0.30, 0.37}, {1, 0.63, 0.73}, {2, 0.02, 0.08}};
  // An even spread puts a third of the draws in the middle third. Distribution 1 gathers about two
  // thirds there, and distribution 2 pushes nearly everything to the ends. With 20000 draws the
  // even share strays by only about 0.003, so the bounds leave ample room.
  for (const auto& c : cases) {
    int middle = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; i++) {
      const double v = Particle_Random_Range(c.distr, 0, 1);
      ASSERT_GE(v, 0);
      ASSERT_LE(v, 1);
      middle += v >= 1.0 / 3 && v <= 2.0 / 3;
    }
    EXPECT_GT(middle / double(kDraws), c.low) << c.distr;
    EXPECT_LT(middle / double(kDraws), c.high) << c.distr;
  }
}

TEST_F(ParticleTest, MotionAndVectorsConvertWithYPointingDown) {
  // Directions run counter-clockwise in degrees while y grows downwards: (0, 4) moves down the
  // screen and is 270, (1, 1) is 315. A zero vector has no direction of its own and must give 0.
  struct {
    double x, y, dir, speed;
  } cases[] = {{0, 4, 270, 4},
               {0, -4, 90, 4},
               {0, 0, 0, 0},
               {3, -3, 45, std::sqrt(18)},
               {-1, 0, 180, 1},
               {1, 1, 315, std::sqrt(2)},
               {-2, 2, 225, std::sqrt(8)}};
  for (const auto& c : cases) {
    double dir, speed;
    Particle_Motion_From_Vector(c.x, c.y, dir, speed);
    EXPECT_DOUBLE_EQ(dir, c.dir) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(speed, c.speed) << c.x << "," << c.y;
    double x, y;
    Particle_Vector_From_Motion(c.dir, c.speed, x, y);
    // The way back goes through sine and cosine, which don't give an exact 0 at angles such as
    // 270, hence the tolerance.
    EXPECT_NEAR(x, c.x, 1e-12);
    EXPECT_NEAR(y, c.y, 1e-12);
  }
}

TEST_F(ParticleTest, NewParticleDrawsItsRangesInTheirOrder) {
  RFoundation& f = Foundation();
  const int32_t ps = Particle_System_Create(), t = Particle_Type_Create();
  Particle_Type_Set_Speed(t, 1, 3, 0, 0);
  Particle_Type_Set_Direction(t, 10, 20, 0, 0);
  Particle_Type_Set_Orientation(t, 30, 40, 0, 0, false);
  Particle_Type_Set_Life(t, 10, 20);
  Particle_Type_Set_Color_RGB(t, 0, 255, 100, 200, 7, 7);
  Particle_Type_Set_Alpha3(t, 0.25, 1, 1);
  Particle_Type_Set_Size(t, 0.5, 1.5, 0, 0);
  Particle_Type_Set_Sprite(t, -1, true, false, true);
  // The lines below must draw in exactly the order creation does: speed, direction, angle, life,
  // red, green, size, start image, phase. Blue has the range 7..7 and takes no number. One draw
  // too many or out of place would shift every value after it.
  const uint32_t seed = f.Random_Seed;
  const double speed = 1 + 2 * Random_Real(), dir = 10 + 10 * Random_Real(),
               ang = 30 + 10 * Random_Real();
  const int32_t life = Round_Int32(10 + 10 * Random_Real());
  const int32_t red = Round_Int32(255 * Random_Real()),
                green = Round_Int32(100 + 100 * Random_Real());
  const double size = 0.5 + Random_Real();
  const uint32_t start = Random_Below(10000), ran = Random_Below(100000);
  // Back to the seed from before the predictions, so that creation replays the same sequence.
  f.Random_Seed = seed;

  Particle_System_Create_Particles(ps, t, 1, 40, 50);
  ASSERT_EQ(Particle_System_Particle_Count(ps), 1);
  const RParticle& p = Part(ps, 0);
  EXPECT_TRUE(p.alive);
  EXPECT_EQ(p.parttype, t);
  EXPECT_EQ(p.age, 0);
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.xold, 40);
  EXPECT_EQ(p.yold, 50);
  EXPECT_DOUBLE_EQ(p.speed, speed);
  EXPECT_DOUBLE_EQ(p.dir, dir);
  EXPECT_DOUBLE_EQ(p.ang, ang);
  EXPECT_EQ(p.lifetime, life);
  EXPECT_EQ(p.color, BM32_RGB_To_Color(uint8_t(red), uint8_t(green), 7));
  EXPECT_EQ(p.alpha, 0.25);
  EXPECT_DOUBLE_EQ(p.size, size);
  EXPECT_EQ(p.spritestart, int32_t(start));
  EXPECT_EQ(p.ran, int32_t(ran));
}

TEST_F(ParticleTest, ParticlesLiveTheirLifetimeAndGrowTheArrayBy100) {
  const int32_t ps = Particle_System_Create(), t = NewType(3);
  Particle_System_Create_Particles(ps, t, 101, 0, 0);
  // Room is added in blocks of 100, so the 101st particle takes the length from 100 to 200.
  EXPECT_EQ(Sys(ps).particles.size(), 200u);
  Particle_System_Create_Particles(ps, t + 1, 5, 0, 0);  // no such type
  Particle_System_Create_Particles(ps + 1, t, 5, 0, 0);  // no such system
  EXPECT_EQ(Particle_System_Particle_Count(ps), 101);
  EXPECT_EQ(AfterUpdates(ps, 2).age, 2);
  EXPECT_EQ(Particle_System_Particle_Count(ps), 101);
  // The third update brings the age to the lifetime of 3, and the particles go in that same
  // update; at age 2 they were all still there.
  Particle_System_Update(ps);
  EXPECT_EQ(Particle_System_Particle_Count(ps), 0);
  EXPECT_EQ(Sys(ps).particles.size(), 200u);  // the array keeps its length
  Particle_System_Clear_Particles(ps);
  EXPECT_EQ(Sys(ps).particles.size(), 0u);
}

TEST_F(ParticleTest, SpeedDirectionAndGravityChangeEveryUpdate) {
  const int32_t ps = Particle_System_Create(), t = NewType();
  Particle_Type_Set_Speed(t, 1, 1, -0.4, 0);
  Particle_Type_Set_Direction(t, 0, 0, 90, 0);
  Particle_System_Create_Particles(ps, t, 1, 0, 0);
  // Speed and direction change before the step is taken: 1 - 0.4 = 0.6 and 0 + 90 = 90 already
  // hold for the first move, which lowers y.
  const RParticle& p = AfterUpdates(ps, 1);  // speed 0.6 upwards
  EXPECT_NEAR(p.speed, 0.6, 1e-12);
  EXPECT_EQ(p.dir, 90);
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, -0.6, 1e-12);
  // The second update moves 0.2 at direction 180. The third would bring the speed to -0.2, which
  // is held at 0, while the direction still turns to 270. The reference p stays good because
  // nothing is created in between.
  AfterUpdates(ps, 2);  // 0.2 to the left, then stopped (not negative)
  EXPECT_EQ(p.speed, 0);
  EXPECT_EQ(p.dir, 270);
  EXPECT_NEAR(p.x, -0.2, 1e-12);
  EXPECT_EQ(p.xold, p.x);

  const int32_t g = NewType();
  Particle_Type_Set_Gravity(g, 0.5, 270);
  Particle_System_Clear_Particles(ps);
  Particle_System_Create_Particles(ps, g, 1, 10, 10);
  // Gravity also acts before the step: the speeds are 0.5 and then 1, so y goes from 10 to 10.5 to
  // 11.5.
  const RParticle& q = AfterUpdates(ps, 2);
  EXPECT_NEAR(q.speed, 1, 1e-12);
  EXPECT_NEAR(q.dir, 270, 1e-9);
  EXPECT_NEAR(q.y, 11.5, 1e-12);
  EXPECT_NEAR(q.x, 10, 1e-12);
}

TEST_F(ParticleTest, WigglesChangeTheStepButNotTheStoredMotion) {
  const int32_t ps = Particle_System_Create(), t = NewType();
  Particle_Type_Set_Speed(t, 2, 2, 0, 1);
  Particle_Type_Set_Direction(t, 0, 0, 0, 90);
  Particle_System_Create_Particles(ps, t, 1, 0, 0);
  const RParticle& p = AfterUpdates(ps, 1);
  // A triangle wave between -1 and 1: the phase counted in quarter periods runs from 0 to 4 and is
  // folded back at 2. With period 20, phase 0 gives -1, 5 gives 0, 10 gives 1 and 15 gives 0
  // again.
  auto wave = [](int phase, int period) {
    double v = double(phase % period) / (period / 4.0);
    return (v > 2 ? 4 - v : v) - 1;
  };
  // The 1 is the particle's age after one update. Its own random number shifts the phase, by
  // different factors for direction and speed, so particles born together don't wiggle in step.
  const double dir = wave(1 + 3 * p.ran, 24) * 90, speed = 2 + wave(1 + 4 * p.ran, 20);
  EXPECT_EQ(p.speed, 2);
  EXPECT_EQ(p.dir, 0);
  EXPECT_NEAR(p.x, std::cos(dir * M_PI / 180) * speed, 1e-12);
  EXPECT_NEAR(p.y, -std::sin(dir * M_PI / 180) * speed, 1e-12);
}

TEST_F(ParticleTest, SizeAndOrientationChangeEveryUpdate) {
  const int32_t ps = Particle_System_Create(), t = NewType();
  Particle_Type_Set_Size(t, 0.5, 0.5, -0.3, 0);
  Particle_Type_Set_Orientation(t, 10, 10, 5, 0, true);
  Particle_System_Create_Particles(ps, t, 1, 0, 0);
  const RParticle& p = AfterUpdates(ps, 1);
  // Size goes from 0.5 to 0.2, and the next update would make it -0.1, which is held at 0. The
  // angle keeps turning even then.
  EXPECT_NEAR(p.size, 0.2, 1e-12);
  EXPECT_EQ(p.ang, 15);
  AfterUpdates(ps, 1);
  EXPECT_EQ(p.size, 0);
  EXPECT_EQ(p.ang, 20);
}

TEST_F(ParticleTest, ColourOverTheLifeByMode) {
  const int32_t ps = Particle_System_Create();
  struct {
    void (*set)(int32_t);
    int updates;
    TColor color;
  } cases[] = {
      {[](int32_t t) { Particle_Type_Set_Color1(t, kRed); }, 4, kRed},
      {[](int32_t t) { Particle_Type_Set_Color2(t, 0, kWhite); }, 0, 0},
      {[](int32_t t) { Particle_Type_Set_Color2(t, 0, kWhite); }, 5, 0x808080},  // 127.5 to even
      {[](int32_t t) { Particle_Type_Set_Color2(t, 0, kWhite); }, 9, 0xE6E6E6},
      {[](int32_t t) { Particle_Type_Set_Color3(t, kRed, kGreen, kBlue); }, 0, kRed},
      {[](int32_t t) { Particle_Type_Set_Color3(t, kRed, kGreen, kBlue); }, 3, 0x009966},
      {[](int32_t t) { Particle_Type_Set_Color3(t, kRed, kGreen, kBlue); }, 5, kGreen},
      {[](int32_t t) { Particle_Type_Set_Color3(t, kRed, kGreen, kBlue); }, 8, 0x996600},
      {[](int32_t t) { Particle_Type_Set_Color_RGB(t, 10, 10, 20, 20, 30, 30); }, 3, 0x1E140A},
      {[](int32_t t) { Particle_Type_Set_Color_HSV(t, 0, 0, 0, 0, 255, 255); }, 3, kWhite},
  };
  // With a life of 10, each update is a tenth of the way. Three colours meet at half the life, so
  // after 3 updates the particle is 0.6 of the way from red to green: red 102 (0x66), green 153
  // (0x99). After 8 it is 0.6 of the way from green to blue.
  for (const auto& c : cases) {
    const int32_t t = NewType(10);
    c.set(t);
    // Clearing first makes the new particle slot 0, the one AfterUpdates reads.
    Particle_System_Clear_Particles(ps);
    Particle_System_Create_Particles(ps, t, 1, 0, 0);
    EXPECT_EQ(AfterUpdates(ps, c.updates).color, c.color) << "type " << t << ", " << c.updates;
  }
}

TEST_F(ParticleTest, GivenColourStaysInFixedModesAndGivesWayToColoursOverTheLife) {
  RFoundation& f = Foundation();
  const int32_t ps = Particle_System_Create(), fixed = NewType(10), fading = NewType(10);
  Particle_Type_Set_Color_Mix(fixed, kRed, kBlue);
  Particle_Type_Set_Color2(fading, 0, kWhite);
  Particle_System_Create_Particles_Color(ps, fixed, kGreen, 2, 0, 0);
  Particle_System_Create_Particles_Color(ps, fading, kGreen, 1, 0, 0);
  // The given colour holds at birth even for a type that fades; the first update is what replaces
  // it.
  EXPECT_EQ(Part(ps, 2).color, kGreen);
  Particle_System_Update(ps);
  EXPECT_EQ(Part(ps, 0).color, kGreen);
  EXPECT_EQ(Part(ps, 1).color, kGreen);
  EXPECT_EQ(Part(ps, 2).color, 0x1A1A1Au);  // a tenth of the way to white

  // A mix draws its amount where a colour is drawn: here the first number, nothing else varies.
  const uint32_t seed = f.Random_Seed;
  const double r = Random_Real();
  f.Random_Seed = seed;
  Particle_System_Create_Particles(ps, fixed, 1, 0, 0);
  // The three particles made earlier are still alive, so the new one is in slot 3.
  EXPECT_EQ(Part(ps, 3).color, BM32_Merge_Color(kRed, kBlue, r));
}

TEST_F(ParticleTest, AlphaGoesFromStartOverMiddleToEnd) {
  const int32_t ps = Particle_System_Create(), t = NewType(10);
  Particle_Type_Set_Alpha3(t, 1, 0.5, 0);
  Particle_System_Create_Particles(ps, t, 1, 0, 0);
  EXPECT_EQ(Part(ps, 0).alpha, 1);
  // The calls add up to ages 1, 5 and 7. Alpha runs from 1 to 0.5 over the first half of the life
  // and from 0.5 to 0 over the second, so age 7 is 0.4 of the way through the second half: 0.3.
  EXPECT_NEAR(AfterUpdates(ps, 1).alpha, 0.9, 1e-12);
  EXPECT_NEAR(AfterUpdates(ps, 4).alpha, 0.5, 1e-12);
  EXPECT_NEAR(AfterUpdates(ps, 2).alpha, 0.3, 1e-12);
  Particle_Type_Set_Alpha2(t, 1, 0);
  EXPECT_EQ(Particle_Type_Get(t)->alphamiddle, 0.5);
  Particle_Type_Set_Alpha1(t, 0.7);
  // The particle was born before this change, yet takes the new alpha: an update reads the looks
  // from the type, not from a copy made at creation.
  EXPECT_NEAR(AfterUpdates(ps, 1).alpha, 0.7, 1e-12);
}

TEST_F(ParticleTest, SecondaryParticlesAtEveryStepAndAtDeath) {
  const int32_t ps = Particle_System_Create(), spark = NewType(100), shell = NewType(2);
  Particle_Type_Set_Speed(shell, 3, 3, 0, 0);
  Particle_Type_Set_Step(shell, 2, spark);
  Particle_Type_Set_Death(shell, 5, spark);
  Particle_System_Create_Particles(ps, shell, 1, 10, 0);
  Particle_System_Update(ps);  // two sparks where the shell was, which then moves on
  ASSERT_EQ(Particle_System_Particle_Count(ps), 3);
  EXPECT_EQ(Part(ps, 0).parttype, shell);
  EXPECT_EQ(Part(ps, 0).x, 13);
  EXPECT_EQ(Part(ps, 1).parttype, spark);
  EXPECT_EQ(Part(ps, 1).age, 0);
  EXPECT_EQ(Part(ps, 2).x, 10);
  // The dying shell makes its death particles but no more step particles: 3 - 1 + 5 = 7. The
  // survivors close the gap in order, so slot 0 now holds the first spark, and the new ones follow
  // at age 0.
  Particle_System_Update(ps);  // the shell dies: five sparks at its place, the others age
  ASSERT_EQ(Particle_System_Particle_Count(ps), 7);
  EXPECT_EQ(Part(ps, 0).age, 1);
  EXPECT_EQ(Part(ps, 0).parttype, spark);
  EXPECT_EQ(Part(ps, 6).x, 13);
  EXPECT_EQ(Part(ps, 6).age, 0);

  // -3: one particle with chance 1 in 3 per event.
  const int32_t lucky = NewType(100);
  Particle_Type_Set_Step(lucky, -3, spark);
  Particle_System_Clear_Particles(ps);
  Particle_System_Create_Particles(ps, lucky, 3000, 0, 0);
  Particle_System_Update(ps);
  // About 1000 of the 3000 particles should make one. The count strays by about 26, so 100 either
  // way is nearly four times that.
  EXPECT_GT(Particle_System_Particle_Count(ps), 3000 + 900);
  EXPECT_LT(Particle_System_Particle_Count(ps), 3000 + 1100);
}

TEST_F(ParticleTest, TypesReuseTheirSlotsAndSettersKeepWhatTheyDoNotSet) {
  const int32_t a = Particle_Type_Create(), b = Particle_Type_Create();
  Particle_Type_Set_Blend(a, true);
  Particle_Type_Set_Sprite(a, 3, false, true, true);
  Particle_Type_Set_Shape(a, 5);
  EXPECT_EQ(Particle_Type_Get(a)->sprite, -1);  // the shape drops the sprite
  Particle_Type_Clear(a);
  EXPECT_TRUE(Particle_Type_Exists(a));
  EXPECT_FALSE(Particle_Type_Get(a)->additiveblend);
  EXPECT_EQ(Particle_Type_Get(a)->shape, 0);

  Particle_Type_Set_Color_RGB(b, 1, 2, 3, 4, 5, 6);
  // Two colours fill only the first two of the six shared parameters; the other four keep what the
  // RGB setter stored.
  Particle_Type_Set_Color2(b, 100, 200);
  const RParticleType& t = *Particle_Type_Get(b);
  EXPECT_EQ(t.colmode, 1);
  EXPECT_EQ(t.colpar, (std::array<double, 6>{100, 200, 3, 4, 5, 6}));

  Particle_Type_Destroy(a);
  EXPECT_FALSE(Particle_Type_Exists(a));
  // The table holds ids 0 and 1 here, so -1 and 2 lie just outside it on either side.
  EXPECT_FALSE(Particle_Type_Exists(-1));
  EXPECT_FALSE(Particle_Type_Exists(2));
  Particle_Type_Set_Life(a, 1, 1);  // nothing for a destroyed type
  // Read from the table itself, since the type no longer exists for the ordinary calls. The slot
  // still holds the default life that clearing gave it.
  EXPECT_EQ(World().Particle_Types[size_t(a)].lifemin, 100);
  EXPECT_EQ(Particle_Type_Create(), a);
}

TEST_F(ParticleTest, SystemsReuseTheirSlotsAndUpdateByThemselvesUnlessTold) {
  const int32_t a = Particle_System_Create(), b = Particle_System_Create(), t = NewType();
  EXPECT_TRUE(World().Particle_ShapesReady);
  Particle_System_Set_Depth(a, 7);
  Particle_System_Set_Position(a, 3, 4);
  Particle_System_Set_Draw_Order(a, false);
  Particle_System_Create_Particles(a, t, 2, 0, 0);
  Particle_Emitter_Create(a);
  // Clearing empties the particles and emitters and puts depth, position and drawing order back to
  // their defaults, but the system keeps its id.
  Particle_System_Clear(a);
  const RParticleSystem& s = Sys(a);
  EXPECT_EQ(s.pcount, 0);
  EXPECT_TRUE(s.emitters.empty());
  EXPECT_TRUE(s.oldtonew);
  EXPECT_EQ(s.depth, 0);
  EXPECT_EQ(s.xdraw, 0);

  Particle_System_Create_Particles(a, t, 1, 0, 0);
  Particle_System_Create_Particles(b, t, 1, 0, 0);
  Particle_System_Set_Automatic_Update(b, false);
  Particle_System_Update_All();
  EXPECT_EQ(Part(a, 0).age, 1);
  EXPECT_EQ(Part(b, 0).age, 0);

  Particle_System_Destroy(a);
  EXPECT_FALSE(Particle_System_Exists(a));
  EXPECT_EQ(Particle_System_Particle_Count(a), 0);
  EXPECT_EQ(Particle_System_Create(), a);
  // The slot was destroyed with a particle in it; the system that takes it over must start empty.
  EXPECT_EQ(Particle_System_Particle_Count(a), 0);
}

TEST_F(ParticleTest, DepthsStepDownWithoutVisitingASystemTwice) {
  EXPECT_EQ(Particle_System_Max_Depth(), Particle_NoDepth);
  auto at = [](double depth) {
    const int32_t ps = Particle_System_Create();
    Particle_System_Set_Depth(ps, depth);
    return ps;
  };
  at(10);
  at(10.005);
  at(5);
  Particle_System_Set_Automatic_Draw(at(20), false);  // left to the game to draw
  EXPECT_EQ(Particle_System_Max_Depth(), 10.005);
  // 10 is skipped because it is only 0.005 below the depth asked about and so counts as drawn with
  // it.
  EXPECT_EQ(Particle_System_Next_Depth(10.005), 5);
  EXPECT_EQ(Particle_System_Next_Depth(5), Particle_NoDepth);
  // A chain of depths each closer than the step to the next: each group once.
  Particle_Global_Reset();
  at(10);
  at(9.992);
  at(9.985);
  // The distance is measured from the depth given, not from the nearest neighbour: 9.992 is 0.008
  // below 10 and joins its group, while 9.985 is 0.015 below and starts the next, though only
  // 0.007 from 9.992.
  EXPECT_EQ(Particle_System_Next_Depth(10), 9.985);
  EXPECT_EQ(Particle_System_Next_Depth(9.985), Particle_NoDepth);
}

}  // namespace

// Any number of particles may be asked for: a signal that stops the game ends the making.
TEST_F(ParticleTest, ASignalThatStopsTheGameEndsTheMaking) {
  const int32_t ps = Particle_System_Create(), t = NewType(3);
  // Raised before the call, so the loop has to notice it before making even the first particle.
  Signal().Signal_StopFlag = true;
  Particle_System_Create_Particles(ps, t, 2147483647, 0, 0);
  // The flag is shared by the whole process, so it is lowered at once; left up, it would stop
  // later tests from making particles.
  Signal().Signal_StopFlag = false;
  EXPECT_EQ(Particle_System_Particle_Count(ps), 0);
}
