#pragma once
// Changes to whole bitmaps applied when pictures are loaded or taken from the screen, and colour
// gradients. Every routine does nothing for a nil bitmap.
#include <memory>

#include "runner/foundation/BM32_Bitmap.h"

// Pixels whose red, green and blue (and, with comparealpha, alpha) are each within tolerance of
// col's take newcol's red, green and blue (and, with replacealpha, its alpha).
void BM32_Replace_Color(TBitmap32* bm, TColor32 col, TColor32 newcol, int tolerance,
                        bool comparealpha, bool replacealpha);
// Matching pixels keep their colour and become fully transparent.
void BM32_Make_Color_Transparent(TBitmap32* bm, TColor32 col, int tolerance);
// BM32_Make_Color_Transparent with the colour of the bottom-left pixel.
void BM32_Remove_Background(TBitmap32* bm, int tolerance);
// Each transparent pixel takes 32 of the alpha of its visible 3 x 3 neighbours, in one pass.
void BM32_Smooth_Edges(TBitmap32* bm);
void BM32_Make_Opaque(TBitmap32* bm);
// Transparent pixels take the colour of a visible neighbour (left, right, above, below).
void BM32_Extend_Edge_Colors(TBitmap32* bm);
// Alpha from the brightness (red + green + blue) div 3 of source, over the area both cover.
void BM32_Set_Alpha_From_Bitmap(TBitmap32* bm, const TBitmap32* source);
// Colour values: each channel round((1 - amount) * c1 + amount * c2).
TColor BM32_Mix_Color(TColor col1, TColor col2, double amount);
// An opaque max(1, w) x max(1, h) gradient from col1 to col2 (colour values); kind 0 horizontal,
// 1 vertical, 2 rectangle, 3 ellipse, 4 double horizontal, 5 double vertical, 6 and 7 diagonal,
// 8 .. 11 quarter circles about the top-left, top-right, bottom-left and bottom-right corner.
std::unique_ptr<TBitmap32> BM32_Create_Gradient(int w, int h, TColor col1, TColor col2, int kind);
