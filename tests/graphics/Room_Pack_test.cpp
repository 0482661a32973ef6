// A room written by gamepack, read back by the loader and drawn through its two views.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/Room_Draw.h"
#include "run/Room_Class.h"
#include "run/Run_Global.h"
#include "runner/Background_Main.h"
#include "runner/Object_Main.h"
#include "runner/Room_Main.h"
#include "runner/Sprite_Main.h"
#include "tests/e2e/Pack_Fixture.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                   kYellow = 0xFFFFFF00;

// The packing fixture's folder, game writer and loader, used from inside a graphics test.
class Packer : public PackFixture {
 public:
  using PackFixture::dir;
  using PackFixture::Load;
  using PackFixture::Pack;
  using PackFixture::SetUp;
  using PackFixture::TearDown;
  void TestBody() override {}
};

class RoomPack : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    packer.SetUp();
  }
  void TearDown() override {
    Run_CurrentRoom = nullptr;
    room.reset();
    Room_List.Clear();
    Object_List.Clear();
    Sprite_List.Clear();
    Background_List.Clear();
    GR_Window_Clear_View_Ports();
    packer.TearDown();
    GraphicsTest::TearDown();
  }
  void Png(const std::string& name, const TBitmap32& bm) {
    ASSERT_TRUE(bm.SaveToImageFile((packer.dir / "game" / name).string()));
  }

  Packer packer;
  std::unique_ptr<CRoom> room;
};

}  // namespace

TEST_F(RoomPack, PackedRoomDrawsThroughTwoViews) {
  Png("box.png", TBitmap32(8, 8, kRed));
  TBitmap32 check(16, 8, kGreen);
  check.FillRect(8, 0, 8, 8, kBlue, BM32_BLEND_COPY);
  Png("check.png", check);
  // Yellow room, a strip of the background tiled along the top, a tile, an instance in each view.
  PackResult pack = packer.Pack(R"({
      "sprites": [{"name": "spr_box", "images": ["box.png"]}],
      "backgrounds": [{"name": "bg_check", "image": "check.png"}],
      "objects": [{"name": "obj_box", "sprite": "spr_box"}],
      "rooms": [{"name": "rm_views", "caption": "Views", "width": 640, "height": 240,
        "color": 65535, "showcolor": true,
        "background": [{"visible": true, "index": "bg_check", "htiled": true, "vtiled": false}],
        "enableviews": true, "view": [
          {"visible": true, "xview": 0, "yview": 0, "wview": 160, "hview": 120,
           "xport": 0, "yport": 0, "wport": 160, "hport": 120},
          {"visible": true, "xview": 400, "yview": 0, "wview": 160, "hview": 120,
           "xport": 160, "yport": 0, "wport": 160, "hport": 120}],
        "instances": [{"object": "obj_box", "x": 40, "y": 60}, {"object": "obj_box", "x": 440, "y": 60}],
        "tiles": [{"index": "bg_check", "x": 100, "y": 80, "xo": 8, "yo": 0, "w": 8, "h": 8,
                   "depth": 10}]}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  std::string err;
  ASSERT_TRUE(packer.Load(&err)) << err;
  Sprite_InitTextures();
  Background_InitTextures();
  room = std::make_unique<CRoom>();
  room->Assign(Room_List.Get(Room_First()));
  Run_CurrentRoom = room.get();

  GR_Screen_Fit_Region_To_Views();
  EXPECT_EQ(GR_Window_Get_Region_Width(), 320);
  EXPECT_EQ(GR_Window_Get_Region_Height(), 120);
  GR_Screen_Redraw();
  EXPECT_EQ(GR_Window_Get_Caption(), "Views");
  struct {
    int x, y;
    uint32_t colour;
  } expect[] = {
      {3, 3, kGreen},    {11, 3, kBlue},     {19, 3, kGreen},  // the tiled strip in view 0
      {50, 50, kYellow}, {43, 63, kRed},     {36, 63, kYellow},
      {103, 83, kBlue},  {110, 83, kYellow},                   // the tile
      {163, 3, kGreen},  {171, 3, kBlue},    {203, 63, kRed},  // view 1 shows x 400 .. 559
      {196, 63, kYellow}, {263, 83, kYellow},
  };
  for (const auto& e : expect) EXPECT_EQ(Pixel(e.x, e.y), e.colour) << e.x << "," << e.y;
}
