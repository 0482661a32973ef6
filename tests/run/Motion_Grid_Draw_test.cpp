// A motion-planning grid drawn on the graphics device: forbidden cells red, the others green.
#include <gtest/gtest.h>

#include "run/Motion_Grid.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

class GridDraw : public GraphicsTest {};

TEST_F(GridDraw, CellsInTheirColoursWithTheDrawingAlpha) {
  CGrid g;
  g.Create(10, 10, 2, 1, 20, 20);
  g.AddCell(1, 0);
  GR_Draw_Clear(0);
  g.Draw();
  EXPECT_EQ(Pixel(20, 20), 0xFF008000u);
  EXPECT_EQ(Pixel(40, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(5, 20), 0xFF000000u);
  EXPECT_EQ(Pixel(55, 20), 0xFF000000u);
  GR_Draw_Clear(0);
  GR_Draw_Set_Alpha(0.5);
  g.Draw();
  const uint32_t red = (Pixel(40, 20) >> 16) & 0xFF;
  EXPECT_GT(red, 0x70u);
  EXPECT_LT(red, 0x90u);
}

}  // namespace
