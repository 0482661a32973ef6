// Particles drawn on the device: shape, size, scale, colour and alpha, the drawing order, additive
// blending, the fall-back from a missing sprite, and systems merged by depth into a room view.
#include "graphics/device/Device_Context.h"
#include "graphics/world/Particle_Main.h"
#include "graphics/world/Room_Draw.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Random.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000, kRedPixel = 0xFFFF0000, kBluePixel = 0xFF0000FF;
constexpr int32_t kSquare = 2;  // 58 x 58 of the 64 x 64 image

// Tests draw on a black target with a fixed random seed. The world is reset before ps is made, so
// the system belongs to the fresh world.
class ParticleDrawTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    World_Reset();
    Foundation().Random_Seed = 1;
    GR_Draw_Clear(0);
    ps = Particle_System_Create();
  }
  void TearDown() override {
    World_Reset();
    GraphicsTest::TearDown();
  }
  // A still square of the colour, size 0.25 (about 15 x 15 pixels).
  int32_t Square(int32_t color, double alpha = 1) {
    const int32_t t = Particle_Type_Create();
    Particle_Type_Set_Shape(t, kSquare);
    // Equal lower and upper sizes and no growth keep the edge at 58 x 0.25 = 14.5 pixels, about 7
    // to each side of the position.
    Particle_Type_Set_Size(t, 0.25, 0.25, 0, 0);
    Particle_Type_Set_Color1(t, color);
    Particle_Type_Set_Alpha1(t, alpha);
    return t;
  }
  // A pixel is 0xAARRGGBB, so red lies in bits 16 to 23; the colours given to Square hold red in
  // the low byte, which is why Square(100) shows as red 100.
  static uint32_t Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
  int32_t ps = -1;
};

TEST_F(ParticleDrawTest, ShapeSizeScaleColourAndAlpha) {
  const int32_t red = Square(0x0000FF), wide = Square(0xFF0000, 0.5);
  Particle_Type_Set_Scale(wide, 2, 1);
  Particle_System_Create_Particles(ps, red, 1, 50, 50);
  Particle_System_Create_Particles(ps, wide, 1, 150, 50);
  Particle_System_Set_Position(ps, 0, 100);  // the whole system drawn 100 lower
  Particle_System_Draw(ps);
  EXPECT_EQ(Pixel(50, 150), kRedPixel);
  // The square reaches 7.25 pixels from its centre, to about 57, so 56 lies inside and 60 outside.
  EXPECT_EQ(Pixel(56, 156), kRedPixel);
  EXPECT_EQ(Pixel(60, 150), kBlack);
  EXPECT_EQ(Pixel(50, 50), kBlack);
  const uint32_t half = Pixel(150, 150);
  EXPECT_NEAR(half & 0xFF, 0x80, 2);  // half blue over black
  EXPECT_EQ(half & 0xFFFF00, 0u);
  // The half-width is now 14.5, so 163 is still covered, while the height is unscaled and ends
  // near 157.
  EXPECT_NE(Pixel(163, 150), kBlack);  // twice as wide
  EXPECT_EQ(Pixel(150, 160), kBlack);
}

TEST_F(ParticleDrawTest, NewestOnTopUnlessDrawnFromNewToOld) {
  Particle_System_Create_Particles(ps, Square(0x0000FF), 1, 50, 50);
  Particle_System_Create_Particles(ps, Square(0xFF0000), 1, 50, 50);
  Particle_System_Draw(ps);
  EXPECT_EQ(Pixel(50, 50), kBluePixel);
  Particle_System_Set_Draw_Order(ps, false);  // the oldest last, on top
  // No clearing is needed between the two drawings, as both pairs of opaque squares cover the same
  // pixels.
  Particle_System_Draw(ps);
  EXPECT_EQ(Pixel(50, 50), kRedPixel);
}

TEST_F(ParticleDrawTest, AdditiveParticlesAddUpAndLeaveTheSettingsAsTheyWere) {
  const int32_t glow = Square(100);
  Particle_Type_Set_Blend(glow, true);
  // Two at 100 add up to 200, which stays below 255, so the sum isn't cut off.
  Particle_System_Create_Particles(ps, glow, 2, 50, 50);
  Particle_System_Create_Particles(ps, Square(100), 2, 100, 50);  // normal: the top one shows
  // Switched off beforehand so that the last check can tell whether drawing left the setting
  // alone.
  GR_D3D_Set_Texture_Interpolation(false);
  Particle_System_Draw(ps);
  EXPECT_EQ(Red(Pixel(50, 50)), 200u);
  EXPECT_EQ(Red(Pixel(100, 50)), 100u);
  EXPECT_EQ(Device().GR_D3D_BlendDest, uint32_t{kBlend_InvSrcAlpha});
  EXPECT_FALSE(GR_D3D_Get_Texture_Interpolation());
}

TEST_F(ParticleDrawTest, AMissingSpriteFallsBackToTheShapeAndAnEmptyLifeDrawsNothing) {
  const int32_t t = Square(0x0000FF);
  Particle_Type_Set_Sprite(t, 99, false, false, false);
  Particle_System_Create_Particles(ps, t, 1, 50, 50);
  // Made later and blue, this one would cover the red square if it were drawn.
  const int32_t none = Square(0xFF0000);
  Particle_Type_Set_Life(none, 0, 0);
  Particle_System_Create_Particles(ps, none, 1, 50, 50);
  Particle_System_Draw(ps);
  EXPECT_EQ(Pixel(50, 50), kRedPixel);
}

TEST_F(ParticleDrawTest, RoomViewDrawsSystemsCloserThanTheMergeStepOnce) {
  CRoom room;
  room.r_width = 320;
  room.r_height = 240;
  room.r_color = 0;
  World().Run_CurrentRoom = &room;
  const int32_t glow = Square(100);
  Particle_Type_Set_Blend(glow, true);
  const int32_t other = Particle_System_Create(), hidden = Particle_System_Create();
  // The depths differ by 0.005, less than the merge step. With additive particles a system drawn
  // twice would show as 200 instead of 100.
  Particle_System_Set_Depth(ps, 10.005);
  Particle_System_Set_Depth(other, 10);
  Particle_System_Create_Particles(ps, glow, 1, 50, 50);
  Particle_System_Create_Particles(other, glow, 1, 100, 50);
  Particle_System_Create_Particles(hidden, glow, 1, 150, 50);
  Particle_System_Set_Automatic_Draw(hidden, false);
  GR_Screen_Draw_View(room, 0, 0, 320, 240);
  // The room is a local variable, so the world must not keep its address past this test.
  World().Run_CurrentRoom = nullptr;
  EXPECT_EQ(Red(Pixel(50, 50)), 100u);
  EXPECT_EQ(Red(Pixel(100, 50)), 100u);
  EXPECT_EQ(Red(Pixel(150, 50)), 0u);
}

}  // namespace
