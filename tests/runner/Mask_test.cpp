/*
 * Checks how TMask is built from a bitmap, how it answers collision questions and how it passes
 * through a stream. The helpers turn pixel lists or solid blocks into masks and count set bits, so
 * results can be compared as a count, a box and a few single bits. The collision tests hand a mask
 * a room box, a position, an origin, two scales and an angle; the randomised test uses
 * CollisionPoint as the reference for CollisionMask. Boxes are inclusive at both ends, so 0 to 7
 * is eight pixels. A stream has to be rewound after writing before a mask can load from it.
 */
#include "runner/foundation/Sprite_Mask.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "runner/foundation/Support_Stream.h"

namespace {

// Walks the whole mask and not just its bounding box, so a stray bit outside the box also shows in
// the total.
int Count(const TMask& m) {
  int n = 0;
  for (int x = 0; x < m.Width(); ++x)
    for (int y = 0; y < m.Height(); ++y) n += m.Bit(x, y);
  return n;
}

// A transparent w x h bitmap with the given pixels opaque.
TBitmap32 Dots(int w, int h, std::vector<std::pair<int, int>> dots) {
  TBitmap32 bm(w, h);
  for (auto [x, y] : dots) bm.SetPixel(x, y, 0xFF000000);
  return bm;
}

// A mask with each bit set: the rectangle kind fills its box, and the box is the whole bitmap. The
// bitmap dies on return, so the mask has to hold its own bits.
TMask Full(int w, int h) {
  const TBitmap32 bm(w, h, 0xFF000000);
  return TMask(&bm, MASK_BOX_FULL, {}, MASK_RECTANGLE, 0);
}

TEST(Mask, BuildOverKindAndBoxMode) {
  // Opaque 6 x 6 block at (2, 1) with a faint pixel (alpha 10, under the tolerance) at (4, 3).
  TBitmap32 bm(10, 8);
  bm.FillRect(2, 1, 6, 6, 0xFF000000, BM32_BLEND_COPY);
  bm.SetPixel(4, 3, 0x0A000000);
  bm.SetPixel(0, 0, 0x14000000);  // alpha 20: not above the tolerance
  // Reaches past the left and right edges and is clipped to {0, 2, 9, 5}. Rows 2 to 5 of the block
  // then give 4 x 6 - 1 = 23 precise bits.
  const TRect given{-3, 2, 20, 5};
  // Expected box and bit count at tolerance 20. Kind 0 follows the pixels, 36 - 1 = 35; kind 1
  // fills the box, 10 x 8 = 80 in mode 1; kinds 2 and 3 draw shapes that leave part of the box
  // clear; 4 and -1 set no bits. Mode 7 takes the given box just as mode 2 does.
  struct {
    int mode, kind;
    TRect box;
    int bits;
  } cases[] = {
      {0, 0, {2, 1, 7, 6}, 35}, {1, 0, {0, 0, 9, 7}, 35}, {2, 0, {0, 2, 9, 5}, 23},
      {0, 1, {2, 1, 7, 6}, 36}, {1, 1, {0, 0, 9, 7}, 80}, {2, 1, {0, 2, 9, 5}, 40},
      {0, 2, {2, 1, 7, 6}, 32}, {1, 2, {0, 0, 9, 7}, 64}, {7, 2, {0, 2, 9, 5}, 32},
      {0, 3, {2, 1, 7, 6}, 12}, {1, 3, {0, 0, 9, 7}, 40}, {2, 3, {0, 2, 9, 5}, 20},
      {0, 4, {2, 1, 7, 6}, 0},  {1, -1, {0, 0, 9, 7}, 0},
  };
  for (const auto& c : cases) {
    const TMask m(&bm, c.mode, given, c.kind, 20);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
    EXPECT_EQ(m.Width(), 10);
    EXPECT_EQ(m.Height(), 8);
    EXPECT_EQ(m.BoundingBox(), c.box);
    EXPECT_EQ(Count(m), c.bits);
    for (int x = 0; x < 10; ++x)  // nothing outside the box
      for (int y = 0; y < 8; ++y)
        if (x < c.box.Left || x > c.box.Right || y < c.box.Top || y > c.box.Bottom) {
          EXPECT_FALSE(m.Bit(x, y));
        }
  }
  const TBitmap32 square(10, 10, 0xFF000000);
  const TMask ellipse(&square, MASK_BOX_FULL, {}, MASK_ELLIPSE, 0);
  EXPECT_FALSE(ellipse.Bit(0, 0));
  EXPECT_FALSE(ellipse.Bit(9, 9));
  EXPECT_TRUE(ellipse.Bit(4, 5));
  // A box of one pixel has no extent to derive a radius from, yet it must still yield its one bit.
  const TMask dot(&square, MASK_BOX_GIVEN, {5, 5, 5, 5}, MASK_ELLIPSE, 0);
  EXPECT_EQ(Count(dot), 1);
  EXPECT_TRUE(dot.Bit(5, 5));

  // Without a bitmap the mask is 0 wide and has a zero box, unlike the inverted box of a fully
  // transparent bitmap.
  const TMask none(static_cast<const TBitmap32*>(nullptr), 0, {}, 0, 0);
  EXPECT_EQ(none.Width(), 0);
  EXPECT_EQ(none.BoundingBox(), (TRect{0, 0, 0, 0}));
  const TMask copy(&dot);
  EXPECT_TRUE(copy.Bit(5, 5));
  EXPECT_EQ(copy.BoundingBox(), (TRect{5, 5, 5, 5}));
}

TEST(Mask, TransparentImageNeverCollides) {
  const TBitmap32 clear(10, 10);
  const TMask m(&clear, MASK_BOX_AUTOMATIC, {}, MASK_PRECISE, 0);
  EXPECT_EQ(Count(m), 0);
  // No pixel passes the tolerance, so the automatic box comes out inverted: Left 9 lies past Right
  // 0. Code that sizes or loops over a mask's box must cope with that.
  EXPECT_EQ(m.BoundingBox(), (TRect{9, 9, 0, 0}));
  const TMask other = Full(10, 10);
  const TRect bb{0, 0, 9, 9};
  // The room box passed in is the full 10 x 10 area, so it is the clear bits and not the box that
  // must refuse the hit.
  for (int x = 0; x < 10; ++x) EXPECT_FALSE(m.CollisionPoint(bb, 0, 0, 0, 0, 1, 1, 0, x, x));
  EXPECT_FALSE(m.CollisionRectangle(bb, 0, 0, 0, 0, 1, 1, 0, bb));
  EXPECT_FALSE(m.CollisionEllipse(bb, 0, 0, 0, 0, 1, 1, 30, bb));
  EXPECT_FALSE(m.CollisionLine(bb, 0, 0, 0, 0, 1, 1, 0, 0, 0, 9, 7));
  EXPECT_FALSE(m.CollisionMask(bb, 0, 0, 0, 0, 1, 1, 0, &other, bb, 0, 0, 0, 0, 1, 1, 0));
  EXPECT_FALSE(m.CollisionMask(bb, 0, 0, 0, 0, 2, 1, 45, &other, bb, 0, 0, 0, 0, 1, 1, 0));
  // A null partner counts as no collision, even for a solid mask.
  EXPECT_FALSE(other.CollisionMask(bb, 0, 0, 0, 0, 1, 1, 0, nullptr, bb, 0, 0, 0, 0, 1, 1, 0));
}

TEST(Mask, NeighbouringBoxesShareOnlyTheirCommonColumn) {
  // Both masks are solid, so placement alone decides. At x 7 column 0 of b falls on column 7 of a;
  // at x 8 the boxes 0..7 and 8..15 share nothing.
  const TMask a = Full(8, 8), b = Full(8, 8);
  EXPECT_TRUE(
      a.CollisionMask({0, 0, 7, 7}, 0, 0, 0, 0, 1, 1, 0, &b, {7, 0, 14, 7}, 7, 0, 0, 0, 1, 1, 0));
  EXPECT_FALSE(
      a.CollisionMask({0, 0, 7, 7}, 0, 0, 0, 0, 1, 1, 0, &b, {8, 0, 15, 7}, 8, 0, 0, 0, 1, 1, 0));
  // The same through the scaled and the rotated mappings.
  EXPECT_TRUE(a.CollisionMask({0, 0, 7, 7}, 0, 0, 0, 0, 1, 1, 0, &b, {7, 0, 14, 7}, 7, 0, 0, 0,
                              1.0001, 1, 0));
  // 360 degrees leaves the picture in place but is not 0, so rounding in the sine and cosine must
  // neither lose nor gain a column at the edge.
  EXPECT_TRUE(
      a.CollisionMask({0, 0, 7, 7}, 0, 0, 0, 0, 1, 1, 360, &b, {7, 0, 14, 7}, 7, 0, 0, 0, 1, 1, 0));
  EXPECT_FALSE(
      a.CollisionMask({0, 0, 7, 7}, 0, 0, 0, 0, 1, 1, 360, &b, {8, 0, 15, 7}, 8, 0, 0, 0, 1, 1, 0));
  // Only the overlap of the given boxes is scanned, whatever the masks hold.
  EXPECT_FALSE(
      a.CollisionMask({0, 0, 3, 7}, 0, 0, 0, 0, 1, 1, 0, &b, {4, 0, 11, 7}, 0, 0, 0, 0, 1, 1, 0));
  // Origins move the masks: b's origin (4, 0) puts its left half over a's right half.
  const TBitmap32 right = Dots(8, 8, {{7, 3}});
  const TMask r(&right, MASK_BOX_AUTOMATIC, {}, MASK_PRECISE, 0);
  const TBitmap32 left = Dots(8, 8, {{3, 3}});
  const TMask l(&left, MASK_BOX_AUTOMATIC, {}, MASK_PRECISE, 0);
  // The dot of r is at room (7, 3). Placing l at x 4 brings its dot to 4 + 3 = 7 in the same row.
  EXPECT_TRUE(
      r.CollisionMask({0, 0, 7, 7}, 0, 0, 0, 0, 1, 1, 0, &l, {0, 0, 20, 20}, 4, 0, 0, 0, 1, 1, 0));
  // One row lower the dot of l is at (7, 4) and misses.
  EXPECT_FALSE(
      r.CollisionMask({0, 0, 7, 7}, 0, 0, 0, 0, 1, 1, 0, &l, {0, 0, 20, 20}, 4, 1, 0, 0, 1, 1, 0));
  // The origin is subtracted from the position: 6 - 2 + 3 = 7, so the dots meet again.
  EXPECT_TRUE(
      r.CollisionMask({0, 0, 7, 7}, 0, 0, 0, 0, 1, 1, 0, &l, {0, 0, 20, 20}, 6, 0, 2, 0, 1, 1, 0));
}

TEST(Mask, ScaledAndRotatedMappings) {
  const TBitmap32 one = Dots(4, 4, {{1, 0}});
  const TMask m(&one, MASK_BOX_FULL, {}, MASK_PRECISE, 0);
  // Wide enough to hold all the points tested here, which leaves the answer to the mapping.
  const TRect any{-1000, -1000, 1000, 1000};
  // Scale 2 about the origin (0, 0) at (100, 100): (103, 101) is mask point (1, 0).
  EXPECT_TRUE(m.CollisionPoint(any, 100, 100, 0, 0, 2, 2, 0, 103, 101));
  // Room columns 102 and 103 both map to mask column 1: the offset is divided by the scale and the
  // fraction dropped, 3 / 2 = 1.5 giving 1. Offset 1 gives column 0 and offset 4 gives column 2,
  // both clear.
  EXPECT_TRUE(m.CollisionPoint(any, 100, 100, 0, 0, 2, 2, 0, 102, 100));
  EXPECT_FALSE(m.CollisionPoint(any, 100, 100, 0, 0, 2, 2, 0, 101, 101));
  EXPECT_FALSE(m.CollisionPoint(any, 100, 100, 0, 0, 2, 2, 0, 104, 100));
  // Angle 90: one pixel right of the origin is mask point (xo, yo + 1).
  const TBitmap32 below = Dots(5, 5, {{2, 3}});
  const TMask b(&below, MASK_BOX_FULL, {}, MASK_PRECISE, 0);
  EXPECT_TRUE(b.CollisionPoint(any, 50, 50, 2, 2, 1, 1, 90, 51, 50));
  // At 90 degrees the pixel below the origin is mask point (1, 2), which is clear.
  EXPECT_FALSE(b.CollisionPoint(any, 50, 50, 2, 2, 1, 1, 90, 50, 51));
  // -270 must land where 90 does. The dot below the origin appears to the right at 90, above at
  // 180 and to the left at 270.
  EXPECT_TRUE(b.CollisionPoint(any, 50, 50, 2, 2, 1, 1, -270, 51, 50));
  EXPECT_TRUE(b.CollisionPoint(any, 50, 50, 2, 2, 1, 1, 180, 50, 49));
  EXPECT_TRUE(b.CollisionPoint(any, 50, 50, 2, 2, 1, 1, 270, 49, 50));
  // A bar one pixel thick turned upright by 90 degrees hits along its whole length.
  const TMask bar = Full(5, 1);
  const TMask dot = Full(1, 1);
  // Pixel k of the bar moves up to room row 10 - k. The computed cosine of 90 degrees is not
  // exactly 0, so without care a point could map to just under mask row 0 and leave holes in the
  // bar; testing each k would show them.
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(bar.CollisionPoint(any, 10, 10, 0, 0, 1, 1, 90, 10, 10 - k)) << k;
    EXPECT_TRUE(bar.CollisionMask(any, 10, 10, 0, 0, 1, 1, 90, &dot, {10, 10 - k, 10, 10 - k}, 10,
                                  10 - k, 0, 0, 1, 1, 0))
        << k;
  }
  EXPECT_FALSE(bar.CollisionPoint(any, 10, 10, 0, 0, 1, 1, 90, 11, 10));
  // 45 degrees: the diagonal of a rotated row.
  EXPECT_TRUE(bar.CollisionPoint(any, 0, 0, 0, 0, 1, 1, 45, 2, -1));
  // Turned back by 45 degrees, (2, -1) is column 2.12, row 0.71, inside the one-row bar, while (2,
  // 2) is row 2.83, beyond it.
  EXPECT_FALSE(bar.CollisionPoint(any, 0, 0, 0, 0, 1, 1, 45, 2, 2));
}

