/*
 * Checks the arithmetic that takes a screen position to the region, on to a room and back. Tests
 * write the client area, region and scale straight into the device state, where the mapping
 * functions find them, so this comes before a point is mapped. View ports add the step between
 * region and room, with a size ratio and an angle. The device is reset around each test, so ports
 * don't carry over.
 */
#include "graphics/device/Graphics_Window.h"
#include "graphics/device/Device_Context.h"

#include <gtest/gtest.h>

namespace {

// The window maths on a remembered client area (no window made).
class WindowMathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device_Reset();
    RDevice& d = Device();
    d.GR_Window_ClientX = 0;
    d.GR_Window_ClientY = 0;
  }
  void TearDown() override { Device_Reset(); }
  void Client(int w, int h) {
    RDevice& d = Device();
    d.GR_Window_ClientW = w;
    d.GR_Window_ClientH = h;
  }
  void Region(int w, int h, double scale) {
    RDevice& d = Device();
    d.GR_Window_RegionWidth = w;
    d.GR_Window_RegionHeight = h;
    d.GR_Window_RegionScale = scale;
  }
};

TEST_F(WindowMathTest, DrawRectangleAndScreenToRegion) {
  struct Case {
    int cw, ch, rw, rh;
    double scale;
    int x, y, w, h;      // drawing rectangle
    int sx, sy, rx, ry;  // a click and its region position
  };
  // In the first row the smaller ratio wins: 1000 / 320 is 3.125 and 600 / 240 is 2.5, so the
  // picture is 800 x 600 with (1000 - 800) / 2 = 100 left free on each side. The click at 500 is
  // then (500 - 100) / 2.5 = 160.
  const Case cases[] = {
      {1000, 600, 320, 240, -1, 100, 0, 800, 600, 500, 300, 160, 120},  // largest fit
      {640, 480, 320, 240, 0, 0, 0, 640, 480, 320, 240, 160, 120},      // stretched
      {700, 500, 320, 240, 2, 30, 10, 640, 480, 30, 10, 0, 0},          // fixed, centred
      {700, 500, 320, 240, 1, 190, 130, 320, 240, 350, 250, 160, 120},
  };
  for (const Case& c : cases) {
    Client(c.cw, c.ch);
    Region(c.rw, c.rh, c.scale);
    int x, y, w, h;
    GR_Window_Get_Draw_Rect(x, y, w, h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{c.x, c.y, c.w, c.h}))
        << "scale " << c.scale;
    int rx, ry;
    GR_Window_Screen_To_Region(c.sx, c.sy, rx, ry);
    EXPECT_EQ(rx, c.rx) << "scale " << c.scale;
    EXPECT_EQ(ry, c.ry) << "scale " << c.scale;
  }
}

TEST_F(WindowMathTest, TheClientOriginIsTakenOff) {
  RDevice& d = Device();
  Client(1000, 600);
  Region(320, 240, -1);
  d.GR_Window_ClientX = 50;
  d.GR_Window_ClientY = 70;
  int rx, ry;
  // Less the origin this is (500, 300), the click of the largest-fit case above.
  GR_Window_Screen_To_Region(550, 370, rx, ry);
  EXPECT_EQ(rx, 160);
  EXPECT_EQ(ry, 120);
}

TEST_F(WindowMathTest, ViewPortsMapBetweenRegionAndRoom) {
  Client(640, 480);
  Region(640, 480, 1);
  // View 0 shows room (1000, 2000, 320, 240) in port (0, 0, 640, 480): twice the size.
  GR_Window_Set_View_Port(0, 0, 0, 640, 480, 1000, 2000, 320, 240, 0);
  int x, y;
  // Half of the port is half of the view: 1000 + 320 / 2 = 1160 and 2000 + 240 / 2 = 2120.
  GR_Window_Screen_To_Room(0, 320, 240, x, y);
  EXPECT_EQ(x, 1160);
  EXPECT_EQ(y, 2120);
  int rx, ry;
  GR_Window_Room_To_Region(0, rx, ry, 1160, 2120);
  EXPECT_EQ(rx, 320);
  EXPECT_EQ(ry, 240);
  // Turned by 90 degrees with equal sizes: the port's centre is the view's centre, and a point
  // right of the port's centre lies below the view's centre in the room.
  GR_Window_Set_View_Port(1, 0, 0, 200, 200, 500, 500, 200, 200, 90);
  GR_Window_Screen_To_Room(1, 100, 100, x, y);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 600);
  GR_Window_Screen_To_Room(1, 150, 100, x, y);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 650);
  GR_Window_Room_To_Region(1, rx, ry, 600, 650);
  EXPECT_EQ(rx, 150);
  EXPECT_EQ(ry, 100);
  // An unused or out-of-range index gives the region position.
  GR_Window_Screen_To_Room(5, 10, 20, x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

TEST_F(WindowMathTest, OverlappingViewsPreferTheHighestContainingOne) {
  Client(640, 480);
  Region(640, 480, 1);
  GR_Window_Set_View_Port(0, 0, 0, 640, 480, 0, 0, 640, 480, 0);
  GR_Window_Set_View_Port(3, 0, 0, 320, 240, 1000, 1000, 320, 240, 0);
  int x, y;
  GR_Window_Screen_To_Room_Views(100, 100, x, y);  // inside both ports: view 3
  EXPECT_EQ(x, 1100);
  EXPECT_EQ(y, 1100);
  // View 3 would give (1400, 1300), past its edges at 1320 and 1240.
  GR_Window_Screen_To_Room_Views(400, 300, x, y);  // view 3 maps outside its rectangle: view 0
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
  // Counts the ports in use, not the highest index: 0 and 3 make 2.
  EXPECT_EQ(Device().GR_Window_ViewPortCount, 2);
}

TEST_F(WindowMathTest, ViewPortIndicesOutsideTheTableChangeNothing) {
  RDevice& d = Device();
  GR_Window_Set_View_Port(32, 0, 0, 1, 1, 0, 0, 1, 1, 0);
  GR_Window_Set_View_Port(-1, 0, 0, 1, 1, 0, 0, 1, 1, 0);
  GR_Window_Clear_View_Port(40);
  EXPECT_EQ(d.GR_Window_ViewPortCount, 0);
  // Setting the same port again doesn't count twice, and the second clearing below doesn't take
  // the count under zero.
  GR_Window_Set_View_Port(2, 0, 0, 1, 1, 0, 0, 1, 1, 0);
  GR_Window_Set_View_Port(2, 0, 0, 1, 1, 0, 0, 1, 1, 0);
  EXPECT_EQ(d.GR_Window_ViewPortCount, 1);
  GR_Window_Clear_View_Port(2);
  GR_Window_Clear_View_Port(2);
  EXPECT_EQ(d.GR_Window_ViewPortCount, 0);
}

TEST_F(WindowMathTest, UserCannotShrinkTheClientBelowTheScaledRegion) {
  RDevice& d = Device();
  Region(320, 240, 2);
  d.GR_Window_FrameW = 8;
  d.GR_Window_FrameH = 32;
  TWindowCallback callback;
  int w = 300, h = 900;
  // The least size is region times scale plus frame: 320 x 2 + 8 = 648 wide and 240 x 2 + 32 = 512
  // high, so only the width is raised.
  callback.FormCanResize(w, h);
  EXPECT_EQ(w, 648);
  EXPECT_EQ(h, 900);
  // A scale of -1 sets no such least size: 300 stays, though region and frame together need 328.
  Region(320, 240, -1);
  w = 300;
  callback.FormCanResize(w, h);
  EXPECT_EQ(w, 300);
}

}  // namespace
