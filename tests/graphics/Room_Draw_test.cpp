// Rooms drawn through their views on the graphics device, read back pixel by pixel.
#include "graphics/world/Room_Draw.h"

#include <gtest/gtest.h>

#include <memory>

#include "code/Code_Function.h"
#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_3D.h"
#include "run/Action_Class.h"
#include "run/Event_Class.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00,
                   kWhite = 0xFFFFFFFF;
constexpr int32_t kRoomBlue = 0xFF0000;  // colour value of kBlue

TPicture Solid(int w, int h, uint32_t col) { return *TBitmap32(w, h, col).CreateBitmap(); }

// A draw event's built-in: a white 4 x 4 square at self's position.
void Paint(CInstance* self, CInstance*, int32_t, RValue*, RValue&) {
  GR_Draw_Set_Color(0xFFFFFF);
  GR_Draw_Rectangle(self->x(), self->y(), self->x() + 3, self->y() + 3, false);
}

class RoomDraw : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    GR_Window_Set_Region_Size(320, 240, true);
    World().Object_List.Clear();
    World().Sprite_List.Clear();
    World().Background_List.Clear();
    room.r_width = 320;
    room.r_height = 240;
    room.r_color = kRoomBlue;
    World().Run_CurrentRoom = &room;
  }
  void TearDown() override {
    World_Reset();
    room.Clear();
    World().Object_List.Clear();
    World().Sprite_List.Clear();
    World().Background_List.Clear();
    GR_Window_Clear_View_Ports();
    GraphicsTest::TearDown();
  }

  // An object whose instances show an w x h sprite of one colour with its origin (xo, yo).
  int32_t Object(uint32_t col, int w = 8, int h = 8, int xo = 0, int yo = 0, int depth = 0) {
    auto spr = std::make_unique<CSprite>();
    const TPicture pic = Solid(w, h, col);
    spr->CreateFromBitmap(&pic, 0, false, xo, yo);
    auto obj = std::make_unique<CObject>();
    obj->o_spriteindex = World().Sprite_List.Append(std::move(spr), "spr");
    obj->o_depth = depth;
    return World().Object_List.Append(std::move(obj), "obj");
  }
  // A background whose left half is `left` and right half `right`.
  int32_t Background(int w, int h, uint32_t left, uint32_t right) {
    TBitmap32 bm(w, h, left);
    for (int y = 0; y < h; y++)
      for (int x = w / 2; x < w; x++) bm.SetPixel(x, y, right);
    auto back = std::make_unique<CBackground>();
    back->CreateFromBitmap(bm.CreateBitmap().get(), false, false);
    return World().Background_List.Append(std::move(back), "back");
  }
  CView& View(int i, int xview, int yview, int wview, int hview, int xport, int yport, int wport,
              int hport) {
    room.r_enableviews = true;
    CView& v = *room.GetView(i);
    v = CView{};
    v.visible = true;
    v.xview = xview, v.yview = yview, v.wview = wview, v.hview = hview;
    v.xport = xport, v.yport = yport, v.wport = wport, v.hport = hport;
    return v;
  }

  CRoom room;
};

TEST_F(RoomDraw, RoomColourAndBackgroundLayers) {
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(0, 0), kBlue);
  EXPECT_EQ(Pixel(319, 239), kBlue);

  // A tiled layer repeats from its position in both directions; a second untiled layer over it
  // shows once.
  CBack& tiled = *room.GetBackground(0);
  tiled.visible = true;
  tiled.index = Background(16, 8, kRed, kGreen);
  tiled.x = 4;
  CBack& once = *room.GetBackground(1);
  once.visible = true;
  once.index = Background(8, 8, kYellow, kYellow);
  once.x = 100, once.y = 100;
  once.htiled = once.vtiled = false;
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(2, 0), kGreen);  // the copy left of the position
  EXPECT_EQ(Pixel(5, 3), kRed);
  EXPECT_EQ(Pixel(13, 3), kGreen);
  EXPECT_EQ(Pixel(21, 230), kRed);
  EXPECT_EQ(Pixel(317, 12), kGreen);
  EXPECT_EQ(Pixel(104, 104), kYellow);
  EXPECT_EQ(Pixel(112, 104), kGreen);
  EXPECT_EQ(Pixel(118, 104), kRed);

  // Scaled, blended and hidden layers; a layer of a missing background is skipped.
  tiled.xscale = 2;
  tiled.blend = 0x0000FF;  // red only
  once.visible = false;
  room.GetBackground(2)->visible = true;
  room.GetBackground(2)->index = 99;
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(5, 3), kRed);
  EXPECT_EQ(Pixel(17, 3), kRed);
  EXPECT_EQ(Pixel(22, 3), 0xFF000000u);  // green drawn in red only
  EXPECT_EQ(Pixel(104, 104), kRed);      // the hidden layer is gone

  // Without the room colour the layers are all there is; a foreground covers instances.
  room.r_showcolor = false;
  tiled.visible = false;
  CBack& front = *room.GetBackground(3);
  front.visible = front.foreground = true;
  front.index = Background(8, 8, kWhite, kWhite);
  front.htiled = front.vtiled = false;
  room.AddInstance(0, 0, Object(kRed));
  GR_Draw_Clear(0x00FF00);
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(4, 4), kWhite);
  EXPECT_EQ(Pixel(50, 50), kGreen);
}

