/*
 * Builds collision masks from bitmaps, merges and streams them, and tests placed masks against
 * each other and against points, rectangles, ellipses and lines. A constructor settles the box
 * first and then fills the bits inside it, from pixel alpha or from a drawn shape. Each collision
 * query wraps the mask in a TMaskPlacement, which maps room pixels back to mask columns and rows,
 * and stops at the first hit. Two masks placed by translation alone are compared in runs of bytes;
 * scaled or turned ones are sampled pixel by pixel.
 */
#include "runner/foundation/Sprite_Mask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "runner/foundation/Support_Fields.h"

namespace {

constexpr int kVersion = 800;
constexpr int64_t kRowTable = 1 << 16;  // longest overlap whose row mapping is kept in a table

// Edges are inclusive. Boxes that don't meet give a reversed result (columns 0..3 and 5..8 give
// 5..3), over which the callers' loops run zero times, so no separate test for emptiness is
// needed.
TRect Overlap(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

TRect64 Overlap(const TRect64& a, const TRect& b) {
  return {std::max<int64_t>(a.Left, b.Left), std::max<int64_t>(a.Top, b.Top),
          std::min<int64_t>(a.Right, b.Right), std::min<int64_t>(a.Bottom, b.Bottom)};
}

// True when some byte is set in both runs; eight bytes at a time.
bool AnyCommon(const uint8_t* a, const uint8_t* b, size_t n) {
  // The AND finds a common pixel only because mask bytes are 0 or 1; 2 and 1 would cancel out.
  // memcpy allows the runs to start at any address. For n = 13, one step takes 8 bytes and the
  // tail loop the other 5.
  uint64_t any = 0;
  size_t j = 0;
  for (; j + 8 <= n; j += 8) {
    uint64_t wa, wb;
    std::memcpy(&wa, a + j, 8);
    std::memcpy(&wb, b + j, 8);
    any |= wa & wb;
  }
  for (; j < n; ++j) any |= a[j] & b[j];
  return any != 0;
}

}  // namespace

// A mask placed in the room. Unscaled and unrotated it maps room pixels by translation alone;
// otherwise through the rotated form, which for angle 0 (c = 1, s = 0) is exactly the scaled form.
struct TMaskPlacement {
  // Held by reference: the mask must outlive its placement, and must not change size meanwhile.
  const TMask& m;
  int64_t x, y, xo, yo;
  double sx, sy, c = 1, s = 0;
  bool plain;

  TMaskPlacement(const TMask& mask, int x1, int y1, int xo1, int yo1, double scalex, double scaley,
                 double angle)
      : m(mask),
        x(x1),
        y(y1),
        xo(xo1),
        yo(yo1),
        sx(scalex),
        sy(scaley),
        plain(scalex == 1 && scaley == 1 && angle == 0) {
    // c = 1 and s = 0 already describe an unturned mask.
    if (angle == 0) return;
    // Whole quarter turns are looked up instead of computed. The 1e15 limit keeps the cast to
    // int64_t below within range.
    const double quarter = angle / 90;
    if (quarter == std::floor(quarter) && std::abs(quarter) < 1e15) {
      // Right angles exactly: cos(-90 degrees) in doubles is not 0 and would shift a row.
      static constexpr double kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, -1, 0, 1};
      // Brings negative turns into 0..3, since % keeps the sign: for -90 degrees, -1 % 4 is -1,
      // plus 4 is 3, giving c = 0 and s = 1.
      const int q = static_cast<int>(((static_cast<int64_t>(quarter) % 4) + 4) % 4);
      c = kCos[q];
      s = kSin[q];
      return;
    }
    // The angle is negated because rows grow downward while angles run counter-clockwise. At 90
    // degrees s is -1, so the pixel just above the origin (dy = -1) maps to one column right of it
    // in the mask.
    c = std::cos(-angle * std::numbers::pi / 180);
    s = std::sin(-angle * std::numbers::pi / 180);
  }

