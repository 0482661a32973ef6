// A packed game saves its screen while its room is drawn, then ends.
#include <vector>

#include "platform/picture/Picture.h"
#include "tests/e2e/Pack_Fixture.h"

using ScreenSave = PackFixture;

// Both files come from the same draw event, so they should hold the same picture.
TEST_F(ScreenSave, ARoomOfOneColourIsSavedAsAValidPngAndAsABitmap) {
  // Colour values are 0x00BBGGRR: red 0x20, green 0x80, blue 0xC0.
  PackResult pack = Pack(R"json({"game_id": 11,
      "objects": [{"name": "obj_camera", "events": [{"type": "draw", "actions": [
          {"code": "screen_save('shot.png') screen_save('Shot.bmp') game_end()"}]}]}],
      "rooms": [{"name": "rm_plain", "width": 64, "height": 48, "color": 12615712,
                 "showcolor": true,
                 "instances": [{"object": "obj_camera", "x": 0, "y": 0}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;

  std::string png = (dir / "shot.png").string();
  // The shell also returns non-zero when pngcheck is not installed, so the test needs it on the
  // path.
  ASSERT_EQ(std::system(("pngcheck -q '" + png + "' > /dev/null").c_str()), 0);
  for (const char* name : {"shot.png", "Shot.bmp"}) {
    std::vector<TPicture> frames;
    ASSERT_TRUE(Picture_LoadFile((dir / name).string(), frames)) << name;
    const TPicture& p = frames[0];
    EXPECT_EQ(p.width, 64) << name;
    EXPECT_EQ(p.height, 48) << name;
    // The room's colour 12615712 is 0xC08020, blue first; loaded pixels hold red first, hence
    // 0x2080C0. The mask drops the top byte, and ASSERT stops at the first wrong pixel instead of
    // reporting up to 3072.
    for (uint32_t v : p.pixels) ASSERT_EQ(v & 0xFFFFFF, 0x2080C0u) << name;
  }
  std::vector<TPicture> frames;
  ASSERT_TRUE(Picture_LoadFile(png, frames));
  // Alpha is the top byte; only the PNG is required to be fully opaque.
  for (uint32_t v : frames[0].pixels) ASSERT_EQ(v >> 24, 0xFFu);
}