TEST_F(RoomDraw, InstancesAtTheirPositions) {
  const int32_t obj = Object(kRed, 8, 8, 4, 4);
  room.AddInstance(100, 50, obj);
  CInstance* scaled = room.AddInstance(200, 50, obj);
  scaled->SetImageScaleX(2);
  CInstance* faded = room.AddInstance(100, 150, obj);
  faded->i_imageblend = 0x00FF00;  // red in green's channel only: black
  CInstance* hidden = room.AddInstance(200, 150, obj);
  hidden->SetVisible(false);
  CInstance* marked = room.AddInstance(250, 150, obj);
  marked->SetMarked(true);
  room.AddInstance(20, 20, obj)->SetSpriteIndex(-1);
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(97, 47), kRed);
  EXPECT_EQ(Pixel(103, 53), kRed);
  EXPECT_EQ(Pixel(95, 50), kBlue);
  EXPECT_EQ(Pixel(105, 50), kBlue);
  EXPECT_EQ(Pixel(193, 50), kRed);  // 192 .. 207
  EXPECT_EQ(Pixel(206, 50), kRed);
  EXPECT_EQ(Pixel(100, 150), 0xFF000000u);
  EXPECT_EQ(Pixel(200, 150), kBlue);
  EXPECT_EQ(Pixel(250, 150), kBlue);
  EXPECT_EQ(Pixel(20, 20), kBlue);
}

TEST_F(RoomDraw, TilesAndInstancesByDecreasingDepth) {
  // Three instances overlapping at (50, 50): the smallest depth ends on top, whatever their order.
  room.AddInstance(40, 40, Object(kRed, 20, 20, 0, 0, 10));
  room.AddInstance(45, 45, Object(kYellow, 10, 10, 0, 0, -10));
  room.AddInstance(42, 42, Object(kGreen, 16, 16, 0, 0, 0));
  // A tile at the green instance's depth covers it; one deeper than the red one lies below.
  RTile tile;
  tile.index = Background(8, 8, kWhite, kWhite);
  tile.w = tile.h = 8;
  tile.x = 42, tile.y = 42;
  tile.depth = 0;
  room.AddTile(tile);
  tile.x = 38, tile.y = 38;
  tile.depth = 100;
  room.AddTile(tile);
  tile.x = 300, tile.y = 200;
  tile.visible = false;
  room.AddTile(tile);
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(50, 50), kYellow);
  EXPECT_EQ(Pixel(43, 43), kWhite);  // tile over green at equal depth
  EXPECT_EQ(Pixel(56, 56), kGreen);
  EXPECT_EQ(Pixel(41, 41), kRed);  // red over the deep tile
  EXPECT_EQ(Pixel(38, 38), kWhite);
  EXPECT_EQ(Pixel(59, 59), kRed);
  EXPECT_EQ(Pixel(302, 202), kBlue);
  // The redraw sorted the room by depth, larger first.
  EXPECT_EQ(room.GetInstance(0)->depth(), 10);
  EXPECT_EQ(room.GetInstance(2)->depth(), -10);
}