  // The rotated form of a room offset (dxc = dx * c and so on): the mask column and row, or -1
  // outside the mask. floor(t) lies in [0, n) exactly when t does, and is then t truncated.
  int64_t U(double dxc, double dys) const {
    // Undoes the scale after the rotation: at scale 2 a room offset of 3 becomes 1.5, which is
    // column xo + 1. A scale of 0 yields an infinity or a NaN, which fails the range test, so such
    // a mask is never hit.
    const double u = static_cast<double>(xo) + (sx == 1 ? dxc + dys : (dxc + dys) / sx);
    return u >= 0 && u < m.i_w ? static_cast<int64_t>(u) : -1;
  }
  int64_t V(double dyc, double dxs) const {
    const double v = static_cast<double>(yo) + (sy == 1 ? dyc - dxs : (dyc - dxs) / sy);
    return v >= 0 && v < m.i_h ? static_cast<int64_t>(v) : -1;
  }
  // Takes the products ready made, so that a loop over one room column can compute its two dx
  // terms once.
  bool HitTerms(double dxc, double dxs, double dyc, double dys) const {
    const int64_t u = U(dxc, dys);
    if (u < 0) return false;
    const int64_t v = V(dyc, dxs);
    return v >= 0 && m.i_mask[u * m.i_h + v];
  }
  // Offsets may be fractional here, which CollisionLine needs for points between pixels.
  bool HitReal(double dx, double dy) const { return HitTerms(dx * c, dx * s, dy * c, dy * s); }
  bool Hit(int64_t px, int64_t py) const {
    if (plain) {
      const int64_t u = px - x + xo, v = py - y + yo;
      return u >= 0 && v >= 0 && u < m.i_w && v < m.i_h && m.i_mask[u * m.i_h + v];
    }
    return HitReal(static_cast<double>(px - x), static_cast<double>(py - y));
  }
  // The room columns and rows the unplaced mask covers, and the index of a room pixel in it.
  int64_t FirstColumn() const { return x - xo; }
  int64_t LastColumn() const { return x - xo + m.i_w - 1; }
  int64_t FirstRow() const { return y - yo; }
  int64_t LastRow() const { return y - yo + m.i_h - 1; }
  // Does no range check: px and py must lie within the first and last columns and rows above.
  const uint8_t* At(int64_t px, int64_t py) const {
    return m.i_mask.data() + (px - x + xo) * m.i_h + (py - y + yo);
  }
};

// A null msk leaves the mask 0 x 0.
TMask::TMask(const TMask* msk) {
  if (msk) *this = *msk;
}

TMask::TMask(const TBitmap32* bm, int bbmode, TRect bbox, int kind, int tolerance) {
  if (bm == nullptr) return;
  i_w = bm->Width();
  i_h = bm->Height();
  i_mask.assign(static_cast<size_t>(i_w) * i_h, 0);
  if (bbmode == MASK_BOX_AUTOMATIC) {
    i_bbox = bm->BoundingBox(tolerance);
  } else if (bbmode == MASK_BOX_FULL) {
    i_bbox = {0, 0, i_w - 1, i_h - 1};
  } else {
    // Clipping a box that lies wholly outside the image reverses it: Left 40 in an image 32 wide
    // meets Right 31. The fills below then set nothing.
    i_bbox = {std::max(bbox.Left, 0), std::max(bbox.Top, 0), std::min(bbox.Right, i_w - 1),
              std::min(bbox.Bottom, i_h - 1)};
  }
  if (kind == MASK_PRECISE) {
    // Only pixels inside the box are looked at, so bits outside it stay 0 however opaque the image
    // is there. The top byte of the pixel must exceed tolerance, not just equal it.
    for (int x = std::max(i_bbox.Left, 0); x <= std::min(i_bbox.Right, i_w - 1); ++x)
      for (int y = std::max(i_bbox.Top, 0); y <= std::min(i_bbox.Bottom, i_h - 1); ++y)
        i_mask[static_cast<size_t>(x) * i_h + y] =
            static_cast<int>(bm->GetPixel(x, y) >> 24) > tolerance;
  } else if (kind == MASK_RECTANGLE || kind == MASK_ELLIPSE || kind == MASK_DIAMOND) {
    // A kind outside the four known ones leaves every bit 0.
    DrawShape(i_bbox, kind);
  }
}

