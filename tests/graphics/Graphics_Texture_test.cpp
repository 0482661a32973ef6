#include <cmath>

#include "graphics/device/Device_Context.h"
#include "platform/signal/Signal.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "tests/graphics/Draw_Recorder.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000;

TEST_F(GraphicsTest, FreedRowsAreReusedAndSizesReported) {
  std::vector<uint32_t> px(4, 0xFFFFFFFF);
  EXPECT_EQ(Texture(2, 2, px), 0);
  EXPECT_EQ(Texture(2, 2, px), 1);
  EXPECT_EQ(Texture(2, 2, px), 2);
  GR_Texture_Free(1);
  EXPECT_FALSE(GR_Texture_Exists(1));
  EXPECT_EQ(Texture(2, 2, px), 1);
  EXPECT_EQ(GR_Texture_Get_Width(-1), 1.0);
  EXPECT_EQ(GR_Texture_Get_Height(7), 1.0);
  EXPECT_EQ(GR_Texture_Create_Empty(0, 5, false), -1);
}

TEST_F(GraphicsTest, BitmapsAndAlphaMasksBecomeTextures) {
  EXPECT_EQ(GR_Texture_Create_From_Bitmap(nullptr), -1);
  TBitmap32 bitmap(3, 2, 0xFF0000FF);
  int id = GR_Texture_Create_From_Bitmap(&bitmap);
  ASSERT_GE(id, 0);
  EXPECT_EQ(Device().GR_Texture_List[id].w, 3);
  const uint8_t alpha[4] = {0, 255, 255, 0};
  int mask = GR_Texture_Create_From_Alpha(2, 2, alpha);
  GR_Draw_Clear(0);
  GR_D3D_Set_Texture_Interpolation(false);
  GR_Texture_Draw_Simple(id, 0, 0);
  GR_Texture_Draw_Simple(mask, 10, 10);
  EXPECT_EQ(Pixel(2, 1), 0xFF0000FFu);
  EXPECT_EQ(Row(10, 10, 2), (std::vector<uint32_t>{kBlack, 0xFFFFFFFF}));
  EXPECT_EQ(Row(10, 11, 2), (std::vector<uint32_t>{0xFFFFFFFF, kBlack}));
}

TEST_F(GraphicsTest, PowerOfTwoDeviceEnlargesTheTexture) {
  RDevice& d = Device();
  D3D8_Test_EditCaps([](TD3DCaps& caps) { caps.texture_caps |= kTexCaps_Pow2; });
  std::vector<uint32_t> px(100 * 50, kRed);
  int id = Texture(100, 50, px);
  ASSERT_GE(id, 0);
  EXPECT_EQ(d.GR_Texture_List[id].wt, 128);
  EXPECT_EQ(d.GR_Texture_List[id].ht, 64);
  EXPECT_DOUBLE_EQ(GR_Texture_Get_Width(id), 0.78125);
  // The image sits at the top-left and is drawn whole and alone.
  GR_Draw_Clear(0);
  GR_D3D_Set_Texture_Interpolation(false);
  GR_Texture_Draw_Simple(id, 0, 0);
  EXPECT_EQ(Pixel(99, 49), kRed);
  EXPECT_EQ(Pixel(100, 49), kBlack);
  EXPECT_EQ(Pixel(99, 50), kBlack);
}

TEST_F(GraphicsTest, PointFilteredTextureIsPixelExactAtIntegerPosition) {
  GR_Draw_Clear(0);
  GR_D3D_Set_Texture_Interpolation(false);
  int id = Texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  GR_Texture_Draw_Simple(id, 10, 20);
  EXPECT_EQ(Row(9, 20, 4), (std::vector<uint32_t>{kBlack, 0xFFFF0000, 0xFF00FF00, kBlack}));
  EXPECT_EQ(Row(9, 21, 4), (std::vector<uint32_t>{kBlack, 0xFF0000FF, 0xFFFFFFFF, kBlack}));
  EXPECT_EQ(Pixel(10, 19), kBlack);
  EXPECT_EQ(Pixel(10, 22), kBlack);
  // Scaled by 2 about the origin (1, 1), and turned by a tiny angle: still axis-aligned.
  GR_Draw_Clear(0);
  GR_Texture_Draw(id, 1, 1, 50, 50, 2, 2, 0.0005, 0xFFFFFF, 1);
  EXPECT_EQ(Row(48, 48, 4),
            (std::vector<uint32_t>{0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00}));
  EXPECT_EQ(Pixel(48, 52), kBlack);
}