TEST_F(RoomDraw, DrawEventReplacesTheSprite) {
  RWorld& w = World();
  Code_Function_Add("room_draw_paint", Paint, 0);
  int32_t paint = -1;
  ASSERT_TRUE(Code_Function_Find("room_draw_paint", paint));
  const int32_t parent = Object(kRed, 16, 16);
  CAction action;
  action.act_exetype = aeFunction;
  action.act_functionid = paint;
  CEvent& draw = *w.Object_List.Get(parent)->CreateEvent(etDraw, 0);
  draw.AddCodeAction("");
  *draw.GetAction(0) = std::move(action);
  const int32_t child = Object(kGreen, 16, 16);
  w.Object_List.Get(child)->o_parent = parent;
  room.AddInstance(100, 100, parent);
  room.AddInstance(200, 100, child);
  room.AddInstance(20, 20, Object(kYellow, 16, 16));
  w.Run_EventType = 3;
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(101, 101), kWhite);
  EXPECT_EQ(Pixel(110, 110), kBlue);   // no sprite under the draw event
  EXPECT_EQ(Pixel(201, 101), kWhite);  // inherited from the parent
  EXPECT_EQ(Pixel(210, 110), kBlue);
  EXPECT_EQ(Pixel(30, 30), kYellow);
  EXPECT_EQ(w.Run_EventType, 3);
}

// Visibility is read as the walk reaches each instance, past runs of hidden ones: a draw event
// that shows or hides instances further on changes what this redraw draws.
TEST_F(RoomDraw, ADrawEventShowsAndHidesTheInstancesAfterIt) {
  static CInstance *Shown, *Hidden;
  Code_Function_Add(
      "room_draw_swap",
      [](CInstance*, CInstance*, int32_t, RValue*, RValue&) {
        Shown->SetVisible(true);
        Hidden->SetVisible(false);
      },
      0);
  int32_t swap = -1;
  ASSERT_TRUE(Code_Function_Find("room_draw_swap", swap));
  const int32_t first = Object(kRed, 8, 8, 0, 0, 10);
  CAction action;
  action.act_exetype = aeFunction;
  action.act_functionid = swap;
  CEvent& draw = *World().Object_List.Get(first)->CreateEvent(etDraw, 0);
  draw.AddCodeAction("");
  *draw.GetAction(0) = std::move(action);
  room.AddInstance(0, 0, first);
  const int32_t green = Object(kGreen), yellow = Object(kYellow);
  for (int i = 0; i < 20; i++) room.AddInstance(10 * i, 100, green)->SetVisible(false);
  Shown = room.AddInstance(50, 50, yellow);
  Shown->SetVisible(false);
  Hidden = room.AddInstance(150, 50, yellow);
  CInstance* last = room.AddInstance(250, 50, green);
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(52, 52), kYellow);
  EXPECT_EQ(Pixel(152, 52), kBlue);
  EXPECT_EQ(Pixel(252, 52), kGreen);
  EXPECT_EQ(Pixel(12, 102), kBlue);
  last->SetVisible(false);
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(252, 52), kBlue);
}

TEST_F(RoomDraw, InThreeDModeInstancesStayInFrontOfTheBackgrounds) {
  RDevice& d = Device();
  GR_3D_Set_Depth(20000);
  EXPECT_EQ(d.GR_3D_Depth, 0);
  d.GR_3D_Mode = true;
  GR_3D_Set_Depth(20000);
  EXPECT_EQ(d.GR_3D_Depth, 16000);
  GR_3D_Set_Depth(-20000);
  EXPECT_EQ(d.GR_3D_Depth, -16000);
  // Depth-tested: an instance at depth 50000 is drawn at 11000, before the layers at 12000.
  GR_D3D_Set_Perspective(false);
  GR_D3D_Set_Hidden(true);
  CBack& layer = *room.GetBackground(0);
  layer.visible = true;
  layer.index = Background(8, 8, kGreen, kGreen);
  room.AddInstance(100, 100, Object(kRed, 8, 8, 0, 0, 50000));
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(103, 103), kRed);
  EXPECT_EQ(Pixel(120, 120), kGreen);
  GR_D3D_Set_Perspective(true);
}