void TMask::DrawShape(TRect box, int kind) {
  // The extra 0.5 extends the radius to the outer edge of the border pixels. For a box 0..3, cx is
  // 1.5 and rx is 2, so column 0 has ex = -0.75. In a 4 x 4 box the ellipse then keeps (0, 1), at
  // 0.625, and drops the corner, at 1.125.
  const double cx = (box.Left + box.Right) / 2.0, rx = cx - box.Left + 0.5;
  const double cy = (box.Top + box.Bottom) / 2.0, ry = cy - box.Top + 0.5;
  const bool round = kind == MASK_ELLIPSE || kind == MASK_DIAMOND;
  // A reversed box such as 5..4 has radius 0 and would divide by it.
  if (round && (rx <= 0 || ry <= 0)) return;
  for (int x = std::max(box.Left, 0); x <= std::min(box.Right, i_w - 1); ++x)
    for (int y = std::max(box.Top, 0); y <= std::min(box.Bottom, i_h - 1); ++y) {
      const double ex = (x - cx) / rx, ey = (y - cy) / ry;
      bool inside = true;
      if (kind == MASK_ELLIPSE)
        inside = ex * ex + ey * ey < 1;
      else if (kind == MASK_DIAMOND)
        inside = std::abs(ex) + std::abs(ey) < 1;
      // Writes zeros too, so redrawing over a larger box replaces what an earlier, smaller shape
      // left inside it.
      i_mask[static_cast<size_t>(x) * i_h + y] = inside;
    }
}

void TMask::Merge(const TBitmap32* bm, int bbmode, TRect bbox, int kind, int tolerance) {
  if (bm == nullptr) return;
  // The other image goes through the same box and shape rules as a mask of its own, and is then
  // combined with this one.
  const TMask add(bm, bbmode, bbox, kind, tolerance);
  // The joint box must be ready before DrawShape uses it below.
  i_bbox = {std::min(i_bbox.Left, add.i_bbox.Left), std::min(i_bbox.Top, add.i_bbox.Top),
            std::max(i_bbox.Right, add.i_bbox.Right), std::max(i_bbox.Bottom, add.i_bbox.Bottom)};
  if (kind == MASK_PRECISE) {
    // The mask keeps its own size; columns and rows of the other image beyond it are dropped.
    const int w = std::min(i_w, add.i_w), h = std::min(i_h, add.i_h);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) i_mask[static_cast<size_t>(x) * i_h + y] |= add.Column(x)[y];
  } else {
    // Draws one shape over the joint box, not the union of two: ellipses over columns 0..3 and
    // 2..7 become a single one over 0..7.
    DrawShape(i_bbox, kind);
  }
}

template <typename Self, typename Io>
bool TMask::Fields(Self& r, Io&& io) {
  if (!io.Version(kVersion)) return false;
  // The order is the stream's, with Right and Bottom before Top; changing it breaks existing
  // records.
  Fields_Each(io, r.i_w, r.i_h, r.i_bbox.Left, r.i_bbox.Right, r.i_bbox.Bottom, r.i_bbox.Top);
  // Checked before the allocation, as the sizes come from the stream. Each bit takes 4 bytes, so a
  // column needs i_h * 4. A negative height is refused first because the cast would turn it into a
  // huge number.
  if (r.i_h < 0 || !io.Fits(r.i_w, static_cast<uint64_t>(r.i_h) * 4)) return false;
  if constexpr (Fields_Reading<Self>) r.i_mask.assign(static_cast<size_t>(r.i_w) * r.i_h, 0);
  // Stored row by row as Booleans, held column by column.
  for (int y = 0; y < r.i_h; ++y) {
    for (int x = 0; x < r.i_w; ++x) {
      auto& held = r.i_mask[static_cast<size_t>(x) * r.i_h + y];
      // Passing through a bool keeps the held bytes at 0 or 1, which AnyCommon relies on.
      bool bit = held != 0;
      io(bit);
      if constexpr (Fields_Reading<Self>) held = bit;
    }
  }
  return true;
}

bool TMask::LoadFromStream(CStream& str) {
  TMask read;  // taken once it is whole
  // Turns a stream error into a plain false; other exceptions pass through. The stream is not
  // moved back after a failure.
  try {
    if (!Fields(read, RReadFields{str})) return false;
  } catch (const EStreamError&) {
    return false;
  }
  *this = std::move(read);
  return true;
}

