// Paths drawn as line strips on the graphics device.
#include <gtest/gtest.h>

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