TEST(Mask, MaskTestAgreesWithPointTests) {
  // Sparse random masks in random placements: the pair collides exactly when some room pixel of
  // the overlap hits both as a point. Covers the plain, separable and rotated scans.
  uint32_t seed = 7;
  // A fixed generator gives the same placements on each run; the unsigned arithmetic wraps by
  // definition. The low 8 bits are dropped because they repeat with short periods.
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  // Sets up to six bits, as two draws may hit the same pixel.
  auto random_mask = [&](int w, int h) {
    TBitmap32 bm(w, h);
    for (int i = 0; i < 6; ++i) {
      const uint32_t y = next(h), x = next(w);  // in this order, whatever the compiler's
      bm.SetPixel(x, y, 0xFF000000);
    }
    return TMask(&bm, MASK_BOX_FULL, {}, MASK_PRECISE, 0);
  };
  // 1 here and 0 among the angles are listed twice, so unscaled and unrotated placements come up
  // more often. -1 mirrors the mask.
  const double scales[] = {1, 1, 0.5, 1.5, -1};
  const double angles[] = {0, 0, 90, 180, 33.5, -70};
  int hits = 0;
  for (int round = 0; round < 400; ++round) {
    const TMask a = random_mask(9, 7), b = random_mask(6, 8);
    const int x1 = next(12), y1 = next(12), x2 = next(12), y2 = next(12);
    const double s1x = scales[next(5)], s1y = scales[next(5)], a1 = angles[next(6)];
    // Two rounds in three reuse the first mask's x scale, and even rounds leave the second mask
    // unrotated. The conditionals draw a number only when they need one, so changing them shifts
    // the random sequence of all later rounds.
    const double s2x = round % 3 ? s1x : scales[next(5)], s2y = s1y,
                 a2 = round % 2 ? angles[next(6)] : 0;
    const TRect bb1{x1 - 12, y1 - 12, x1 + 12, y1 + 12}, bb2{x2 - 14, y2 - 10, x2 + 10, y2 + 14};
    bool want = false;
    // The loops start at the left and top of bb2 and end at the right and bottom of bb1. The left
    // and top of bb1 are tested inside; the right and bottom of bb2 are left to the point test
    // that receives bb2.
    for (int x = bb2.Left; x <= bb1.Right && !want; ++x)
      for (int y = bb2.Top; y <= bb1.Bottom && !want; ++y)
        want = x >= bb1.Left && y >= bb1.Top &&
               a.CollisionPoint(bb1, x1, y1, 2, 3, s1x, s1y, a1, x, y) &&
               b.CollisionPoint(bb2, x2, y2, 1, 4, s2x, s2y, a2, x, y);
    hits += want;
    EXPECT_EQ(a.CollisionMask(bb1, x1, y1, 2, 3, s1x, s1y, a1, &b, bb2, x2, y2, 1, 4, s2x, s2y, a2),
              want)
        << "round " << round;
  }
  // Both outcomes must be frequent among the 400 rounds, or a CollisionMask with a constant answer
  // would fail only a few of them.
  EXPECT_GT(hits, 40);
  EXPECT_LT(hits, 360);
}

