// Paths drawn as line strips on the graphics device.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "runner/resources/Path_Main.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;

int LitCount(const std::vector<uint32_t>& line) {
  int n = 0;
  for (uint32_t p : line) n += p != kBlack;
  return n;
}

// An open straight path from (x1, y1) to (x2, y2).
CPath Segment(double x1, double y1, double x2, double y2) {
  CPath p;
  p.SetClosed(false);
  p.AddPoint(x1, y1, 100);
  p.AddPoint(x2, y2, 100);
  return p;
}

class PathDraw : public GraphicsTest {};

}  // namespace

TEST_F(PathDraw, LineStripAbsoluteOrFromItsStart) {
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0xFFFFFF);
  CPath p = Segment(10, 20, 110, 20);
  p.Draw(0, 0, true);
  EXPECT_GE(LitCount(Row(0, 20, 320)), 99);
  EXPECT_NE(Pixel(60, 20), kBlack);
  EXPECT_EQ(Pixel(5, 20), kBlack);
  // Relative: the start lands on (xoff, yoff).
  p.Draw(200, 100, false);
  EXPECT_NE(Pixel(250, 100), kBlack);
  EXPECT_EQ(Pixel(195, 100), kBlack);
  EXPECT_EQ(LitCount(Row(0, 80, 320)), 0);

  // Shorter than 2 pixels: nothing.
  GR_Draw_Clear(0);
  CPath tiny = Segment(50, 50, 51, 50);
  tiny.Draw(0, 0, true);
  EXPECT_EQ(LitCount(Row(40, 50, 20)), 0);
}

TEST_F(PathDraw, LongPathDrawsPastTheVertexLimit) {
  // 14 passes of 300 pixels: over 1,000 vertices, so the strip must be cut and begun again.
  CPath p;
  p.SetClosed(false);
  for (int row = 0; row < 14; row++) {
    double y = 10 + row * 15;
    bool right = row % 2 == 0;
    p.AddPoint(right ? 10 : 310, y, 100);
    p.AddPoint(right ? 310 : 10, y, 100);
  }
  ASSERT_GT(p.PathLength() / 4, 1001);
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0xFFFFFF);
  p.Draw(0, 0, true);
  for (int row = 0; row < 14; row++) EXPECT_GE(LitCount(Row(0, 10 + row * 15, 320)), 290) << row;
}

// A path scaled to 10^11 pixels: as many vertices as the 320 x 240 region has pixels (and the
// ones each new strip repeats), not one every 4 pixels; the part on the screen is still drawn.
TEST_F(PathDraw, AHugePathHasNoMoreVerticesThanTheRegionHasPixels) {
  CPath p;
  p.AddPoint(0, 100, 100);
  p.AddPoint(100, 100, 100);
  p.Scale(2147483649.0, 1);
  ASSERT_GT(p.PathLength() / 4, 1e11);
  int64_t vertices = 0;
  D3D8_Test_RecordDraws([&](const TD3DTestDraw& d) { vertices += d.count + 1; });
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0xFFFFFF);
  const auto start = std::chrono::steady_clock::now();
  p.Draw(0, 0, true);
  const auto took = std::chrono::steady_clock::now() - start;
  D3D8_Test_RecordDraws(nullptr);
  const int64_t most = 320 * 240 + 1;
  EXPECT_GE(vertices, most);
  EXPECT_LE(vertices, most + most / 500 + 1);
  EXPECT_LT(took, std::chrono::seconds(20));  // a second at most even on a busy machine
  EXPECT_GE(LitCount(Row(0, 100, 320)), 300);
}
