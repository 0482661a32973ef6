/*
 * Edits whole bitmaps in place and builds gradients as new bitmaps with the canvas routines.
 * BM32_Replace_Color does the colour matching: BM32_Make_Color_Transparent calls it to clear
 * alpha, and BM32_Remove_Background calls that in turn with the colour of a corner pixel. The edge
 * routines work in the same buffer they read, without a copy, so what one pixel's step writes can
 * be seen by later steps.
 */
#include "runner/foundation/BM32_Effect.h"

#include <algorithm>
#include <cstdlib>

#include "runner/foundation/BM32_Canvas.h"

namespace {

// Compares one byte of each value, picked by shift. The bytes are made signed before the
// subtraction so that a difference cannot wrap; a negative tolerance matches nothing.
bool Near(uint32_t a, uint32_t b, int shift, int tolerance) {
  return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) <=
         tolerance;
}

size_t Pixels(const TBitmap32* bm) { return static_cast<size_t>(bm->Width()) * bm->Height(); }

}  // namespace

void BM32_Replace_Color(TBitmap32* bm, TColor32 col, TColor32 newcol, int tolerance,
                        bool comparealpha, bool replacealpha) {
  if (bm == nullptr) return;
  // keep marks the bits that survive from the old pixel. With replacealpha false, 0x80102030 and
  // newcol 0x00FF0000 give 0x80FF0000.
  const uint32_t keep = replacealpha ? 0 : 0xFF000000u;
  TColor32* p = bm->Data();
  for (size_t i = 0, n = Pixels(bm); i < n; ++i) {
    const uint32_t c = p[i];
    if (Near(c, col, 0, tolerance) && Near(c, col, 8, tolerance) && Near(c, col, 16, tolerance) &&
        (!comparealpha || Near(c, col, 24, tolerance)))
      p[i] = (c & keep) | (newcol & ~keep);
  }
}

void BM32_Make_Color_Transparent(TBitmap32* bm, TColor32 col, int tolerance) {
  // Every match is overwritten with col's red, green and blue at alpha 0, near shades within the
  // tolerance included. The alpha a pixel had plays no part in the matching.
  BM32_Replace_Color(bm, col, col & 0x00FFFFFFu, tolerance, false, true);
}

void BM32_Remove_Background(TBitmap32* bm, int tolerance) {
  // Without pixel data there is no bottom row to take the colour from.
  if (bm == nullptr || bm->Data() == nullptr) return;
  BM32_Make_Color_Transparent(bm, bm->GetPixel(0, bm->Height() - 1), tolerance);
}

void BM32_Smooth_Edges(TBitmap32* bm) {
  if (bm == nullptr) return;
  const int w = bm->Width(), h = bm->Height();
  TColor32* p = bm->Data();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // An opaque pixel touching three transparent ones is reduced three times, from 255 to 159.
      if (p[static_cast<size_t>(y) * w + x] >> 24) continue;
      for (int j = std::max(0, y - 1); j <= std::min(h - 1, y + 1); ++j)
        for (int i = std::max(0, x - 1); i <= std::min(w - 1, x + 1); ++i) {
          TColor32& q = p[static_cast<size_t>(j) * w + i];
          // Alpha below 32 is left alone, so the subtraction cannot wrap. A neighbour at exactly
          // 32 drops to 0 and, if the scan has yet to reach it, then counts as transparent itself;
          // the scan order therefore affects the result.
          if ((q >> 24) >= 32) q -= 32u << 24;
        }
    }
}

void BM32_Make_Opaque(TBitmap32* bm) {
  if (bm == nullptr) return;
  TColor32* p = bm->Data();
  for (size_t i = 0, n = Pixels(bm); i < n; ++i) p[i] |= 0xFF000000u;
}

void BM32_Extend_Edge_Colors(TBitmap32* bm) {
  if (bm == nullptr) return;
  const int w = bm->Width(), h = bm->Height();
  TColor32* p = bm->Data();
  const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TColor32& c = p[static_cast<size_t>(y) * w + x];
      if (c >> 24) continue;
      for (int k = 0; k < 4; ++k) {
        const int nx = x + dx[k], ny = y + dy[k];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const TColor32 n = p[static_cast<size_t>(ny) * w + nx];
        if (n >> 24) {
          // The copied colour keeps alpha 0, so this pixel does not count as visible for the next
          // ones and colours spread by one pixel per call.
          c = n & 0x00FFFFFFu;
          break;
        }
      }
    }
}