TEST(Mask, RectangleEllipseAndLine) {
  const TMask m = Full(4, 4);
  const TRect bb{10, 10, 13, 13};
  // The solid mask covers 10 to 13, and sharing the single pixel (13, 13) is enough. At scale 2 it
  // reaches 17, so a rectangle from 17 hits and one from 18 misses.
  EXPECT_TRUE(m.CollisionRectangle(bb, 10, 10, 0, 0, 1, 1, 0, {13, 13, 20, 20}));
  EXPECT_FALSE(m.CollisionRectangle(bb, 10, 10, 0, 0, 1, 1, 0, {14, 10, 20, 20}));
  EXPECT_TRUE(m.CollisionRectangle({10, 10, 17, 17}, 10, 10, 0, 0, 2, 2, 0, {17, 17, 20, 20}));
  EXPECT_FALSE(m.CollisionRectangle({10, 10, 17, 17}, 10, 10, 0, 0, 2, 2, 0, {18, 18, 20, 20}));

  // The ellipse inscribed in (0, 0, 10, 10), without the mask shapes' half pixel.
  EXPECT_TRUE(m.CollisionEllipse({8, 8, 11, 11}, 8, 8, 0, 0, 1, 1, 0, {0, 0, 10, 10}));
  // The corner nearest the centre (5, 5) decides, with radius 5: (8, 8) gives 18 / 25, inside, and
  // (9, 9) gives 32 / 25, outside.
  EXPECT_FALSE(m.CollisionEllipse({9, 9, 12, 12}, 9, 9, 0, 0, 1, 1, 0, {0, 0, 10, 10}));
  // Equal left and right make a radius of 0, which the ellipse equation cannot divide by; the
  // shape is then column 5 alone.
  EXPECT_TRUE(m.CollisionEllipse({5, 3, 8, 6}, 5, 3, 0, 0, 1, 1, 0, {5, 0, 5, 10}));  // zero width
  EXPECT_FALSE(m.CollisionEllipse({6, 3, 9, 6}, 6, 3, 0, 0, 1, 1, 0, {5, 0, 5, 10}));
  EXPECT_TRUE(m.CollisionEllipse({0, 5, 3, 8}, 0, 5, 0, 0, 1, 1, 0, {0, 5, 10, 5}));  // zero height

  const TMask dot = Full(1, 1);
  EXPECT_TRUE(
      dot.CollisionLine({10, 5, 10, 5}, 10, 5, 0, 0, 1, 1, 0, 0, 5, 20, 5));  // as a rectangle
  EXPECT_TRUE(dot.CollisionLine({10, 5, 10, 5}, 10, 5, 0, 0, 1, 1, 0, 10, 0, 10, 9));
  EXPECT_FALSE(dot.CollisionLine({10, 5, 10, 5}, 10, 5, 0, 0, 1, 1, 0, 0, 6, 20, 6));
  const TMask big = Full(10, 10);
  const TRect bbig{0, 0, 9, 9};
  // The rectangle around this line covers the mask, so only following the line itself gives the
  // answer: at row 9 it is at x 15.5. The shallow one below is at y 15.5 in column 9.
  EXPECT_FALSE(big.CollisionLine(bbig, 0, 0, 0, 0, 1, 1, 0, 0, 40, 20, 0));  // steep, passes by
  EXPECT_FALSE(big.CollisionLine(bbig, 0, 0, 0, 0, 1, 1, 0, 0, 20, 40, 0));  // shallow, passes by
  // Both ends lie outside the mask, but at row 9 the line is at x 5.8. The shallow one below
  // enters at (2, 9).
  EXPECT_TRUE(big.CollisionLine(bbig, 0, 0, 0, 0, 1, 1, 0, 5, 20, 8, -20));  // steep, crosses
  EXPECT_TRUE(big.CollisionLine(bbig, 0, 0, 0, 0, 1, 1, 0, -20, 20, 40, -10));  // shallow, crosses
}

