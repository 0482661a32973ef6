// Sprites and backgrounds drawn through their textures on the graphics device.
#include <gtest/gtest.h>

#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

// Pixels read back as alpha, red, green, blue from the highest byte down.
constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                   kYellow = 0xFFFFFF00;

TPicture Solid(int w, int h, uint32_t col) { return *TBitmap32(w, h, col).CreateBitmap(); }

// Four 8 x 8 sub-images: red, green, blue, yellow.
void FourColours(CSprite& s) {
  const TPicture first = Solid(8, 8, kRed);
  // The first image sets the size and the origin. It has to come before the others, since images
  // added to a sprite without any would take its 1 x 1 size.
  s.CreateFromBitmap(&first, 0, false, 0, 0);
  for (uint32_t col : {kGreen, kBlue, kYellow}) {
    const TPicture p = Solid(8, 8, col);
    s.AddFromBitmap(&p, false, false);
  }
}

class SpriteDraw : public GraphicsTest {};

}  // namespace

TEST_F(SpriteDraw, SubImagesHaveTexturesAndIndicesWrap) {
  CSprite s;
  FourColours(s);
  for (int i = 0; i < 4; i++) EXPECT_TRUE(GR_Texture_Exists(s.GetTexture(i))) << i;
  EXPECT_NE(s.GetTexture(0), s.GetTexture(1));
  // Indices wrap by the count of 4: -1 becomes 3 and 5 becomes 1.
  EXPECT_EQ(s.GetTexture(-1), s.GetTexture(3));
  EXPECT_EQ(s.GetTexture(5), s.GetTexture(1));

  GR_Draw_Clear(0);
  // Index -1 wraps to the yellow image. Stretched to 32 x 16 at (10, 10) it covers x 10 .. 41 and
  // y 10 .. 25, so (40, 24) is inside and (44, 12) outside.
  s.DrawStretched(-1, 10, 10, 32, 16, 0xFFFFFF, 1);
  EXPECT_EQ(Pixel(12, 12), kYellow);
  EXPECT_EQ(Pixel(40, 24), kYellow);
  EXPECT_EQ(Pixel(44, 12), kBlack);
  s.DrawStretched(0, 100, 100, 0, 16, 0xFFFFFF, 1);  // empty rectangle: nothing
  EXPECT_EQ(Pixel(100, 100), kBlack);

  // The id is taken first because the sprite answers -1 once cleared; with it the test can see
  // that the texture itself is gone.
  const int id = s.GetTexture(2);
  s.Clear();
  EXPECT_FALSE(GR_Texture_Exists(id));
  EXPECT_EQ(s.GetTexture(0), -1);
}

TEST_F(SpriteDraw, OriginScaleAndParts) {
  CSprite s;
  FourColours(s);
  s.SetXOrigin(4);
  s.SetYOrigin(4);
  GR_Draw_Clear(0);
  s.DrawSimple(1, 50, 50);  // covers 46 .. 53
  EXPECT_EQ(Pixel(47, 47), kGreen);
  EXPECT_EQ(Pixel(52, 52), kGreen);
  EXPECT_EQ(Pixel(44, 50), kBlack);
  s.Draw(2, 150, 50, 2, 2, 0, 0xFFFFFF, 1);  // scaled about the origin: 142 .. 157
  EXPECT_EQ(Pixel(143, 43), kBlue);
  EXPECT_EQ(Pixel(156, 56), kBlue);
  EXPECT_EQ(Pixel(140, 50), kBlack);
  // Colour blending: red drawn in green's channel only is black.
  s.Draw(0, 250, 50, 1, 1, 0, 0x00FF00, 1);
  EXPECT_EQ(Pixel(250, 50), kBlack);
  // A part, placed without the origin.
  s.DrawPart(3, 0, 0, 4, 4, 20, 150, 1, 1, 0xFFFFFF, 1);
  EXPECT_EQ(Pixel(21, 151), kYellow);
  EXPECT_EQ(Pixel(25, 151), kBlack);
  // Rotated 90 degrees about the origin: still the same square around (100, 200).
  s.Draw(1, 100, 200, 1, 1, 90, 0xFFFFFF, 1);
  EXPECT_EQ(Pixel(100, 200), kGreen);
  // Tiled over an area.
  GR_Draw_Clear(0);
  // Filling 320 x 240 takes 40 columns and 30 rows of the 8 x 8 image. The pixels checked lie near
  // opposite corners, so a single tile would not pass.
  s.DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 320, 240, 0xFFFFFF, 1);
  EXPECT_EQ(Pixel(5, 5), kRed);
  EXPECT_EQ(Pixel(300, 230), kRed);
}

