#pragma once
// Drawing one texture of a sprite or background through the texture table's quads: angles in
// degrees, colours 0x00BBGGRR, the origin inside the image.
#include <numbers>

#include "graphics/device/Graphics_Texture.h"

struct TImageDraw {
  int tex;
  double xorig, yorig;
  double w, h;  // the image's size

  static double Radians(double angle) { return angle * std::numbers::pi / 180; }

  void Simple(double x, double y) const { GR_Texture_Draw_Simple(tex, x - xorig, y - yorig); }
  void Draw(double x, double y, double xscale, double yscale, double angle, uint32_t color,
            double alpha) const {
    GR_Texture_Draw(tex, xorig, yorig, x, y, xscale, yscale, Radians(angle), color, alpha);
  }
  // Into the rectangle (x, y, ww, hh) from the top-left corner; nothing for an empty rectangle
  // or image.
  void Stretched(double x, double y, double ww, double hh, uint32_t color, double alpha) const {
    if (ww <= 0 || hh <= 0 || w <= 0 || h <= 0) return;
    GR_Texture_Draw(tex, 0, 0, x, y, ww / w, hh / h, 0, color, alpha);
  }
  void Part(double xo, double yo, double ww, double hh, double x, double y, double xscale,
            double yscale, uint32_t color, double alpha) const {
    GR_Texture_Draw_Part(tex, xo, yo, ww, hh, x, y, xscale, yscale, 0, color, alpha);
  }
  void General(double xo, double yo, double ww, double hh, double x, double y, double xscale,
               double yscale, double angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
               double alpha) const {
    GR_Texture_Draw_General(tex, xo, yo, ww, hh, x, y, xscale, yscale, Radians(angle), c1, c2, c3,
                            c4, alpha);
  }
  void Tiled(double x, double y, double xscale, double yscale, bool htiled, bool vtiled, double xr,
             double yr, double wr, double hr, uint32_t color, double alpha) const {
    GR_Texture_Draw_Tiled(tex, htiled, vtiled, xorig, yorig, x, y, xscale, yscale, xr, yr, wr, hr,
                          color, alpha);
  }
};
