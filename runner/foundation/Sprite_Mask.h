#pragma once
// The collision mask of a sprite image: one byte per pixel, stored column by column, with the box
// that holds every set bit. Placed masks answer the precise collision questions.
#include <cstdint>
#include <vector>

#include "runner/foundation/BM32_Bitmap.h"

class CStream;

// Bounding-box modes and shape kinds of a mask.
enum : int { MASK_BOX_AUTOMATIC = 0, MASK_BOX_FULL = 1, MASK_BOX_GIVEN = 2 };
enum : int { MASK_PRECISE = 0, MASK_RECTANGLE = 1, MASK_ELLIPSE = 2, MASK_DIAMOND = 3 };

// A figure's inclusive rectangle in 64 bits: the figure that a box is tested against may reach
// past the 32-bit range (a box at its edge has pixels one past it).
struct TRect64 {
  int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  TRect64() = default;
  TRect64(int64_t left, int64_t top, int64_t right, int64_t bottom)
      : Left(left), Top(top), Right(right), Bottom(bottom) {}
  TRect64(const TRect& r) : TRect64(r.Left, r.Top, r.Right, r.Bottom) {}  // NOLINT: widening
};

class TMask {
 public:
  TMask() = default;  // 0 x 0, box (0, 0, 0, 0)
  explicit TMask(const TMask* msk);
  TMask(const TBitmap32* bm, int bbmode, TRect bbox, int kind, int tolerance);
  TMask(const TMask&) = delete;
  virtual ~TMask() = default;

  int Width() const { return i_w; }
  int Height() const { return i_h; }
  TRect BoundingBox() const { return i_bbox; }
  bool Bit(int x, int y) const {
    return x >= 0 && y >= 0 && x < i_w && y < i_h && i_mask[static_cast<size_t>(x) * i_h + y];
  }

  void Merge(const TBitmap32* bm, int bbmode, TRect bbox, int kind, int tolerance);
  // Record: Integer 800, width, height, box left, right, bottom, top, then one Integer per bit,
  // row by row. False (mask unchanged) for another version or a record that does not fit.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;  // the record LoadFromStream reads, bits as 1 and 0

  // A placed image: (x, y) the room position of its origin (xo, yo), scaled about the origin and
  // rotated by angle degrees counter-clockwise; bb its box in room coordinates.
  bool CollisionMask(TRect bb1, int x1, int y1, int xo1, int yo1, double scale1x, double scale1y,
                     double angle1, const TMask* msk, TRect bb2, int x2, int y2, int xo2, int yo2,
                     double scale2x, double scale2y, double angle2) const;
  bool CollisionPoint(TRect bb1, int x1, int y1, int xo1, int yo1, double scalex, double scaley,
                      double angle, int x, int y) const;
  bool CollisionRectangle(TRect bb1, int x1, int y1, int xo1, int yo1, double scalex, double scaley,
                          double angle, TRect64 rr) const;
  bool CollisionEllipse(TRect bb1, int x1, int y1, int xo1, int yo1, double scalex, double scaley,
                        double angle, TRect64 rr) const;
  // Callers pass xl <= xr.
  bool CollisionLine(TRect bb1, int x1, int y1, int xo1, int yo1, double scalex, double scaley,
                     double angle, int64_t xl, int64_t yl, int64_t xr, int64_t yr) const;

 private:
  friend struct TMaskPlacement;
  // Every field, for the copy of a mask and for a record read whole.
  TMask& operator=(const TMask&) = default;
  TMask& operator=(TMask&&) = default;
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  // Sets the bits of the ellipse, diamond or whole box inside box (clipped), clears the others.
  void DrawShape(TRect box, int kind);
  const uint8_t* Column(int x) const { return i_mask.data() + static_cast<size_t>(x) * i_h; }

  int i_w = 0;
  int i_h = 0;
  std::vector<uint8_t> i_mask;  // bit (x, y) at x * i_h + y, 0 or 1
  TRect i_bbox;
};