void TMask::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool TMask::CollisionMask(TRect bb1, int x1, int y1, int xo1, int yo1, double scale1x,
                          double scale1y, double angle1, const TMask* msk, TRect bb2, int x2,
                          int y2, int xo2, int yo2, double scale2x, double scale2y,
                          double angle2) const {
  if (msk == nullptr) return false;
  const TMaskPlacement p1(*this, x1, y1, xo1, yo1, scale1x, scale1y, angle1);
  const TMaskPlacement p2(*msk, x2, y2, xo2, yo2, scale2x, scale2y, angle2);
  // Only room pixels inside both boxes are examined, so a box that is too small hides hits.
  const TRect r = Overlap(bb1, bb2);
  if (p1.plain && p2.plain) {
    // Translation only: per column, AND the runs of rows that both masks cover.
    const int64_t left = std::max({int64_t{r.Left}, p1.FirstColumn(), p2.FirstColumn()});
    // Clipping to the columns and rows of both masks is what makes the unchecked At calls below
    // valid.
    const int64_t right = std::min({int64_t{r.Right}, p1.LastColumn(), p2.LastColumn()});
    const int64_t top = std::max({int64_t{r.Top}, p1.FirstRow(), p2.FirstRow()});
    const int64_t bottom = std::min({int64_t{r.Bottom}, p1.LastRow(), p2.LastRow()});
    // Needed before the run length is cast to size_t, where a negative one would become enormous.
    if (top > bottom) return false;
    for (int64_t px = left; px <= right; ++px) {
      const uint8_t* a = p1.At(px, top);
      const uint8_t* b = p2.At(px, top);
      if (AnyCommon(a, b, static_cast<size_t>(bottom - top + 1))) return true;
    }
    return false;
  }
  const int64_t rows = int64_t{r.Bottom} - r.Top + 1;
  // Comparing s with exactly 0 works because quarter turns come from the table. Taller overlaps go
  // to the general loop, which needs no table.
  if (p1.s == 0 && p2.s == 0 && rows > 0 && rows <= kRowTable) {
    // Not turned (or by 180 degrees): the column depends on x alone and the row on y alone (the
    // other term is a zero).
    std::vector<int64_t> v(static_cast<size_t>(rows) * 2);
    // Rows are stored in pairs, this mask's at j * 2 and the other's at j * 2 + 1, with -1 for a
    // row outside the mask.
    for (int64_t j = 0; j < rows; ++j) {
      v[j * 2] = p1.V(static_cast<double>(r.Top + j - p1.y) * p1.c, 0);
      v[j * 2 + 1] = p2.V(static_cast<double>(r.Top + j - p2.y) * p2.c, 0);
    }
    for (int64_t px = r.Left; px <= r.Right; ++px) {
      const int64_t u1 = p1.U(static_cast<double>(px - p1.x) * p1.c, 0);
      const int64_t u2 = p2.U(static_cast<double>(px - p2.x) * p2.c, 0);
      // A column outside either mask can't hold a common pixel, and -1 must not reach the pointer
      // arithmetic below.
      if (u1 < 0 || u2 < 0) continue;
      const uint8_t* a = i_mask.data() + u1 * i_h;
      const uint8_t* b = msk->i_mask.data() + u2 * msk->i_h;
      for (int64_t j = 0; j < rows; ++j)
        if (v[j * 2] >= 0 && v[j * 2 + 1] >= 0 && a[v[j * 2]] && b[v[j * 2 + 1]]) return true;
    }
    return false;
  }
  // Column terms once per column.
  for (int64_t px = r.Left; px <= r.Right; ++px) {
    const double dx1 = static_cast<double>(px - p1.x), dx2 = static_cast<double>(px - p2.x);
    const double dxc1 = dx1 * p1.c, dxs1 = dx1 * p1.s, dxc2 = dx2 * p2.c, dxs2 = dx2 * p2.s;
    for (int64_t py = r.Top; py <= r.Bottom; ++py) {
      const double dy1 = static_cast<double>(py - p1.y), dy2 = static_cast<double>(py - p2.y);
      // The second mask is sampled only where the first has a set bit.
      if (p1.HitTerms(dxc1, dxs1, dy1 * p1.c, dy1 * p1.s) &&
          p2.HitTerms(dxc2, dxs2, dy2 * p2.c, dy2 * p2.s))
        return true;
    }
  }
  return false;
}

// The box is ignored: one point is cheap to map directly.
bool TMask::CollisionPoint(TRect, int x1, int y1, int xo1, int yo1, double scalex, double scaley,
                           double angle, int x, int y) const {
  return TMaskPlacement(*this, x1, y1, xo1, yo1, scalex, scaley, angle).Hit(x, y);
}

