// A room written by gamepack, read back by the loader and drawn through its two views.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/world/Room_Draw.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "tests/e2e/Pack_Fixture.h"
#include "tests/e2e/Room_Views_Game.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

// The packing fixture's folder, game writer and loader, used from inside a graphics test.
class Packer : public PackFixture {
 public:
  using PackFixture::dir;
  using PackFixture::Load;
  using PackFixture::Pack;
  using PackFixture::SetUp;
  using PackFixture::TearDown;
  // gtest declares the body pure virtual, so this empty one is what lets Packer be created as a
  // plain member.
  void TestBody() override {}
};

// Joins two fixtures, one as base and one as member. gtest calls only RoomPack's own SetUp and
// TearDown, so both steps must be passed on to packer by hand.
class RoomPack : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    packer.SetUp();
  }
  void TearDown() override {
    // Cleared before the room is destroyed, so the context does not keep a pointer to a freed
    // room.
    World().Run_CurrentRoom = nullptr;
    room.reset();
    // The lists belong to the shared World(), so what this test loaded would still be there for
    // the next one.
    World().Room_List.Clear();
    World().Object_List.Clear();
    World().Sprite_List.Clear();
    World().Background_List.Clear();
    GR_Window_Clear_View_Ports();
    // Taken down in the reverse order of SetUp: the packer first, then the graphics.
    packer.TearDown();
    GraphicsTest::TearDown();
  }

  Packer packer;
  std::unique_ptr<CRoom> room;
};

}  // namespace

TEST_F(RoomPack, PackedRoomDrawsThroughTwoViews) {
  ASSERT_TRUE(RoomViews_WritePictures(packer.dir / "game"));
  PackResult pack = packer.Pack(RoomViews_Json());
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  std::string err;
  ASSERT_TRUE(packer.Load(&err)) << err;
  Sprite_InitTextures();
  Background_InitTextures();
  room = std::make_unique<CRoom>();
  room->Assign(World().Room_List.Get(Room_First()));
  World().Run_CurrentRoom = room.get();

  GR_Screen_Fit_Region_To_Views(*room);
  EXPECT_EQ(GR_Window_Get_Region_Width(), 320);
  EXPECT_EQ(GR_Window_Get_Region_Height(), 120);
  GR_Screen_Redraw(*room);
  EXPECT_EQ(GR_Window_Get_Caption(), "Views");
  // EXPECT lets the loop go on after a wrong pixel, so one run reports each mismatch with its
  // coordinates.
  for (const RRoomViewsPixel& e : RoomViews_Pixels)
    EXPECT_EQ(Pixel(e.x, e.y), e.colour) << e.x << "," << e.y;
}
