/*
 * Draws shapes on the fixture's screen and compares pixels or whole rows read back with values
 * worked out by hand. Colours handed to the drawing calls are 0x00BBGGRR, while read-back gives
 * 0xAARRGGBB, so 0x0000FF comes back as 0xFFFF0000. Colour, alpha, blend mode and viewport stay
 * set between calls, so a test sets what it needs before it draws.
 */
#include <cstdlib>

#include "graphics/device/Device_Context.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// Pixels lit (not black) along a row or a column.
std::vector<int> Lit(const std::vector<uint32_t>& line) {
  std::vector<int> out;
  // Indexes count from the start of the line read: x 40 in a row read from x 30 is 10.
  for (int i = 0; i < static_cast<int>(line.size()); i++)
    if (line[i] != kBlack) out.push_back(i);
  return out;
}

bool Near(uint32_t a, uint32_t b) {
  // Each channel, alpha included, may be off by one for rounding; the casts to int keep the
  // subtraction from wrapping below zero.
  for (int s = 0; s < 32; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 1)
      return false;
  return true;
}

TEST_F(GraphicsTest, OnePixelLineAndRectangleOutlineLandOnTheirPixels) {
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0xFFFFFF);
  GR_Draw_Line(10, 5, 20, 5);
  // The end point is left out: 10 to 20 lights ten pixels, the last at x 19.
  EXPECT_EQ(Lit(Row(0, 5, 30)), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  GR_Draw_Point(3, 7);
  EXPECT_EQ(Lit(Row(0, 7, 10)), std::vector<int>{3});
  GR_Draw_Rectangle(40, 10, 50, 20, true);
  for (int y : {10, 20}) {
    auto row = Lit(Row(30, y, 30));
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.front() + 30, 40) << y;
    EXPECT_EQ(row.back() + 30, 50) << y;
    // Unlike the line, the outline includes both ends: 50 - 40 + 1 = 11.
    EXPECT_EQ(row.size(), 11u) << y;
  }
  EXPECT_EQ(Lit(Row(30, 15, 30)), (std::vector<int>{10, 20}));  // x 40 and 50
}

TEST_F(GraphicsTest, FilledRectangleCoversItsCornersWhateverTheirOrder) {
  for (bool reversed : {false, true}) {
    GR_Draw_Clear(0);
    GR_Draw_Set_Color(0xFFFFFF);
    if (reversed)
      GR_Draw_Rectangle(20, 20, 10, 10, false);
    else
      GR_Draw_Rectangle(10, 10, 20, 20, false);
    EXPECT_EQ(Lit(Row(0, 15, 30)).front(), 10);
    EXPECT_EQ(Lit(Row(0, 15, 30)).back(), 20);
    EXPECT_EQ(Pixel(15, 9), kBlack);
    EXPECT_EQ(Pixel(15, 20), kWhite);
    EXPECT_EQ(Pixel(15, 21), kBlack);
  }
}

TEST_F(GraphicsTest, RoomYGrowsDownwardThroughAViewOffsetAndScale) {
  GR_Draw_Clear(0);
  // Room rectangle (100, 50, 320, 240) shown in a 160 x 120 port at (80, 60).
  GR_D3D_Set_Viewport(80, 60, 160, 120);
  GR_D3D_Set_View_Projection(100, 50, 320, 240, 0);
  GR_Draw_Set_Color(0x0000FF);
  GR_Draw_Rectangle(100, 50, 101, 51, false);  // room top-left: port top-left
  GR_Draw_Set_Color(0x00FF00);
  // At half scale, 80 + (260 - 100) / 2 = 160 and 60 + (170 - 50) / 2 = 120.
  GR_Draw_Rectangle(260, 170, 261, 171, false);  // the room centre: the port's centre
  EXPECT_EQ(Pixel(80, 60), 0xFFFF0000u);
  // The port's bottom row is 60 + 120 - 1; a y axis running upward would put the red here.
  EXPECT_EQ(Pixel(80, 179), kBlack);
  EXPECT_EQ(Pixel(160, 120), 0xFF00FF00u);
  // A view turned by 90 degrees shows the room's right side at the top.
  GR_D3D_Set_Viewport(0, 0, 100, 100);
  GR_D3D_Set_View_Projection(0, 0, 100, 100, 90);
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0xFFFFFF);
  GR_Draw_Rectangle(90, 45, 99, 54, false);
  EXPECT_EQ(Pixel(50, 5), kWhite);
  // A turn the other way would light this pixel instead.
  EXPECT_EQ(Pixel(50, 95), kBlack);
}

TEST_F(GraphicsTest, ClearIsLimitedToTheViewport) {
  GR_Draw_Clear(0);
  GR_D3D_Set_Viewport(10, 10, 20, 20);
  GR_Draw_Clear(0xFFFFFF);
  EXPECT_EQ(Lit(Row(0, 15, 40)).front(), 10);
  EXPECT_EQ(Lit(Row(0, 15, 40)).back(), 29);
  EXPECT_EQ(Pixel(15, 9), kBlack);
  EXPECT_EQ(Pixel(15, 30), kBlack);
}