TEST_F(RoomDraw, CursorSpriteOverEverythingAtTheMouse) {
  RWorld& w = World();
  GR_Window_Set_Region_Scale(false, 1);
  GR_Window_Set_Rectangle(0, 0, 320, 240);
  GR_Window_Set_Visible(true);
  Window_PumpMessages();
  GR_Window_Views_Mouse_Set(200, 100);
  Window_PumpMessages();
  // Two sub-images, red then green; the step count picks the image.
  auto cursor = std::make_unique<CSprite>();
  const TPicture red = Solid(6, 6, kRed), green = Solid(6, 6, kGreen);
  cursor->CreateFromBitmap(&red, 0, false, 0, 0);
  cursor->AddFromBitmap(&green, false, false);
  w.Run_CursorSprite = w.Sprite_List.Append(std::move(cursor), "cursor");
  w.Run_StepCount = 3;
  room.AddInstance(195, 95, Object(kYellow, 16, 16, 0, 0, -1000));
  CBack& front = *room.GetBackground(0);
  front.visible = front.foreground = true;
  front.index = Background(8, 8, kWhite, kWhite);
  front.x = 204, front.y = 104;
  front.htiled = front.vtiled = false;
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(201, 101), kGreen);
  EXPECT_EQ(Pixel(205, 105), kGreen);  // over the foreground
  EXPECT_EQ(Pixel(197, 97), kYellow);
  GR_Window_Set_Visible(false);
}

TEST_F(RoomDraw, TwoViewsSideBySide) {
  RDevice& d = Device();
  const int32_t obj = Object(kRed, 10, 10);
  room.r_width = 640;
  room.AddInstance(20, 20, obj);
  room.AddInstance(420, 100, obj);
  View(0, 0, 0, 160, 240, 0, 0, 160, 240);
  View(1, 400, 0, 160, 240, 160, 0, 160, 240);
  GR_Window_Set_Color(0x00FF00);
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(25, 25), kRed);
  EXPECT_EQ(Pixel(185, 105), kRed);  // 420 - 400 + 160
  EXPECT_EQ(Pixel(185, 25), kBlue);
  EXPECT_EQ(Pixel(25, 105), kBlue);
  // The view ports are recorded for the mouse; the device is left at the whole region.
  EXPECT_TRUE(d.GR_Window_ViewPorts[1].used);
  EXPECT_EQ(d.GR_Window_ViewPorts[1].xview, 400);
  EXPECT_EQ(d.GR_Window_ViewPorts[1].xport, 160);
  EXPECT_FALSE(d.GR_Window_ViewPorts[2].used);
  EXPECT_EQ(World().Run_ViewCurrent, 0);

  // A narrower view 1 leaves the window colour beside it; a scaled port stretches its view.
  View(1, 400, 100, 80, 60, 160, 0, 160, 120);
  GR_Screen_Redraw(room);
  EXPECT_EQ(Pixel(300, 200), kGreen);
  EXPECT_EQ(Pixel(200, 200), kGreen);
  EXPECT_EQ(Pixel(161, 1), kBlue);
  EXPECT_EQ(Pixel(202, 2), kRed);  // (420, 100) .. (429, 109) at twice the size
  EXPECT_EQ(Pixel(217, 17), kRed);
  EXPECT_EQ(Pixel(222, 22), kBlue);

  // Views switched off: view ports cleared, the room drawn over the whole region.
  room.r_enableviews = false;
  GR_Screen_Redraw(room);
  EXPECT_FALSE(d.GR_Window_ViewPorts[0].used);
  EXPECT_EQ(Pixel(300, 10), kBlue);
}

TEST_F(RoomDraw, TurnedViewCoversItsCorners) {
  // A room-wide tiled layer would hide gaps; tiles alone show them.
  const int32_t back = Background(8, 8, kWhite, kWhite);
  for (int y = -160; y < 400; y += 8)
    for (int x = -160; x < 480; x += 8) {
      RTile tile;
      tile.index = back;
      tile.w = tile.h = 8;
      tile.x = x, tile.y = y;
      room.AddTile(tile);
    }
  View(0, 0, 0, 320, 240, 0, 0, 320, 240).angle = 30;
  GR_Screen_Redraw(room);
  for (auto [x, y] : {std::pair{1, 1}, {318, 1}, {1, 238}, {318, 238}, {160, 120}})
    EXPECT_EQ(Pixel(x, y), kWhite) << x << "," << y;
}

