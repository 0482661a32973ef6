/*
 * Draws solid lines, rectangles and ellipses on a bitmap. Straight lines, rectangles and the rows
 * of an ellipse all become inclusive pixel boxes for Block, which clips them in 64 bits and fills
 * them in copy mode; slanted lines set their pixels one by one. Nothing is kept between calls.
 */
#include "runner/foundation/BM32_Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The pixels x0 .. x1, y0 .. y1 (inclusive), clipped.
void Block(TBitmap32& bm, int64_t x0, int64_t y0, int64_t x1, int64_t y1, TColor32 col) {
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, bm.Width() - 1);
  y1 = std::min<int64_t>(y1, bm.Height() - 1);
  // A box that is empty or wholly outside has its start past its end by now. Past this test the
  // corners lie on the bitmap, so the casts to int lose nothing.
  if (x0 > x1 || y0 > y1) return;
  bm.FillRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0 + 1),
              static_cast<int>(y1 - y0 + 1), col, BM32_BLEND_COPY);
}

}  // namespace

void BM32_Canvas_Line(TBitmap32& bm, int x0, int y0, int x1, int y1, TColor32 col) {
  const int64_t dx = std::abs(int64_t{x1} - x0), dy = std::abs(int64_t{y1} - y0);
  const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  if (dx == 0 || dy == 0) {  // straight: one block without the end point
    if (dx + dy == 0) return;
    // ex and ey step back one pixel from the end point: from (2, 5) to (6, 5) columns 2 to 5 are
    // filled, and from (6, 5) to (2, 5) columns 3 to 6.
    const int64_t ex = int64_t{x1} - (dx ? sx : 0), ey = int64_t{y1} - (dy ? sy : 0);
    Block(bm, std::min<int64_t>(x0, ex), std::min<int64_t>(y0, ey), std::max<int64_t>(x0, ex),
          std::max<int64_t>(y0, ey), col);
    return;
  }
  // Bresenham along the major axis; the end point itself is left out.
  const int64_t n = std::max(dx, dy);
  // From (0, 0) to (4, 2) err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
  int64_t x = x0, y = y0, err = (dx > dy ? dx : -dy) / 2;
  for (int64_t k = 0; k < n; ++k) {
    // Steps outside the bitmap still run, so the visible part of a line does not depend on the
    // clipping.
    if (x >= 0 && y >= 0 && x < bm.Width() && y < bm.Height())
      bm.SetPixel(static_cast<int>(x), static_cast<int>(y), col);
    // Both tests use the error from before this step, so one pass can move along both axes.
    const int64_t e = err;
    if (e > -dx) {
      err -= dy;
      x += sx;
    }
    if (e < dy) {
      err += dx;
      y += sy;
    }
  }
}

void BM32_Canvas_FillRect(TBitmap32& bm, int l, int t, int r, int b, TColor32 col) {
  Block(bm, l, t, int64_t{r} - 1, int64_t{b} - 1, col);
}

void BM32_Canvas_FillEllipse(TBitmap32& bm, int l, int t, int r, int b, TColor32 col) {
  // Besides skipping empty boxes, this keeps rx and ry above zero for the division below.
  if (int64_t{r} - l <= 0 || int64_t{b} - t <= 0) return;
  const double cx = (static_cast<double>(l) + r) / 2, rx = (static_cast<double>(r) - l) / 2;
  const double cy = (static_cast<double>(t) + b) / 2, ry = (static_cast<double>(b) - t) / 2;
  const int64_t top = std::max<int64_t>(t, 0),
                bottom = std::min<int64_t>(int64_t{b} - 1, bm.Height() - 1);
  for (int64_t y = top; y <= bottom; ++y) {
    // Each row is measured at its centre. In the box (0, 0) .. (4, 4), row 0 has ey = -0.75 and
    // half about 1.32, which gives columns 1 and 2; row 1 gives columns 0 to 3.
    const double ey = (static_cast<double>(y) + 0.5 - cy) / ry;
    const double room = 1 - ey * ey;
    if (room < 0) continue;
    const double half = rx * std::sqrt(room);
    // The columns whose centre x + 0.5 lies within half of cx.
    const int64_t x0 = std::max<int64_t>(static_cast<int64_t>(std::ceil(cx - half - 0.5)), l);
    const int64_t x1 =
        std::min<int64_t>(static_cast<int64_t>(std::floor(cx + half - 0.5)), int64_t{r} - 1);
    Block(bm, x0, y, x1, y, col);
  }
}