// A view shown at twice its size puts the half-pixel offset of drawing on texel edges: every
// pixel on an edge takes the texel after it, as the device does, so each texel of a sprite but
// its first shows as the same 2 x 2 pixels and no row or column of them steps aside, wherever the
// sprite lies on a grid of sprites. Fog that starts far away changes no colour but draws through
// the shader of lit and fogged drawing, which places pixels alike.
TEST_F(GraphicsTest, ATextureThroughAViewAtTwiceItsSizeTakesTheTexelAfterEachEdge) {
  constexpr int kSize = 32, kViewW = 160, kViewH = 120, kShownW = 2 * kViewW, kShownH = 2 * kViewH;
  std::vector<uint32_t> texels(kSize * kSize);
  for (int i = 0; i < kSize * kSize; i++) texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  GR_D3D_Set_Texture_Interpolation(false);
  int id = Texture(kSize, kSize, texels);
  GR_D3D_Set_Viewport(0, 0, kShownW, kShownH);
  GR_D3D_Set_View_Projection(0, 0, kViewW, kViewH, 0);
  for (bool fog : {false, true}) {
    GR_D3D_Set_Fog(fog, 0xFF, 1e6f, 2e6f);
    GR_Draw_Clear(0);
    for (int y = 0; y < kViewH; y += kSize)
      for (int x = 0; x < kViewW; x += kSize) GR_Texture_Draw_Simple(id, x, y);  // edges at -0.5
    auto shown = GR_D3D_Grab_Screen_Part(0, 0, kShownW, kShownH);
    ASSERT_TRUE(shown);
    int wrong = 0;
    for (int y = 0; y < kShownH - 1; y++)
      for (int x = 0; x < kShownW - 1; x++) {
        int tx = (x + 1) / 2 % kSize, ty = (y + 1) / 2 % kSize;
        wrong += shown->pixels[y * kShownW + x] != texels[ty * kSize + tx];
      }
    EXPECT_EQ(wrong, 0) << (fog ? "with fog" : "plain");
  }
}

TEST_F(GraphicsTest, RotationTurnsCounterClockwiseOnTheScreen) {
  GR_Draw_Clear(0);
  GR_D3D_Set_Texture_Interpolation(false);
  int id = Texture(4, 1, std::vector<uint32_t>(4, kRed));
  // A bar pointing right from (100, 100), turned by 90 degrees, points up.
  GR_Texture_Draw(id, 0, 0, 100.5, 100.5, 1, 1, M_PI / 2, 0xFFFFFF, 1);
  EXPECT_EQ(Pixel(100, 98), kRed);
  EXPECT_EQ(Pixel(100, 102), kBlack);
  EXPECT_EQ(Pixel(102, 100), kBlack);
}

TEST_F(GraphicsTest, TilesLieOnTheGridThroughTheRoundedPosition) {
  GR_D3D_Set_Texture_Interpolation(false);
  std::vector<uint32_t> px(32, kBlack);
  px[0] = kRed;
  int id = Texture(32, 1, px);
  struct Case {
    double x;
    std::vector<int> red;
  };
  for (const Case& c : {Case{40, {8, 40, 72}}, Case{-40, {24, 56, 88}}}) {
    GR_Draw_Clear(0xFFFFFF);
    GR_Texture_Draw_Tiled(id, true, false, 0, 0, c.x, 0, 1, 1, 0, 0, 100, 100, 0xFFFFFF, 1);
    auto row = Row(0, 0, 130);
    std::vector<int> red;
    for (int i = 0; i < 130; i++)
      if (row[i] == kRed) red.push_back(i);
    EXPECT_EQ(red, c.red) << "x = " << c.x;
    EXPECT_EQ(row[c.red.back() + 32], 0xFFFFFFFFu) << "nothing beyond the area's last tile";
  }
}