TEST_F(GraphicsTest, BlendModesOnKnownColours) {
  struct Case {
    int mode;
    // Mode 0 mixes halves: red (255 + 64) / 2 is about 0xA0 and green 64 / 2 is 0x20. Mode 1 adds
    // half the red to the grey: 127.5 + 64 is about 0xC0. Mode 3 takes the red away and leaves
    // green and blue at 0x40.
    uint32_t expected;
  };
  // Red at alpha 0.5 over grey 64.
  for (const Case& c : {Case{0, 0xFFA02020}, Case{1, 0xFFC04040}, Case{3, 0xFF004040}}) {
    GR_D3D_Set_Blend_Mode(0);
    GR_Draw_Clear(0x404040);
    GR_D3D_Set_Blend_Mode(c.mode);
    GR_Draw_Set_Alpha(0.5);
    GR_Draw_Set_Color(0x0000FF);
    GR_Draw_Rectangle(0, 0, 4, 4, false);
    GR_Draw_Set_Alpha(1);
    EXPECT_TRUE(Near(Pixel(2, 2), c.expected))
        << "mode " << c.mode << ": " << std::hex << Pixel(2, 2);
  }
}

TEST_F(GraphicsTest, ScreenHasNoAlphaForDestinationBlending) {
  GR_Draw_Clear_Alpha(0x000000, 0.0);
  GR_D3D_Set_Blend_Mode_Ext(kBlend_DestAlpha, kBlend_Zero);
  GR_Draw_Set_Color(0xFFFFFF);
  GR_Draw_Rectangle(0, 0, 3, 3, false);
  // Using the cleared alpha of 0 as the factor would give black; white shows that the screen
  // counts as opaque.
  EXPECT_EQ(Pixel(1, 1), kWhite);
}

TEST_F(GraphicsTest, AlphaTestOfHiddenSurfacesOnlyIn3DMode) {
  GR_D3D_Set_Texture_Interpolation(false);
  int id = Texture(2, 1, {0x00FF0000, 0xFF00FF00});
  // One and zero copy the texel whatever its alpha, so only the alpha test can keep it out.
  GR_D3D_Set_Blend_Mode_Ext(kBlend_One, kBlend_Zero);
  for (bool mode3d : {false, true}) {
    Device().GR_3D_Mode = mode3d;
    GR_D3D_Set_Hidden(true);
    GR_Draw_Clear(0xFFFFFF);
    GR_Texture_Draw_Simple(id, 0, 0);
    EXPECT_EQ(Pixel(0, 0), mode3d ? kWhite : 0xFFFF0000u) << mode3d;  // alpha 0 kept out in 3D
    EXPECT_EQ(Pixel(1, 0), 0xFF00FF00u) << mode3d;
  }
}

TEST_F(GraphicsTest, HealthBarTakesTheColourBetweenMiddleAndMax) {
  GR_Draw_Clear(0);
  GR_Draw_Healthbar(0, 0, 100, 10, 75, 0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0, false, false);
  EXPECT_EQ(Pixel(70, 5), 0xFF80FF00u);  // halfway between yellow and green
  EXPECT_EQ(Pixel(80, 5), kBlack);       // three quarters of the width
}

TEST_F(GraphicsTest, CirclesEllipsesAndRoundRectanglesFillTheirBoxes) {
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0xFFFFFF);
  GR_Draw_Circle(50, 50, 10, false);
  EXPECT_EQ(Pixel(50, 50), kWhite);
  EXPECT_EQ(Pixel(57, 50), kWhite);
  EXPECT_EQ(Pixel(62, 50), kBlack);
  GR_Draw_Roundrect(100, 100, 140, 120, 10, 10, false);
  EXPECT_EQ(Pixel(120, 101), kWhite);
  EXPECT_EQ(Pixel(100, 100), kBlack);  // the corner is rounded off
  EXPECT_EQ(Pixel(139, 110), kWhite);
  GR_Draw_Ellipse(200, 100, 240, 120, true);
  EXPECT_EQ(Pixel(220, 110), kBlack);
  EXPECT_EQ(Lit(Row(195, 108, 10)).size(), 1u);  // the ring's left edge, one pixel wide
}

TEST_F(GraphicsTest, FreePrimitivesCountTheirVertices) {
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0xFFFFFF);
  GR_Draw_Primitive_Begin(5, -1);
  GR_Draw_Vertex(10, 10);
  GR_Draw_Primitive_End();
  for (int i = 0; i < 1005; i++) GR_Draw_Vertex(0, 0);
  // Vertices sent after the end are still counted, but the count stops at 1001 although 1005 were
  // sent.
  EXPECT_EQ(Device().GR_Draw_PrimCount, 1001);
  GR_Draw_Primitive_Begin(4, -1);
  GR_Draw_Vertex_Color(0, 0, 0x00FF00, 1);
  GR_Draw_Vertex(20, 0);
  GR_Draw_Vertex(0, 20);
  GR_Draw_Primitive_End();
  EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
  // Inside the triangle, as 3 + 3 < 20, with a mix of green and white; 15 + 15 > 20 lies outside.
  EXPECT_NE(Pixel(3, 3), kBlack);
  EXPECT_EQ(Pixel(15, 15), kBlack);
}

}  // namespace
