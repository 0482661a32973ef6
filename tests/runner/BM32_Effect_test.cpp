#include "runner/foundation/BM32_Effect.h"

#include <gtest/gtest.h>

#include "runner/foundation/BM32_Canvas.h"

namespace {

TEST(BM32Effect, ReplaceAndRemoveBackground) {
  TBitmap32 bm(3, 2, 0xFF102030);
  bm.SetPixel(1, 0, 0x40102030);  // same colour, other alpha
  bm.SetPixel(2, 0, 0xFF112030);  // red one off
  bm.SetPixel(2, 1, 0xFF000000);
  TBitmap32 exact(&bm, false);
  BM32_Remove_Background(&exact, 0);  // the colour of (0, 1), whatever the alpha
  EXPECT_EQ(exact.GetPixel(0, 0), 0x00102030u);
  EXPECT_EQ(exact.GetPixel(1, 0), 0x00102030u);
  EXPECT_EQ(exact.GetPixel(2, 0), 0xFF112030u);
  EXPECT_EQ(exact.GetPixel(2, 1), 0xFF000000u);
  TBitmap32 loose(&bm, false);
  BM32_Make_Color_Transparent(&loose, 0xFF102030, 1);
  EXPECT_EQ(loose.GetPixel(2, 0), 0x00102030u);  // takes the colour asked for

  TBitmap32 alpha(&bm, false);
  BM32_Replace_Color(&alpha, 0xFF102030, 0x11AABBCC, 0, true, false);  // alpha compared, kept
  EXPECT_EQ(alpha.GetPixel(0, 0), 0xFFAABBCCu);
  EXPECT_EQ(alpha.GetPixel(1, 0), 0x40102030u);
  BM32_Replace_Color(&alpha, 0x40102030, 0x11AABBCC, 0, true, true);
  EXPECT_EQ(alpha.GetPixel(1, 0), 0x11AABBCCu);

  BM32_Remove_Background(nullptr, 0);
  TBitmap32 empty;
  BM32_Remove_Background(&empty, 0);
}

TEST(BM32Effect, SmoothEdgesOfASquare) {
  TBitmap32 bm(6, 6);
  bm.FillRect(1, 1, 4, 4, 0xFFFFFFFF, BM32_BLEND_COPY);
  BM32_Smooth_Edges(&bm);
  const int want[4][4] = {
      {95, 159, 159, 95}, {159, 255, 255, 159}, {159, 255, 255, 159}, {95, 159, 159, 95}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(bm.GetPixel(x + 1, y + 1) >> 24, static_cast<uint32_t>(want[y][x]))
          << x << "," << y;
  // A pixel brought to 0 counts as transparent when visited later in the pass.
  TBitmap32 faint(3, 1, 0x20FFFFFF);
  faint.SetPixel(0, 0, 0);
  BM32_Smooth_Edges(&faint);
  EXPECT_EQ(faint.GetPixel(1, 0), 0x00FFFFFFu);
  EXPECT_EQ(faint.GetPixel(2, 0), 0x00FFFFFFu);  // by the pixel made transparent before it
}

TEST(BM32Effect, ExtendOpaqueAndAlphaFromBitmap) {
  TBitmap32 bm(3, 2);
  bm.SetPixel(0, 0, 0xFFFF0000);
  bm.SetPixel(2, 0, 0xFF0000FF);
  bm.SetPixel(1, 1, 0x8000FF00);
  BM32_Extend_Edge_Colors(&bm);
  EXPECT_EQ(bm.GetPixel(1, 0), 0x00FF0000u);  // left before right and below
  EXPECT_EQ(bm.GetPixel(0, 1), 0x0000FF00u);  // right before above
  EXPECT_EQ(bm.GetPixel(2, 1), 0x0000FF00u);

  TBitmap32 src(2, 3, 0xFF302010);  // (0x30 + 0x20 + 0x10) div 3 = 0x20
  BM32_Set_Alpha_From_Bitmap(&bm, &src);
  EXPECT_EQ(bm.GetPixel(0, 0), 0x20FF0000u);
  EXPECT_EQ(bm.GetPixel(1, 1), 0x2000FF00u);
  EXPECT_EQ(bm.GetPixel(2, 0), 0xFF0000FFu);  // outside the source
  BM32_Set_Alpha_From_Bitmap(&bm, nullptr);
  BM32_Make_Opaque(&bm);
  EXPECT_EQ(bm.GetPixel(1, 0), 0xFFFF0000u);
  EXPECT_EQ(BM32_Mix_Color(0x000000, 0xFFFFFF, 0.5), 0x808080u);
}

TEST(BM32Effect, CanvasShapes) {
  TBitmap32 bm(8, 8);
  BM32_Canvas_Line(bm, 1, 1, 5, 1, 0xFF000001);  // ends before (5, 1)
  EXPECT_EQ(bm.GetPixel(4, 1), 0xFF000001u);
  EXPECT_EQ(bm.GetPixel(5, 1), 0u);
  BM32_Canvas_Line(bm, 6, 5, 6, 2, 0xFF000002);  // upward: (6, 5) .. (6, 3)
  EXPECT_EQ(bm.GetPixel(6, 5), 0xFF000002u);
  EXPECT_EQ(bm.GetPixel(6, 3), 0xFF000002u);
  EXPECT_EQ(bm.GetPixel(6, 2), 0u);
  BM32_Canvas_Line(bm, 0, 7, 4, 3, 0xFF000003);  // diagonal without its end
  for (int k = 0; k < 4; ++k) EXPECT_EQ(bm.GetPixel(k, 7 - k), 0xFF000003u) << k;
  EXPECT_EQ(bm.GetPixel(4, 3), 0u);

  TBitmap32 shapes(10, 10);
  BM32_Canvas_FillRect(shapes, 2, 3, 5, 4, 0xFFFFFFFF);  // (2, 3) .. (4, 3)
  EXPECT_EQ(shapes.BoundingBox(0), (TRect{2, 3, 4, 3}));
  TBitmap32 round(10, 10);
  BM32_Canvas_FillEllipse(round, 0, 0, 10, 6, 0xFFFFFFFF);
  EXPECT_EQ(round.BoundingBox(0), (TRect{0, 0, 9, 5}));
  EXPECT_EQ(round.GetPixel(0, 0), 0u);
  EXPECT_EQ(round.GetPixel(0, 2), 0xFFFFFFFFu);
  EXPECT_EQ(round.GetPixel(4, 0), 0xFFFFFFFFu);
  BM32_Canvas_FillEllipse(round, -1000, -1000, 1000, 1000, 0xFF000000);  // clipped
  EXPECT_EQ(round.GetPixel(9, 9), 0xFF000000u);
}

TEST(BM32Effect, Gradients) {
  const TColor black = 0x000000, white = 0xFFFFFF;
  auto g = BM32_Create_Gradient(100, 50, black, white, 0);
  ASSERT_EQ(g->Width(), 100);
  EXPECT_EQ(g->GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(g->GetPixel(99, 49), 0xFFFCFCFCu);  // amount 0.99: 252.45
  EXPECT_EQ(g->GetPixel(50, 10), 0xFF808080u);

  g = BM32_Create_Gradient(1, 5, 0x0000FF, white, 2);  // one rectangle in col1
  for (int y = 0; y < 5; ++y) EXPECT_EQ(g->GetPixel(0, y), 0xFFFF0000u);

  g = BM32_Create_Gradient(10, 10, black, white, 2);  // col1 at the border, rising inwards
  EXPECT_EQ(g->GetPixel(0, 5), 0xFF000000u);
  EXPECT_EQ(g->GetPixel(1, 5), 0xFF333333u);  // amount 0.2: 51
  EXPECT_EQ(g->GetPixel(4, 4), 0xFFCCCCCCu);  // amount 0.8: 204

  g = BM32_Create_Gradient(10, 10, black, white, 6);
  EXPECT_EQ(g->GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(g->GetPixel(0, 5), 0xFF808080u);  // the line from (0, 5): amount 0.5

  g = BM32_Create_Gradient(10, 10, black, white, 8);  // col2 at the corner
  EXPECT_EQ(g->GetPixel(0, 0), 0xFFE6E6E6u);  // the last circle, f = 1: amount 0.1 from white
  EXPECT_EQ(g->GetPixel(9, 9), 0xFF000000u);
  g = BM32_Create_Gradient(10, 10, black, white, 11);
  EXPECT_EQ(g->GetPixel(9, 9), 0xFFE6E6E6u);
  EXPECT_EQ(g->GetPixel(0, 0), 0xFF000000u);

  // Every kind gives an opaque picture of the size asked for.
  for (int kind = 0; kind <= 12; ++kind) {
    g = BM32_Create_Gradient(17, 9, 0x102030, 0xF0E0D0, kind);
    ASSERT_EQ(g->Width(), 17);
    ASSERT_EQ(g->Height(), 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 17; ++x) ASSERT_EQ(g->GetPixel(x, y) >> 24, 0xFFu) << kind;
  }
  g = BM32_Create_Gradient(0, -3, 0x0000FF, white, 3);
  EXPECT_EQ(g->Width(), 1);
  EXPECT_EQ(g->GetPixel(0, 0), 0xFFFF0000u);
}

}  // namespace
