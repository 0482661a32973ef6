// Surfaces on the device: their depth buffers, the render target, read-back, clipped copies,
// drawing them to the screen, and a device reset.
#include <sys/resource.h>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_Surface.h"
#include "platform/picture/Picture.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;  // colour values 0x00BBGGRR

class SurfaceTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    GR_D3D_Set_Texture_Interpolation(false);
  }

  // A surface whose pixel (i, j) has red i * 16, green j * 16 and blue 0x40, opaque.
  int32_t Pattern(int32_t w, int32_t h) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int j = 0; j < h; j++)
      for (int i = 0; i < w; i++)
        px[size_t(j) * w + i] = 0xFF000040u | (i * 16u << 16) | (j * 16u << 8);
    int32_t id = GR_Surface_Create(w, h);
    EXPECT_TRUE(GR_Surface_Set_Target(id));
    GR_Texture_Draw_Simple(Texture(w, h, px), 0, 0);
    GR_Surface_Reset_Target();
    return id;
  }
  static uint32_t PatternAt(int i, int j) { return 0x400000u | (j * 16u << 8) | (i * 16u); }
};

TEST_F(SurfaceTest, DepthBuffersArePowersOfTwoFromFour) {
  const struct {
    int32_t w, h;
    uint32_t dw, dh;
  } cases[] = {{100, 60, 128, 64}, {3, 3, 4, 4}, {4, 5, 4, 8}, {1, 300, 4, 512}};
  for (const auto& c : cases) {
    int32_t id = GR_Surface_Create(c.w, c.h);
    ASSERT_TRUE(GR_Surface_Exists(id)) << c.w << "x" << c.h;
    TD3DSurfaceDesc desc{};
    ASSERT_EQ(Device().GR_Surface_List[id].pDepth->GetDesc(desc), kD3D_Ok);
    EXPECT_EQ(desc.width, c.dw) << c.w << "x" << c.h;
    EXPECT_EQ(desc.height, c.dh) << c.w << "x" << c.h;
    EXPECT_EQ(desc.format, uint32_t{kFmt_D24S8});
    EXPECT_EQ(GR_Surface_Get_Width(id), c.w);
    EXPECT_EQ(GR_Surface_Get_Height(id), c.h);
    EXPECT_TRUE(GR_Texture_Exists(GR_Surface_Get_Texture(id)));
  }
}

// A surface past the largest texture is refused before the texture's memory is taken (a side
// of the largest texture squared would be a gigabyte).
TEST_F(SurfaceTest, ASurfacePastTheLargestTextureIsRefusedAtOnce) {
  const int32_t past = Picture_MaxSide() + 1;
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(GR_Surface_Create(past, past), -1);
  EXPECT_EQ(GR_Surface_Create(8, past), -1);
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024);  // KiB
  EXPECT_EQ(GR_Surface_Create(8, 8), 0);
}

TEST_F(SurfaceTest, RowsAreReusedAndMissingSurfacesAnswerMinusOne) {
  EXPECT_EQ(GR_Surface_Create(8, 8), 0);
  EXPECT_EQ(GR_Surface_Create(8, 8), 1);
  EXPECT_EQ(GR_Surface_Create(8, 8), 2);
  const int32_t tex = GR_Surface_Get_Texture(1);
  GR_Surface_Free(1);
  EXPECT_FALSE(GR_Surface_Exists(1));
  EXPECT_FALSE(GR_Texture_Exists(tex));
  for (int32_t id : {1, -1, 3}) {
    EXPECT_EQ(GR_Surface_Get_Width(id), -1);
    EXPECT_EQ(GR_Surface_Get_Height(id), -1);
    EXPECT_EQ(GR_Surface_Get_Texture(id), -1);
  }
  EXPECT_EQ(GR_Surface_Create(0, 8), -1);  // no texture: the row stays free
  EXPECT_EQ(GR_Surface_Create(4, 4), 1);
  // Without D24S8 the depth buffer is D16.
  D3D8_Test_RefuseDepthFormat(kFmt_D24S8);
  int32_t id = GR_Surface_Create(8, 8);
  TD3DSurfaceDesc desc{};
  ASSERT_GE(id, 0);
  Device().GR_Surface_List[id].pDepth->GetDesc(desc);
  EXPECT_EQ(desc.format, uint32_t{kFmt_D16});
}

