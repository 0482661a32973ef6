// Fonts drawn through their atlas texture or their sprite on the graphics device.
#include <gtest/gtest.h>

#include "graphics/device/Device_Context.h"
#include "run/World_Context.h"
#include "runner/resources/Font_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

class FontDraw : public GraphicsTest {
 protected:
  void TearDown() override {
    World().Font_List.Clear();
    World().Sprite_List.Clear();
    GraphicsTest::TearDown();
  }

  // A sprite of count opaque white 4 x 4 images, and the fixed-width font of it from 'A' with
  // a separation of 2.
  static CFont& SquareFont(int count) {
    CSprite& s = *World().Sprite_List.Get(World().Sprite_List.AddEmpty());
    const TPicture p = *TBitmap32(4, 4, kWhite).CreateBitmap();
    s.CreateFromBitmap(&p, 0, false, 0, 0);
    for (int i = 1; i < count; i++) s.AddFromBitmap(&p, false, false);
    return *World().Font_List.Get(
        Font_AddFromSprite(World().Sprite_List.Count() - 1, 'A', false, 2));
  }

  // Columns of row y from x0 on, as 1 for a lit pixel and 0 for black.
  std::string Lit(int x0, int y, int w) {
    std::string row;
    for (uint32_t p : Row(x0, y, w)) row += p == kBlack ? '0' : '1';
    return row;
  }
};

}  // namespace

TEST_F(FontDraw, AtlasFontsGetTheirTextureAtGraphicsStart) {
  RDevice& d = Device();
  Font_AddFromSystemFont("Arial", 12, false, false, 32, 127);
  CFont& loaded = *World().Font_List.Get(0);
  loaded.FreeTexture();  // as the loader leaves it
  SquareFont(2);
  CFont& unnamed =
      *World().Font_List.Get(Font_AddFromSystemFont("Arial", 12, false, false, 32, 127));
  unnamed.s_name.clear();
  Font_InitTextures();
  ASSERT_TRUE(GR_Texture_Exists(loaded.s_tex));
  EXPECT_EQ(d.GR_Texture_List[size_t(loaded.s_tex)].w, loaded.s_bw);
  EXPECT_EQ(d.GR_Texture_List[size_t(loaded.s_tex)].h, loaded.s_bh);
  EXPECT_EQ(World().Font_List.Get(1)->s_tex, -1);  // sprite fonts draw with the sprite's textures
  EXPECT_EQ(unnamed.s_tex, -1);
  const int id = loaded.s_tex;
  World().Font_List.Delete(0);
  EXPECT_FALSE(GR_Texture_Exists(id));
}

TEST_F(FontDraw, GlyphsFollowThePenAndCharactersOutsideTheRangeOnlyMoveIt) {
  CFont& f = SquareFont(2);  // 'A' and 'B', advancing 6
  GR_Draw_Clear(0);
  f.Draw_String(10, 10, "A~B", 0xFFFFFF, 1);
  EXPECT_EQ(Lit(8, 11, 24), "001111000000001111000000");
  EXPECT_EQ(Lit(8, 14, 24), "000000000000000000000000");
  // Scaled twice across and turned a quarter: the line climbs from the start.
  GR_Draw_Clear(0);
  f.Draw_String_Transformed(50, 100, "AA", 2, 1, 90, 0xFFFFFF, 1);
  EXPECT_NE(Pixel(51, 98), kBlack);  // the first glyph just above the start
  EXPECT_NE(Pixel(51, 86), kBlack);  // the second one 12 further up
  EXPECT_EQ(Pixel(51, 91), kBlack);  // the gap between them
  EXPECT_EQ(Pixel(56, 98), kBlack);
}

TEST_F(FontDraw, CornerColoursRunAcrossTheLine) {
  CFont& f = SquareFont(1);
  GR_Draw_Clear(0);
  f.Draw_String_Color(10, 10, "AA", 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 1);
  const uint32_t left = Pixel(11, 12) & 0xFF, right = Pixel(17, 12) & 0xFF;
  EXPECT_LT(left, 0x60);
  EXPECT_GT(right, 0x90);
  EXPECT_LT(Pixel(13, 12) & 0xFF, Pixel(16, 12) & 0xFF);
}

TEST_F(FontDraw, AtlasGlyphsDrawInTheColour) {
  CFont& f = *World().Font_List.Get(Font_AddFromSystemFont("Arial", 24, true, false, 32, 127));
  ASSERT_TRUE(GR_Texture_Exists(f.s_tex));
  GR_Draw_Clear(0);
  f.Draw_String(20, 20, "I", 0x0000FF, 1);  // red
  // The stem of the bold I, from the top of its cell down to the base line.
  const int x = 20 + f.s_offset['I'] + f.s_w['I'] / 2;
  const int y = 20 + f.s_h['I'] - 3;
  EXPECT_EQ(Pixel(x, y), 0xFFFF0000);
  EXPECT_EQ(Pixel(x + f.s_shift['I'] + 4, y), kBlack);
  // A font that lost its texture draws nothing.
  f.FreeTexture();
  GR_Draw_Clear(0);
  f.Draw_String(20, 20, "I", 0x0000FF, 1);
  EXPECT_EQ(Pixel(x, y), kBlack);
}