// However large the area, only the tiles that can land on the target are laid: moved and turned
// views and a world transform find it covered, and a view that would need more tiles than a
// drawing lays finds none.
TEST_F(GraphicsTest, ATiledHugeAreaLaysTheTilesTheTargetShows) {
  GR_D3D_Set_Texture_Interpolation(false);
  int id = Texture(2, 2, std::vector<uint32_t>(4, kRed));
  struct Case {
    double x, y, w, angle, turn, away;
    bool covered;
  };
  for (const Case& c : {Case{0, 0, 320, 0, 0, 0, true}, Case{1e6, 3e5, 320, 0, 0, 0, true},
                        Case{5e5, 5e5, 320, 30, 0, 0, true}, Case{0, 0, 320, 0, 30, 1e6, true},
                        Case{0, 0, 1e5, 0, 0, 0, false}}) {
    GR_D3D_Set_View_Projection(c.x, c.y, c.w, c.w * 0.75, c.angle);
    GR_3D_Transform_Set_Rotation_Z(c.turn);
    GR_3D_Transform_Add_Translation(-c.away, -c.away, 0);
    GR_Draw_Clear(0);
    GR_Texture_Draw_Tiled(id, true, true, 0, 0, 0, 0, 1, 1, 0, 0, 2147483647.0, 2147483647.0,
                          0xFFFFFF, 1);
    for (int y : {0, 120, 239})
      EXPECT_EQ(Row(0, y, 320), std::vector<uint32_t>(320, c.covered ? kRed : kBlack))
          << "view at " << c.x << ", " << c.y << " turned " << c.angle << ", world turned "
          << c.turn << ", row " << y;
  }
  GR_3D_Transform_Set_Identity();
}

// A signal that stops the game ends a tiled drawing at once.
TEST_F(GraphicsTest, TilingEndsAtAStop) {
  int id = Texture(1, 1, {kRed});
  DrawRecorder recorder;
  Signal().Signal_StopFlag = true;
  GR_Texture_Draw_Tiled(id, true, true, 0, 0, 0, 0, 1, 1, 0, 0, 1e5, 1e5, 0xFFFFFF, 1);
  Signal().Signal_StopFlag = false;
  EXPECT_TRUE(recorder.quads.empty());
  GR_Texture_Draw_Tiled(id, true, true, 0, 0, 0, 0, 1, 1, 0, 0, 3, 2, 0xFFFFFF, 1);
  EXPECT_EQ(recorder.quads.size(), 6u);
}

TEST_F(GraphicsTest, RenderTargetTextureKeepsItsTopRowFirst) {
  RDevice& d = Device();
  GR_D3D_Set_Texture_Interpolation(false);
  int id = GR_Texture_Create_Empty(4, 4, true);
  ASSERT_GE(id, 0);
  TD3DSurface* surface = GR_Texture_Get_Surface(id);
  ASSERT_NE(surface, nullptr);
  TD3DSurface* screen = nullptr;
  d.GR_D3D_Device->GetRenderTarget(&screen);
  ASSERT_EQ(d.GR_D3D_Device->SetRenderTarget(surface, nullptr), kD3D_Ok);
  GR_D3D_Set_Viewport(0, 0, 4, 4);
  GR_D3D_Set_View_Projection(0, 0, 4, 4, 0);
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0x0000FF);  // red
  GR_Draw_Rectangle(0, 0, 3, 0, false);
  TD3DSurface* depth = nullptr;
  d.GR_D3D_Device->GetDepthStencilSurface(&depth);
  d.GR_D3D_Device->SetRenderTarget(screen, depth);
  if (depth) depth->Release();
  screen->Release();
  surface->Release();
  GR_D3D_Set_Viewport(0, 0, 320, 240);
  GR_D3D_Set_View_Projection(0, 0, 320, 240, 0);
  GR_Draw_Clear(0xFFFFFF);
  GR_D3D_Set_Blend_Mode_Ext(kBlend_One, kBlend_Zero);
  GR_Texture_Draw_Simple(id, 50, 50);
  EXPECT_EQ(Row(50, 50, 4), std::vector<uint32_t>(4, kRed));
  EXPECT_EQ(Row(50, 51, 4), std::vector<uint32_t>(4, kBlack));
}

}  // namespace