TEST_F(SurfaceTest, TheTargetSwitchesBetweenSurfacesAndTheScreen) {
  RDevice& d = Device();
  int32_t a = GR_Surface_Create(10, 10), b = GR_Surface_Create(10, 10);
  EXPECT_FALSE(GR_Surface_Reset_Target());  // nothing was kept
  EXPECT_FALSE(GR_Surface_Set_Target(7));
  GR_Draw_Clear(0);
  ASSERT_TRUE(GR_Surface_Set_Target(a));
  EXPECT_TRUE(GR_Surface_Set_Target(a));  // already the target
  GR_Draw_Clear(kRed);
  ASSERT_TRUE(GR_Surface_Set_Target(b));  // a surface after another
  EXPECT_EQ(d.GR_Surface_Current, b);
  GR_Draw_Clear(kBlue);
  EXPECT_TRUE(GR_Surface_Reset_Target());
  EXPECT_EQ(d.GR_Surface_Current, -1);
  EXPECT_EQ(GR_Surface_Get_Pixel(a, 9, 9), kRed);
  EXPECT_EQ(GR_Surface_Get_Pixel(b, 0, 0), kBlue);
  EXPECT_EQ(Pixel(5, 5), 0xFF000000u);  // the screen was left alone
  // Freeing the target gives the screen back, with the region's viewport.
  ASSERT_TRUE(GR_Surface_Set_Target(a));
  GR_Surface_Free(a);
  EXPECT_EQ(d.GR_Surface_Current, -1);
  GR_Draw_Clear(kBlue);
  EXPECT_EQ(Pixel(300, 200), 0xFF0000FFu);
}

