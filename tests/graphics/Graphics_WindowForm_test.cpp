/*
 * Checks how the size, scale and full-screen setters shape the window's client area, reading it
 * back through the getters. Each setter works on what the calls before it left, so the order of
 * the steps decides the expected sizes. The full-screen test also pumps messages after each
 * switch, before it looks at the result.
 */
#include "graphics/device/Device_Context.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

TEST_F(GraphicsTest, WindowSettersShapeTheWindow) {
  GR_Window_Set_Region_Size(320, 240, false);
  GR_Window_Set_Region_Scale(false, 2);
  GR_Window_Set_Rectangle(10, 20, 100, 100);  // raised to the scaled region
  EXPECT_EQ(GR_Window_Get_Width(), 640);
  EXPECT_EQ(GR_Window_Get_Height(), 480);
  GR_Window_Set_Caption("Game");
  EXPECT_EQ(form.Caption(), "Game");
  GR_Window_Set_Region_Scale(true, 1);  // adapting: exactly the region
  EXPECT_EQ(GR_Window_Get_Width(), 320);
  GR_Window_Set_Region_Size(400, 300, false);  // not adapting: only enlarged
  EXPECT_EQ(GR_Window_Get_Width(), 400);
  GR_Window_Set_Region_Size(200, 100, false);
  EXPECT_EQ(GR_Window_Get_Width(), 400);
  GR_Window_Set_Region_Scale(false, -1);
}

TEST_F(GraphicsTest, LeavingFullScreenRestoresTheWindowedGeometry) {
  RDevice& d = Device();
  GR_Window_Set_Region_Scale(false, -1);
  GR_Window_Set_Rectangle(30, 40, 500, 300);
  GR_Window_Set_Visible(true);
  GR_Window_Set_Fullscreen(true);
  Window_PumpMessages();
  d.GR_Window_Callback->FormResize();  // what a resize while full screen runs
  // The windowed width is still remembered while full screen, ready for the way back.
  EXPECT_EQ(d.GR_Window_ClientW, 500);
  GR_Window_Set_Fullscreen(false);
  Window_PumpMessages();
  EXPECT_EQ(GR_Window_Get_Width(), 500);
  EXPECT_EQ(GR_Window_Get_Height(), 300);
  EXPECT_FALSE(GR_Window_Get_Fullscreen());
}

}  // namespace
