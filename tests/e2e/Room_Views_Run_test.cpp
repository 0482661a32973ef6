// A packed game draws its room through two views; the picture saved while view 1 is drawn shows
// both.
#include <vector>

#include "platform/picture/Picture.h"
#include "tests/e2e/Pack_Fixture.h"
#include "tests/e2e/Room_Views_Game.h"

using RoomViewsRun = PackFixture;

TEST_F(RoomViewsRun, BackgroundColourTiledLayerAndInstancesInTwoViews) {
  ASSERT_TRUE(RoomViews_WritePictures(dir / "game"));
  // The camera draws last (lowest depth), so in view 1 everything but the foregrounds is there.
  PackResult pack = Pack(RoomViews_Json(
      R"(, {"name": "obj_camera", "depth": -1000, "events": [{"type": "draw", "actions": [
          {"code": "if view_current == 1 { screen_save('shot.png') game_end() }"}]}]})",
      R"(, {"object": "obj_camera", "x": 0, "y": 0})"));
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;

  std::vector<TPicture> frames;
  ASSERT_TRUE(Picture_LoadFile((dir / "shot.png").string(), frames));
  const TPicture& p = frames[0];
  ASSERT_EQ(p.width, 320);  // the region fitted to the two ports
  ASSERT_EQ(p.height, 120);
  for (const RRoomViewsPixel& e : RoomViews_Pixels)
    EXPECT_EQ(p.pixels[static_cast<size_t>(e.y * p.width + e.x)] | 0xFF000000u, e.colour)
        << e.x << "," << e.y;
}