TEST_F(SurfaceTest, GrabsAreClippedToTheSurface) {
  int32_t id = Pattern(10, 10);
  const struct {
    int32_t x, y, w, h;
    int32_t gw, gh;  // 0 x 0: nothing
    int32_t first_i, first_j;
  } cases[] = {
      {-5, -5, 20, 20, 10, 10, 0, 0}, {2, 3, 4, 2, 4, 2, 2, 3},
      {8, 8, 5, 5, 2, 2, 8, 8},       {10, 0, 5, 5, 0, 0, 0, 0},
      {0, 0, 0, 5, 0, 0, 0, 0},       {2147483647, 0, 2147483647, 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto p = GR_Surface_Grab_Part(id, c.x, c.y, c.w, c.h);
    if (c.gw == 0) {
      EXPECT_EQ(p, nullptr) << c.x << "," << c.y;
      continue;
    }
    ASSERT_NE(p, nullptr) << c.x << "," << c.y;
    EXPECT_EQ(p->width, c.gw);
    EXPECT_EQ(p->height, c.gh);
    EXPECT_EQ(GR_Color_Swap_RB(p->pixels[0]), PatternAt(c.first_i, c.first_j));
    EXPECT_EQ(p->pixels[0] >> 24, 0xFFu);
  }
  EXPECT_EQ(GR_Surface_Grab(id)->width, 10);
  EXPECT_EQ(GR_Surface_Get_Pixel(id, 3, 7), PatternAt(3, 7));
  EXPECT_EQ(GR_Surface_Get_Pixel(id, 10, 0), 0u);
  EXPECT_EQ(GR_Surface_Grab(5), nullptr);
}

TEST_F(SurfaceTest, CopiesAreClippedToBothSurfaces) {
  const struct {
    int32_t x, y, xs, ys, ws, hs;
    int32_t dx, dy, w, h, sx, sy;  // what lands where; w = 0: nothing
  } cases[] = {
      {5, 5, -10, 0, 20, 4, 15, 5, 10, 4, 0, 0},   // source start before 0
      {-3, 0, 2, 2, 8, 8, 0, 0, 5, 8, 5, 2},       // destination start before 0
      {28, 30, 0, 0, 16, 16, 28, 30, 4, 2, 0, 0},  // past the destination's edges
      {0, 0, 12, 14, 10, 10, 0, 0, 4, 2, 12, 14},  // past the source's edges
      {40, 0, 0, 0, 16, 16, 0, 0, 0, 0, 0, 0},     // wholly outside
      {0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0},       // empty
  };
  const int32_t source = Pattern(16, 16);
  for (const auto& c : cases) {
    const int32_t dest = GR_Surface_Create(32, 32);
    GR_Surface_Set_Target(dest);
    GR_Draw_Clear(0);
    GR_Surface_Reset_Target();
    GR_Surface_Copy_Part(dest, c.x, c.y, source, c.xs, c.ys, c.ws, c.hs);
    auto p = GR_Surface_Grab(dest);
    ASSERT_NE(p, nullptr);
    int wrong = 0;
    for (int j = 0; j < 32; j++)
      for (int i = 0; i < 32; i++) {
        bool inside = i >= c.dx && i < c.dx + c.w && j >= c.dy && j < c.dy + c.h;
        uint32_t want = inside ? PatternAt(c.sx + i - c.dx, c.sy + j - c.dy) : 0;
        wrong += GR_Color_Swap_RB(p->pixels[size_t(j) * 32 + i]) != want;
      }
    EXPECT_EQ(wrong, 0) << "copy to " << c.x << "," << c.y << " from " << c.xs << "," << c.ys;
    GR_Surface_Free(dest);
  }
  // A missing surface on either side copies nothing.
  const int32_t dest = GR_Surface_Create(16, 16);
  GR_Surface_Copy(dest, 0, 0, 9);
  GR_Surface_Copy(9, 0, 0, source);
  EXPECT_EQ(GR_Surface_Get_Pixel(dest, 0, 0), 0u);
  GR_Surface_Copy(dest, 2, 3, source);
  EXPECT_EQ(GR_Surface_Get_Pixel(dest, 2, 3), PatternAt(0, 0));
  EXPECT_EQ(GR_Surface_Get_Pixel(dest, 15, 15), PatternAt(13, 12));
}

TEST_F(SurfaceTest, SurfacesAreDrawnToTheScreenTheRightWayUp) {
  // 20 x 10: blue, with its top three rows red.
  const int32_t id = GR_Surface_Create(20, 10);
  ASSERT_TRUE(GR_Surface_Set_Target(id));
  GR_Draw_Clear(kBlue);
  GR_Draw_Set_Color(kRed);
  GR_Draw_Rectangle(0, 0, 19, 2, false);
  GR_Surface_Reset_Target();
  GR_Draw_Clear(0);
  constexpr uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, black = 0xFF000000;
  GR_Surface_Draw(id, 30, 40);
  EXPECT_EQ(Pixel(35, 40), red);
  EXPECT_EQ(Pixel(35, 42), red);
  EXPECT_EQ(Pixel(35, 43), blue);
  EXPECT_EQ(Pixel(49, 49), blue);
  EXPECT_EQ(Pixel(50, 45), black);
  EXPECT_EQ(Pixel(35, 50), black);
  // Mirrored upwards about its top edge: the red rows are the last ones.
  GR_Surface_Draw_Ext(id, 100, 100, 1, -1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Pixel(105, 99), red);
  EXPECT_EQ(Pixel(105, 96), blue);
  // Stretched twice as high; a part in place; nothing for a missing surface or an empty size.
  GR_Surface_Draw_Stretched(id, 150, 100, 20, 20, 0xFFFFFF, 1);
  EXPECT_EQ(Pixel(155, 105), red);
  EXPECT_EQ(Pixel(155, 106), blue);
  GR_Surface_Draw_Part(id, 0, 2, 4, 2, 200, 100, 1, 1, 0xFFFFFF, 1);
  EXPECT_EQ(Row(200, 100, 5), (std::vector<uint32_t>{red, red, red, red, black}));
  EXPECT_EQ(Pixel(200, 101), blue);
  GR_Surface_Draw_Stretched(id, 250, 100, 0, 20, 0xFFFFFF, 1);
  GR_Surface_Draw(9, 250, 100);
  EXPECT_EQ(Pixel(250, 100), black);
}

TEST_F(SurfaceTest, ADeviceResetFreesEverySurface) {
  const int32_t a = GR_Surface_Create(10, 10), b = GR_Surface_Create(20, 20);
  ASSERT_TRUE(GR_Surface_Set_Target(b));
  ASSERT_TRUE(GR_D3D_Reset());
  EXPECT_FALSE(GR_Surface_Exists(a));
  EXPECT_FALSE(GR_Surface_Exists(b));
  EXPECT_EQ(Device().GR_Surface_Current, -1);
  GR_Draw_Clear(kBlue);
  EXPECT_EQ(Pixel(100, 100), 0xFF0000FFu);  // the screen is the target again
  EXPECT_EQ(GR_Surface_Create(4, 4), 0);
}

TEST_F(SurfaceTest, AlphaDrawnIntoASurfaceIsKept) {
  const int32_t id = GR_Surface_Create(4, 4);
  ASSERT_TRUE(GR_Surface_Set_Target(id));
  GR_Draw_Clear_Alpha(0, 0);
  GR_Draw_Set_Color(kRed);
  GR_Draw_Set_Alpha(1);
  GR_Draw_Rectangle(0, 0, 1, 3, false);
  GR_Surface_Reset_Target();
  auto p = GR_Surface_Grab(id);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pixels[0], 0xFFFF0000u);
  EXPECT_EQ(p->pixels[3], 0u);  // still clear
}

}  // namespace
