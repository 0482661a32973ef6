#pragma once
// Solid drawing on a bitmap as a window-system canvas draws with a one-pixel pen: lines end
// before their end point, and filled rectangles and ellipses cover the box (l, t) .. (r, b) less
// its right column and bottom row. Every pixel drawn becomes col; everything clips.
#include "runner/foundation/BM32_Bitmap.h"

void BM32_Canvas_Line(TBitmap32& bm, int x0, int y0, int x1, int y1, TColor32 col);
void BM32_Canvas_FillRect(TBitmap32& bm, int l, int t, int r, int b, TColor32 col);
// The pixels whose centres lie in the ellipse inscribed in the box.
void BM32_Canvas_FillEllipse(TBitmap32& bm, int l, int t, int r, int b, TColor32 col);
