// The built-in effects: the speed factor, every kind in every size above and below, their
// settings, and what happens to effect systems and types the game destroys.
#include <memory>

#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "tests/graphics/Particle_Fixture.h"

namespace {

// The room speed and the measured rate are both 30, which makes the speed factor 1, so a test sees
// unscaled settings until it changes them. The room is a member, so TearDown takes its address out
// of the world before it goes.
class EffectTest : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    room.r_speed = 30;
    room.r_width = 640;
    room.r_height = 480;
    World().Run_CurrentRoom = &room;
    World().Run_Fps = 30;
  }
  void TearDown() override {
    World().Run_CurrentRoom = nullptr;
    World().Run_Fps = 0;
    ParticleTest::TearDown();
  }
  static int32_t Below() { return Particle_System_Particle_Count(World().Effect_SystemBelow); }
  static int32_t Above() { return Particle_System_Particle_Count(World().Effect_SystemAbove); }
  CRoom room;
};

TEST_F(EffectTest, SpeedFactorFollowsTheRoomSpeedOrTheStepsReallyMade) {
  // The factor is 30 over the rate in use, at most 1: speed 60 with 40 steps made gives 30 / 40 =
  // 0.75, and with 25 the 1.2 is cut to 1. A measured rate close to the room speed counts as the
  // room speed, so 60 with 55 gives 30 / 60, while 120 with 100 gives 30 / 100.
  struct {
    int32_t speed, fps;
    double f;
  } cases[] = {{30, 30, 1},  {60, 60, 0.5}, {60, 40, 0.75}, {60, 25, 1},
               {20, 100, 1}, {60, 55, 0.5}, {90, 60, 0.5},  {120, 100, 0.3}};
  for (const auto& c : cases) {
    room.r_speed = c.speed;
    World().Run_Fps = c.fps;
    EXPECT_DOUBLE_EQ(Effect_Speed_Factor(), c.f) << c.speed << " " << c.fps;
  }
  World().Run_CurrentRoom = nullptr;
  EXPECT_EQ(Effect_Speed_Factor(), 1);
}

TEST_F(EffectTest, EveryKindInEverySizeAboveAndBelow) {
  const int32_t counts[Effect_KindCount][3] = {{21, 21, 21}, {1, 1, 1},   {1, 1, 1}, {75, 150, 250},
                                               {6, 11, 16},  {6, 11, 16}, {1, 1, 1}, {1, 1, 1},
                                               {1, 1, 1},    {1, 1, 1},   {2, 5, 9}, {1, 3, 7}};
  for (int32_t kind = 0; kind < Effect_KindCount; kind++)
    for (int32_t size = 0; size < 3; size++)
      for (bool below : {true, false}) {
        // Without this the counts would add up from one round to the next.
        Effect_Clear();
        Effect_Create(below, kind, size, 0x00FFFF, 100, 100);
        EXPECT_EQ(below ? Below() : Above(), counts[kind][size])
            << kind << " " << size << " " << below;
        EXPECT_EQ(below ? Above() : Below(), 0) << kind << " " << size << " " << below;
      }
  EXPECT_EQ(Sys(World().Effect_SystemBelow).depth, Effect_DepthBelow);
  EXPECT_EQ(Sys(World().Effect_SystemAbove).depth, Effect_DepthAbove);
  // The 72 effects made above leave only 35 types, so effects share them.
  EXPECT_EQ(Particle_TypeCount(), 35);
  Effect_Clear();
  EXPECT_EQ(Below() + Above(), 0);
}