void BM32_Set_Alpha_From_Bitmap(TBitmap32* bm, const TBitmap32* source) {
  if (bm == nullptr || source == nullptr) return;
  const int w = std::min(bm->Width(), source->Width()),
            h = std::min(bm->Height(), source->Height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor32 s = source->GetPixel(x, y);
      // The channels are added as int, so the sum cannot wrap at 255. The source's own alpha is
      // ignored.
      const uint32_t a = (BM32_Red32(s) + BM32_Green32(s) + BM32_Blue32(s)) / 3;
      bm->SetPixel(x, y, (bm->GetPixel(x, y) & 0x00FFFFFFu) | (a << 24));
    }
}

TColor BM32_Mix_Color(TColor col1, TColor col2, double amount) {
  return BM32_Merge_Color(col1, col2, amount);
}

std::unique_ptr<TBitmap32> BM32_Create_Gradient(int w, int h, TColor col1, TColor col2, int kind) {
  auto bm =
      std::make_unique<TBitmap32>(std::max(1, w), std::max(1, h), BM32_Color_To_Color32(col1, 255));
  TBitmap32& c = *bm;
  if (c.Data() == nullptr) return bm;  // too large to allocate: nothing to draw on
  // Gives the colour at step i of d. d is 0 when a side is too short to halve, and col1 is then
  // used instead of dividing by zero.
  auto mix = [&](int64_t i, int64_t d) {
    return BM32_Color_To_Color32(
        BM32_Mix_Color(col1, col2, d == 0 ? 0 : static_cast<double>(i) / d), 255);
  };
  const int m = std::min(w, h) / 2;
  switch (kind) {
    case 0:
      // The end row h is left out by the line routine, so each column is filled exactly. With w =
      // 4 the amounts are 0, 0.25, 0.5 and 0.75.
      for (int i = 0; i < w; ++i) BM32_Canvas_Line(c, i, 0, i, h, mix(i, w));
      break;
    case 1:
      for (int i = 0; i < h; ++i) BM32_Canvas_Line(c, 0, i, w, i, mix(i, h));
      break;
    case 2:
    case 3:
      // The shapes shrink by one pixel on each side and paint over the previous one, so they must
      // run from the outside in.
      for (int i = 0; i <= m; ++i) {
        if (kind == 2)
          BM32_Canvas_FillRect(c, i, i, w - i, h - i, mix(i, m));
        else
          BM32_Canvas_FillEllipse(c, i, i, w - i, h - i, mix(i, m));
      }
      break;
    case 4:
      for (int i = 0; i <= w / 2; ++i) {
        BM32_Canvas_Line(c, i, 0, i, h, mix(i, w / 2));
        // At i = 0 this column is w, just outside the bitmap, and is clipped.
        BM32_Canvas_Line(c, w - i, 0, w - i, h, mix(i, w / 2));
      }
      break;
    case 5:
      for (int i = 0; i <= h / 2; ++i) {
        BM32_Canvas_Line(c, 0, i, w, i, mix(i, h / 2));
        BM32_Canvas_Line(c, 0, h - i, w, h - i, mix(i, h / 2));
      }
      break;
    case 6:
      for (int i = 0; i <= h; ++i) {
        // Both lines start on the diagonal from top-left to bottom-right with col1; this one moves
        // down to the bottom-left corner and the next moves up to the top-right, where col2 is
        // reached.
        BM32_Canvas_Line(c, 0, i, w, i + h, mix(i, h));
        BM32_Canvas_Line(c, 0, -i, w, h - i, mix(i, h));
      }
      break;
    case 7:
      for (int i = 0; i <= h; ++i) {
        // The same pair mirrored, starting on the diagonal from bottom-left to top-right.
        BM32_Canvas_Line(c, 0, i + h, w, i, mix(i, h));
        BM32_Canvas_Line(c, 0, h - i, w, -i, mix(i, h));
      }
      break;
    case 8:
    case 9:
    case 10:
    case 11: {
      const int cx = kind == 9 || kind == 11 ? w : 0, cy = kind >= 10 ? h : 0;
      const int r = std::min(w, h);
      // Largest first, so that smaller discs stay visible. f = r gives col1 and the colour nears
      // col2 towards the corner; pixels beyond r keep the col1 fill.
      for (int f = r; f >= 1; --f)
        BM32_Canvas_FillEllipse(
            c, cx - f, cy - f, cx + f, cy + f,
            BM32_Color_To_Color32(BM32_Mix_Color(col2, col1, static_cast<double>(f) / r), 255));
      break;
    }
    default: break;
  }
  return bm;
}