bool TMask::CollisionRectangle(TRect bb1, int x1, int y1, int xo1, int yo1, double scalex,
                               double scaley, double angle, TRect64 rr) const {
  const TMaskPlacement p(*this, x1, y1, xo1, yo1, scalex, scaley, angle);
  // Clipping to the mask's box bounds the loops even when the figure spans a huge range.
  const TRect64 r = Overlap(rr, bb1);
  for (int64_t px = r.Left; px <= r.Right; ++px)
    for (int64_t py = r.Top; py <= r.Bottom; ++py)
      if (p.Hit(px, py)) return true;
  return false;
}

bool TMask::CollisionEllipse(TRect bb1, int x1, int y1, int xo1, int yo1, double scalex,
                             double scaley, double angle, TRect64 rr) const {
  const TMaskPlacement p(*this, x1, y1, xo1, yo1, scalex, scaley, angle);
  // Centre and radii come from the whole figure, before clipping, or a cut-off ellipse would
  // change shape. Unlike in DrawShape no half pixel is added, but the border counts: for 0..4 the
  // centre and radius are both 2, and column 0 has the term 1, a hit on the centre row only.
  const double cx = (static_cast<double>(rr.Left) + rr.Right) / 2,
               rx = (static_cast<double>(rr.Right) - rr.Left) / 2;
  const double cy = (static_cast<double>(rr.Top) + rr.Bottom) / 2,
               ry = (static_cast<double>(rr.Bottom) - rr.Top) / 2;
  // A zero radius admits only the centre line, whose term counts as 0.
  auto term = [](double d, double radius) {
    // 2.0 is simply above the limit of 1, so anything off the centre line is rejected.
    if (radius == 0) return d == 0 ? 0.0 : 2.0;
    return (d / radius) * (d / radius);
  };
  const TRect64 r = Overlap(rr, bb1);
  for (int64_t px = r.Left; px <= r.Right; ++px) {
    const double tx = term(static_cast<double>(px) - cx, rx);
    for (int64_t py = r.Top; py <= r.Bottom; ++py)
      if (tx + term(static_cast<double>(py) - cy, ry) <= 1 && p.Hit(px, py)) return true;
  }
  return false;
}

bool TMask::CollisionLine(TRect bb1, int x1, int y1, int xo1, int yo1, double scalex, double scaley,
                          double angle, int64_t xl, int64_t yl, int64_t xr, int64_t yr) const {
  // A horizontal or vertical line is a rectangle one pixel thick. yl and yr may come in either
  // order, so they are sorted here.
  if (xl == xr || yl == yr)
    return CollisionRectangle(bb1, x1, y1, xo1, yo1, scalex, scaley, angle,
                              {xl, std::min(yl, yr), xr, std::max(yl, yr)});
  const TMaskPlacement p(*this, x1, y1, xo1, yo1, scalex, scaley, angle);
  // In doubles: the end points may lie anywhere in 64 bits.
  const auto d = [](int64_t v) { return static_cast<double>(v); };
  const double dxl = d(xr) - d(xl), dyl = d(yr) - d(yl);
  // Steps along the longer axis, so that neighbouring samples are at most one pixel apart on the
  // other and the line has no gaps.
  if (std::abs(dxl) < std::abs(dyl)) {
    // Orders the ends by row, as xl <= xr says nothing about y. The line (0, 10) to (4, 0) becomes
    // (4, 0) to (0, 10), and at py = 5 the column is 4 + 5 * -4 / 10 = 2.
    const int64_t xa = yl < yr ? xl : xr, ya = std::min(yl, yr), xb = yl < yr ? xr : xl,
                  yb = std::max(yl, yr);
    for (int64_t py = std::max<int64_t>(ya, bb1.Top); py <= std::min<int64_t>(yb, bb1.Bottom);
         ++py) {
      const double px = d(xa) + (d(py) - d(ya)) * (d(xb) - d(xa)) / (d(yb) - d(ya));
      if (p.HitReal(px - static_cast<double>(x1), static_cast<double>(py - y1))) return true;
    }
    return false;
  }
  // Runs from xl up to xr, which is why callers must pass them in that order.
  for (int64_t px = std::max<int64_t>(xl, bb1.Left); px <= std::min<int64_t>(xr, bb1.Right); ++px) {
    // Left unrounded, so the mask pixel is chosen only after scale and rotation are undone: from
    // (0, 0) to (4, 2), px = 3 samples row 1.5.
    const double py = d(yl) + (d(px) - d(xl)) * dyl / dxl;
    if (p.HitReal(static_cast<double>(px - x1), py - static_cast<double>(y1))) return true;
  }
  return false;
}