TEST(Mask, MergeCombinesShapes) {
  const TBitmap32 first = Dots(4, 4, {{0, 0}});
  TMask m(&first, MASK_BOX_AUTOMATIC, {}, MASK_PRECISE, 0);
  const TBitmap32 larger = Dots(6, 6, {{1, 1}, {5, 5}});
  m.Merge(&larger, MASK_BOX_AUTOMATIC, {}, MASK_PRECISE, 0);
  EXPECT_EQ(m.Width(), 4);  // only the area both cover is combined
  EXPECT_EQ(Count(m), 2);
  EXPECT_TRUE(m.Bit(0, 0));
  EXPECT_TRUE(m.Bit(1, 1));
  // The dot at (5, 5) has no place in the 4 x 4 mask and is dropped, yet the box is united with
  // it. A merged box can therefore reach beyond the mask's own width and height.
  EXPECT_EQ(m.BoundingBox(), (TRect{0, 0, 5, 5}));

  const TBitmap32 field(6, 6);
  // The bitmap is transparent because this kind takes its shape from the box. Two separate 2 x 2
  // boxes would make 8 bits; the united box {0, 0, 5, 5} makes 36.
  TMask rect(&field, MASK_BOX_GIVEN, {0, 0, 1, 1}, MASK_RECTANGLE, 0);
  rect.Merge(&field, MASK_BOX_GIVEN, {4, 4, 5, 5}, MASK_RECTANGLE, 0);
  EXPECT_EQ(Count(rect), 36);  // the whole united box

  TMask ellipse(&field, MASK_BOX_GIVEN, {0, 0, 1, 1}, MASK_ELLIPSE, 0);
  EXPECT_TRUE(ellipse.Bit(0, 0));
  ellipse.Merge(&field, MASK_BOX_GIVEN, {4, 4, 5, 5}, MASK_ELLIPSE, 0);
  EXPECT_FALSE(ellipse.Bit(0, 0));  // drawn anew over the united box
  EXPECT_TRUE(ellipse.Bit(2, 3));
  const TMask fresh(&field, MASK_BOX_GIVEN, {0, 0, 5, 5}, MASK_ELLIPSE, 0);
  EXPECT_EQ(Count(ellipse), Count(fresh));

  // A null bitmap leaves the bit count alone, although another kind is passed with it.
  ellipse.Merge(nullptr, MASK_BOX_GIVEN, {0, 0, 0, 0}, MASK_RECTANGLE, 0);
  EXPECT_EQ(Count(ellipse), Count(fresh));
}

