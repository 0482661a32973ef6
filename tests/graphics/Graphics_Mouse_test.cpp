/*
 * Checks that mouse positions convert both ways between the window, the region stretched over it
 * and a view shown in the region.
 */
#include "tests/graphics/Graphics_Fixture.h"

namespace {

TEST_F(GraphicsTest, MouseSetThroughTheRegionAndReadThroughTheViews) {
  GR_Window_Set_Region_Scale(false, 0);
  GR_Window_Set_Region_Size(320, 240, false);
  GR_Window_Set_Rectangle(0, 0, 640, 480);
  GR_Window_Set_Visible(true);
  Window_PumpMessages();
  GR_Window_Mouse_Set_Region(160, 120);
  Window_PumpMessages();
  EXPECT_EQ(GR_Window_Mouse_Get_X(), 320);
  EXPECT_EQ(GR_Window_Mouse_Get_Y(), 240);
  GR_Window_Set_View_Port(0, 0, 0, 320, 240, 1000, 0, 640, 480, 0);
  // Window x 320 is region x 160, and the view doubles that: 1000 + 160 x 640 / 320.
  EXPECT_EQ(GR_Window_Views_Mouse_Get_X(), 1320);
  GR_Window_Views_Mouse_Set(1100, 100);
  Window_PumpMessages();
  EXPECT_EQ(GR_Window_Mouse_Get_X(), 100);
  EXPECT_EQ(GR_Window_Mouse_Get_Y(), 100);
  GR_Window_Clear_View_Ports();
  GR_Window_Set_Region_Scale(false, 1);
}

}  // namespace