TEST_F(EffectTest, SettingsScaleWithTheSpeedFactor) {
  RWorld& w = World();
  room.r_speed = 60;
  w.Run_Fps = 60;  // f = 0.5
  Effect_Create(false, 0, 0, 0x123456, 10, 20);
  ASSERT_EQ(Above(), 21);
  for (int32_t i = 0; i < 20; i++) {
    const RParticle& p = Part(w.Effect_SystemAbove, i);
    EXPECT_EQ(p.speed, 1);
    EXPECT_GE(p.lifetime, 20);
    EXPECT_LE(p.lifetime, 30);
    EXPECT_EQ(p.color, 0x123456u);
    EXPECT_EQ(p.x, 10);
  }
  // Index 20 is the last one made, after the twenty moving ones: a still, black core that takes no
  // colour from the call.
  const RParticle& core = Part(w.Effect_SystemAbove, 20);
  EXPECT_EQ(core.color, 0u);
  EXPECT_EQ(core.lifetime, 30);
  EXPECT_EQ(core.speed, 0);
  EXPECT_EQ(Particle_Type_Get(core.parttype)->sizeincr, 0.05);

  room.r_speed = 30;
  w.Run_Fps = 30;
  Effect_Clear();
  Effect_Create(false, 6, 0, 0, 0, 0);
  EXPECT_EQ(Part(w.Effect_SystemAbove, 0).size, 0.4);  // a small star
  Effect_Clear();
  Effect_Create(false, 10, 2, 0, 0, 0);
  for (int32_t i = 0; i < Above(); i++) {
    const RParticle& p = Part(w.Effect_SystemAbove, i);
    // 96 is a fifth of the room's height. The drops start above the room over 1.2 x 640 = 768
    // pixels of width, and since 260 degrees leans to the left of straight down, those beyond the
    // right edge drift in.
    EXPECT_EQ(p.lifetime, 96);  // rain in a room 480 high
    EXPECT_GE(p.x, 0);
    EXPECT_LT(p.x, 1.2 * 640);
    EXPECT_GE(p.y, -30);
    EXPECT_LE(p.y, -11);
    EXPECT_EQ(p.dir, 260);
  }
  Effect_Clear();
  Effect_Create(true, 4, 1, 0, 200, 200);  // smoke within 15 of its place
  for (int32_t i = 0; i < Below(); i++) {
    const RParticle& p = Part(w.Effect_SystemBelow, i);
    EXPECT_GE(p.x, 185);
    EXPECT_LT(p.x, 215);
    EXPECT_GE(p.y, 185);
    EXPECT_LT(p.y, 215);
  }
  const RParticleType& ellipse = *Particle_Type_Get(w.Effect_Types.ellipse[1]);
  Effect_Create(true, 2, 1, 0, 0, 0);
  EXPECT_EQ(ellipse.yscale, 0.5);
  EXPECT_EQ(ellipse.shape, 6);
}

TEST_F(EffectTest, UnknownKindsMakeNothingAndDestroyedSystemsAreMadeAgain) {
  RWorld& w = World();
  // One past the last kind, and then one before the first; the systems are made all the same.
  Effect_Create(true, 12, 0, 0, 0, 0);
  Effect_Create(false, -1, 0, 0, 0, 0);
  EXPECT_TRUE(Particle_System_Exists(w.Effect_SystemBelow));
  EXPECT_EQ(Below() + Above(), 0);

  Particle_System_Destroy(w.Effect_SystemAbove);
  Effect_Create(false, 1, 0, 0, 0, 0);
  EXPECT_TRUE(Particle_System_Exists(w.Effect_SystemAbove));
  EXPECT_EQ(Sys(w.Effect_SystemAbove).depth, Effect_DepthAbove);
  EXPECT_EQ(Above(), 1);

  // The effect of size 0 now adds nothing and the count stays at 1, while size 1 has a type of its
  // own and brings it to 2.
  Particle_Type_Destroy(w.Effect_Types.ring[0]);  // not made again
  Effect_Create(false, 1, 0, 0, 0, 0);
  EXPECT_EQ(Above(), 1);
  Effect_Create(false, 1, 1, 0, 0, 0);
  EXPECT_EQ(Above(), 2);
}

}  // namespace