TEST(Mask, StreamRecord) {
  // Builds a raw record. The box goes out in a different order from TRect's, so 0, 2, 1, 0 loads
  // as {0, 0, 2, 1}.
  auto record = [](int version, int w, int h, std::vector<int> bits) {
    CStream s;
    for (int v : {version, w, h, 0, 2, 1, 0}) s.WriteInteger(v);  // left, right, bottom, top
    for (int b : bits) s.WriteInteger(b);
    s.SetPosition(0);
    return s;
  };
  CStream good = record(800, 3, 2, {1, 0, 0, 0, -1, 5});
  TMask m;
  ASSERT_TRUE(m.LoadFromStream(good));
  EXPECT_EQ(m.Width(), 3);
  EXPECT_EQ(m.Height(), 2);
  EXPECT_EQ(m.BoundingBox(), (TRect{0, 0, 2, 1}));
  EXPECT_TRUE(m.Bit(0, 0));
  EXPECT_FALSE(m.Bit(1, 1));  // -1 is not above 0
  EXPECT_TRUE(m.Bit(2, 1));
  EXPECT_EQ(Count(m), 2);
  EXPECT_EQ(good.Remaining(), 0u);

  // Each row breaks one thing: the version, one bit too few, a negative width, and a size whose
  // product 65536 x 65536 is 2^32, which becomes 0 in 32 bits and could slip past a length check.
  struct {
    int version, w, h;
    size_t bits;
  } bad[] = {{810, 3, 2, 6}, {800, 3, 2, 5}, {800, -3, 2, 6}, {800, 65536, 65536, 6}};
  for (const auto& c : bad) {
    CStream s = record(c.version, c.w, c.h, std::vector<int>(c.bits, 1));
    EXPECT_FALSE(m.LoadFromStream(s)) << c.version << " " << c.w << "x" << c.h;
    // A refused load must leave the earlier mask in place, still 3 wide with 2 bits.
    EXPECT_EQ(m.Width(), 3);
    EXPECT_EQ(Count(m), 2);
  }

  // Written back as it was read (a stored -1 or 5 reads back as a plain set or clear bit).
  CStream saved;
  m.SaveToStream(saved);
  CStream expected = record(800, 3, 2, {1, 0, 0, 0, 0, 1});
  ASSERT_EQ(saved.Size(), expected.Size());
  EXPECT_EQ(std::vector<uint8_t>(saved.Memory(), saved.Memory() + saved.Size()),
            std::vector<uint8_t>(expected.Memory(), expected.Memory() + expected.Size()));
}

TEST(Mask, SavedRecordLoadsAsTheSameMask) {
  // The sides differ and the dots are scattered, so a load that swapped the axes would put bits
  // elsewhere.
  const TBitmap32 bm = Dots(7, 5, {{1, 1}, {6, 0}, {3, 4}});
  const TMask built(&bm, MASK_BOX_AUTOMATIC, {}, MASK_PRECISE, 0);
  CStream s;
  built.SaveToStream(s);
  s.SetPosition(0);
  TMask loaded;
  ASSERT_TRUE(loaded.LoadFromStream(s));
  EXPECT_EQ(s.Remaining(), 0u);
  EXPECT_EQ(loaded.BoundingBox(), built.BoundingBox());
  ASSERT_EQ(loaded.Width(), 7);
  ASSERT_EQ(loaded.Height(), 5);
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 5; ++y) EXPECT_EQ(loaded.Bit(x, y), built.Bit(x, y)) << x << "," << y;
}

}  // namespace