TEST_F(SpriteDraw, BackgroundsDrawFromTheirCorner) {
  RWorld& w = World();
  w.Background_List.Clear();
  const int32_t ind = w.Background_List.AddEmpty();
  CBackground& b = *w.Background_List.Get(ind);
  // This colour has red in its lowest byte, the reverse of the pixel constants, so 0x0000FF reads
  // back as kRed.
  b.CreateColor(16, 8, 0x0000FF);
  EXPECT_TRUE(GR_Texture_Exists(b.GetTexture()));
  GR_Draw_Clear(0);
  // Covers x 30 .. 45 and y 40 .. 47, so (45, 47) is the last pixel drawn.
  b.DrawSimple(30, 40);
  EXPECT_EQ(Pixel(31, 41), kRed);
  EXPECT_EQ(Pixel(45, 47), kRed);
  EXPECT_EQ(Pixel(47, 41), kBlack);
  // Unstretched, the 16 x 8 image would end at (115, 107) and leave (130, 130) black.
  b.DrawStretched(100, 100, 32, 32, 0xFFFFFF, 1);
  EXPECT_EQ(Pixel(130, 130), kRed);
  b.DrawGeneral(0, 0, 16, 8, 200, 100, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
  EXPECT_EQ(Pixel(205, 105), kRed);

  // Textures of loaded backgrounds come with Background_InitTextures; an empty one draws nothing.
  CStream chunk;
  Background_SaveToStream(chunk);
  chunk.SetPosition(0);
  ASSERT_TRUE(Background_LoadFromStream(chunk));
  // Loading brings the image but no texture, so the start of the graphics has to make one. The
  // entry is fetched again by its index, as b stands for the one from before loading.
  EXPECT_EQ(w.Background_List.Get(ind)->GetTexture(), -1);
  Background_InitTextures();
  EXPECT_TRUE(GR_Texture_Exists(w.Background_List.Get(ind)->GetTexture()));
  CBackground empty;
  GR_Draw_Clear(0);
  empty.DrawStretched(0, 0, 50, 50, 0xFFFFFF, 1);
  empty.DrawSimple(0, 0);
  EXPECT_EQ(Pixel(10, 10), kBlack);
  w.Background_List.Clear();
}

TEST_F(SpriteDraw, SpritesOfTheDataGetTexturesAtGraphicsStart) {
  RWorld& w = World();
  w.Sprite_List.Clear();
  CSprite& s = *w.Sprite_List.Get(w.Sprite_List.AddEmpty());
  FourColours(s);
  CStream chunk;
  Sprite_SaveToStream(chunk);
  chunk.SetPosition(0);
  ASSERT_TRUE(Sprite_LoadFromStream(chunk));
  EXPECT_EQ(w.Sprite_List.Get(0)->GetTexture(2), -1);
  Sprite_InitTextures();
  EXPECT_TRUE(GR_Texture_Exists(w.Sprite_List.Get(0)->GetTexture(2)));
  GR_Draw_Clear(0);
  // The four corners run clockwise from the top left, (10, 10) to (10, 30), and make a square with
  // its middle at (20, 20).
  w.Sprite_List.Get(0)->DrawSpritePos(2, 10, 10, 30, 10, 30, 30, 10, 30, 1);
  EXPECT_EQ(Pixel(20, 20), kBlue);
  w.Sprite_List.Clear();
}