TEST_F(RoomDraw, ViewsFollowAnInstance) {
  const int32_t obj = Object(kRed);
  room.r_width = 1000;
  room.r_height = 1000;
  CInstance* inst = room.AddInstance(0, 0, obj);
  struct Case {
    const char* what;
    int xview, wview, hborder, hspeed, roomw;
    double x;
    int expect;
  } cases[] = {
      {"well inside the borders", 100, 320, 32, -1, 1000, 200, 100},
      {"within the left border", 100, 320, 32, -1, 1000, 120, 88},
      {"within the right border", 100, 320, 32, -1, 1000, 400, 112},
      {"wide borders centre", 100, 320, 200, -1, 1000, 500.4, 340},
      {"held at the room's left", 100, 320, 200, -1, 1000, 10, 0},
      {"held at the room's right", 100, 320, 200, -1, 1000, 990, 680},
      {"room narrower than the view", 0, 320, 32, -1, 200, 100, -120},
      {"speed limit", 100, 320, 200, 4, 1000, 500, 104},
      {"speed limit backwards", 100, 320, 200, 4, 1000, 0, 96},
      {"rounded halves to even", 100, 320, 200, -1, 1000, 400.5, 240},
  };
  for (const Case& c : cases) {
    room.r_width = c.roomw;
    CView& v = View(0, c.xview, 100, c.wview, 240, 0, 0, 320, 240);
    v.hborder = c.hborder;
    v.hspeed = c.hspeed;
    v.vborder = 0;
    v.index = obj;
    inst->SetPosition(c.x, 200);
    GR_Screen_Update_Views(room);
    EXPECT_EQ(v.xview, c.expect) << c.what;
    EXPECT_EQ(Device().GR_Window_ViewPorts[0].xview, c.expect) << c.what;
  }
  // By instance id; a marked instance is not followed, nor a missing object.
  room.r_width = 1000;
  CInstance* other = room.AddInstance(900, 900, obj);
  other->i_id = 100123;
  CView& v = View(0, 100, 100, 320, 240, 0, 0, 320, 240);
  v.index = other->i_id;
  v.hborder = v.vborder = 200;
  GR_Screen_Update_Views(room);
  EXPECT_EQ(v.xview, 680);
  EXPECT_EQ(v.yview, 760);
  other->SetMarked(true);
  v.xview = v.yview = 5;
  GR_Screen_Update_Views(room);
  EXPECT_EQ(v.xview, 5);
  v.index = 77;
  GR_Screen_Update_Views(room);
  EXPECT_EQ(v.xview, 5);
}

TEST_F(RoomDraw, CaptionShowsScoreLivesAndHealth) {
  RWorld& w = World();
  room.r_caption = "Room";
  struct Case {
    bool show, set;
    int score;
    bool lives, health;
    double hp;
    const char* expect;
  } cases[] = {
      {true, false, 0, false, false, 0, "Room"},
      {true, false, 5, false, false, 0, "Room Score: 5"},
      {true, true, 0, false, false, 0, "Room Score: 0"},
      {false, true, 5, false, false, 0, "Room"},
      {false, false, 0, true, true, 2.5, "Room Lives: 3 Health: 2"},
      {true, true, 7, true, true, 99.6, "Room Score: 7 Lives: 3 Health: 100"},
  };
  w.Run_Lives = 3;
  for (const Case& c : cases) {
    w.Run_ShowScore = c.show;
    w.Run_ShowScoreSet = c.set;
    w.Run_Score = c.score;
    w.Run_ShowLives = c.lives;
    w.Run_ShowHealth = c.health;
    w.Run_Health = c.hp;
    GR_Screen_Redraw(room);
    EXPECT_EQ(GR_Window_Get_Caption(), c.expect);
  }
}

TEST_F(RoomDraw, RegionFitsTheViews) {
  room.r_width = 200;
  room.r_height = 100;
  GR_Screen_Fit_Region_To_Views(room);
  EXPECT_EQ(GR_Window_Get_Region_Width(), 200);
  EXPECT_EQ(GR_Window_Get_Region_Height(), 100);
  int w, h;
  GR_D3D_Get_Region_Size(w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  View(0, 0, 0, 100, 100, 0, 0, 100, 50);
  View(1, 0, 0, 100, 100, 100, 20, 140, 60);
  CView& hidden = View(2, 0, 0, 100, 100, 0, 0, 900, 900);
  hidden.visible = false;
  GR_Screen_Fit_Region_To_Views(room);
  EXPECT_EQ(GR_Window_Get_Region_Width(), 240);
  EXPECT_EQ(GR_Window_Get_Region_Height(), 80);
  GR_D3D_Get_Region_Size(w, h);
  EXPECT_EQ(w, 240);
  EXPECT_EQ(h, 80);
}

}  // namespace
