/*
 * Holds a 32-bit image with alpha in the top byte and draws, scales, crops, converts and stores
 * it. Drawing from a bitmap or filling a rectangle first cuts the area to what exists on both
 * sides, then hands whole rows to one blending routine, so the row code has no bounds checks of
 * its own. Painting goes the other way, from the bitmap into a picture. Operations that change the
 * size while keeping the content first copy the bitmap, because allocating drops the old pixels.
 * Width, height and pixel block belong together: an empty bitmap has no block and zero size.
 */
#include "runner/foundation/BM32_Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/picture/Picture.h"
#include "runner/foundation/BM32_PNG.h"
#include "runner/foundation/Support_Round.h"
#include "runner/foundation/Support_Stream.h"

namespace {

// SaveToStream writes this first and LoadFromStream refuses any other value, so changing it makes
// streams saved earlier unreadable.
constexpr int kVersion = 800;

// Each component must already be within 0 to 255; a larger one would spill into the component
// above it.
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Blends n source pixels into n target pixels; step 0 repeats the single source pixel.
void BlendRow(TColor32* dst, const TColor32* src, int step, int n, int mode) {
  switch (mode) {
    case BM32_BLEND_COPY:
      // memcpy requires that the rows do not overlap, which DrawPart guarantees by copying a
      // bitmap that is drawn onto itself.
      if (step)
        std::memcpy(dst, src, static_cast<size_t>(n) * 4);
      else
        std::fill(dst, dst + n, *src);
      return;
    case BM32_BLEND_ALPHA:
      for (int i = 0; i < n; ++i, src += step) {
        const uint32_t s = *src, a = s >> 24;
        if (a == 0) continue;
        const uint32_t d = dst[i];
        if (a == 255) {
          dst[i] = s;
        } else if ((d >> 24) == 255) {
          // The weights a and 256 - a add up to 256, so the shift replaces a division. With a =
          // 64, source 200 and target 100 this gives (12800 + 19200) >> 8 = 125.
          const uint32_t na = 256 - a;
          dst[i] = Pack(255, (a * ((s >> 16) & 0xFF) + na * ((d >> 16) & 0xFF)) >> 8,
                        (a * ((s >> 8) & 0xFF) + na * ((d >> 8) & 0xFF)) >> 8,
                        (a * (s & 0xFF) + na * (d & 0xFF)) >> 8);
        } else {
          // The target is itself translucent, so its colour counts only by the alpha still showing
          // through the source. With both alphas 128, e = 128 * 127 / 255 = 63 and t = 191. The
          // divisor t cannot be zero because a is at least 1 here.
          const uint32_t e = (d >> 24) * (255 - a) / 255, t = a + e;
          dst[i] = Pack(t, (a * ((s >> 16) & 0xFF) + e * ((d >> 16) & 0xFF)) / t,
                        (a * ((s >> 8) & 0xFF) + e * ((d >> 8) & 0xFF)) / t,
                        (a * (s & 0xFF) + e * (d & 0xFF)) / t);
        }
      }
      return;
    case BM32_BLEND_ERASE_ALPHA:
      // Only the target's alpha changes: the source alpha is subtracted and stops at 0, while the
      // colour bits stay. Without that test the unsigned difference would wrap around.
      for (int i = 0; i < n; ++i, src += step) {
        const uint32_t a = *src >> 24, da = dst[i] >> 24;
        if (a) dst[i] = (dst[i] & 0xFFFFFFu) | ((da > a ? da - a : 0) << 24);
      }
      return;
    case BM32_BLEND_ADD_ALPHA:
      for (int i = 0; i < n; ++i, src += step) {
        const uint32_t a = *src >> 24, da = dst[i] >> 24;
        if (a) dst[i] = (dst[i] & 0xFFFFFFu) | (std::min(255u, da + a) << 24);
      }
      return;
    case BM32_BLEND_HUE:
      for (int i = 0; i < n; ++i, src += step) {
        // Source alpha only decides whether the pixel takes part; it does not weigh the result.
        // The hue comes from the source, while saturation, value and alpha stay those of the
        // target.
        if ((*src >> 24) == 0) continue;
        uint8_t sh, ss, sv, sa, h, s, v, a;
        BM32_Color32_To_HSV(*src, sh, ss, sv, sa);
        BM32_Color32_To_HSV(dst[i], h, s, v, a);
        dst[i] = BM32_HSV_To_Color32(sh, s, v, a);
      }
      return;
    case BM32_BLEND_DARKEN:
    case BM32_BLEND_LIGHTEN:
      for (int i = 0; i < n; ++i, src += step) {
        const uint32_t a = *src >> 24;
        if (a == 0) continue;
        // The source colour plays no part, only its alpha: the step runs from 1 at alpha 1 to 16
        // at alpha 255, and is applied equally to red, green and blue.
        const int b = static_cast<int>(a / 16 + 1);
        const uint32_t d = dst[i];
        auto change = [&](int c) {
          return static_cast<uint32_t>(mode == BM32_BLEND_DARKEN ? std::max(0, c - b)
                                                                 : std::min(255, c + b));
        };
        dst[i] = Pack(d >> 24, change((d >> 16) & 0xFF), change((d >> 8) & 0xFF), change(d & 0xFF));
      }
      return;
    case BM32_BLEND_SATURATE:
      for (int i = 0; i < n; ++i, src += step) {
        const uint32_t a = *src >> 24;
        if (a == 0) continue;
        uint8_t h, s, v, da;
        BM32_Color32_To_HSV(dst[i], h, s, v, da);
        // A grey pixel has no meaningful hue, so raising its saturation would tint it with an
        // arbitrary colour.
        if (s == 0) continue;
        dst[i] = BM32_HSV_To_Color32(
            h, static_cast<uint8_t>(std::min<uint32_t>(255, s + a / 16 + 1)), v, da);
      }
      return;
    default: return;
  }
}

// Clipping of a part (xo, yo, wo, ho) of a source sw x sh placed at (x, y) on a target tw x th.
// False when nothing remains.
bool ClipPart(int& x, int& y, int& xo, int& yo, int& wo, int& ho, int sw, int sh, int tw, int th) {
  // Worked in 64 bits so that sums and negations of extreme arguments cannot overflow. The
  // caller's variables are written only on success. Example for one axis: x = -3, xo = -2, wo = 10
  // with source width 20 and target width 5. The source edge gives X = -1, W = 8, XO = 0; the
  // target edge gives X = 0, W = 7, XO = 1; the target width leaves W = 5.
  int64_t X = x, Y = y, XO = xo, YO = yo, W = wo, H = ho;
  if (XO < 0) {
    X -= XO;
    W += XO;
    XO = 0;
  }
  if (YO < 0) {
    Y -= YO;
    H += YO;
    YO = 0;
  }
  W = std::min<int64_t>(W, sw - XO);
  H = std::min<int64_t>(H, sh - YO);
  // Moving the start right shortens W by the same amount, so XO + W keeps the value already
  // limited to the source width and needs no second check.
  if (X < 0) {
    W += X;
    XO -= X;
    X = 0;
  }
  if (Y < 0) {
    H += Y;
    YO -= Y;
    Y = 0;
  }
  W = std::min<int64_t>(W, tw - X);
  H = std::min<int64_t>(H, th - Y);
  if (W <= 0 || H <= 0) return false;
  x = static_cast<int>(X);
  y = static_cast<int>(Y);
  xo = static_cast<int>(XO);
  yo = static_cast<int>(YO);
  wo = static_cast<int>(W);
  ho = static_cast<int>(H);
  return true;
}

// The pixel count must match the dimensions, since the callers index the vector through raw
// pointers computed from width and height.
bool PictureValid(const TPicture* p) {
  return p != nullptr && p->width > 0 && p->height > 0 &&
         p->pixels.size() == static_cast<uint64_t>(p->width) * static_cast<uint64_t>(p->height);
}

// Target pixel of PaintPart: copy, or blend onto an opaque result.
inline void PaintPixel(uint32_t& d, uint32_t s, bool blend) {
  if (!blend) {
    d = s;
    return;
  }
  const uint32_t a = s >> 24;
  if (a == 0) return;
  if (a == 255) {
    d = s;
    return;
  }
  // The target's own alpha is ignored and the result becomes opaque, unlike BM32_BLEND_ALPHA,
  // which keeps a translucent target translucent.
  const uint32_t na = 256 - a;
  d = Pack(255, (a * ((s >> 16) & 0xFF) + na * ((d >> 16) & 0xFF)) >> 8,
           (a * ((s >> 8) & 0xFF) + na * ((d >> 8) & 0xFF)) >> 8,
           (a * (s & 0xFF) + na * (d & 0xFF)) >> 8);
}

}  // namespace

TBitmap32::TBitmap32(int w, int h) { Resize(w, h, 0); }
TBitmap32::TBitmap32(int w, int h, TColor32 col) { Resize(w, h, col); }
// The bool is ignored. Methods here use this constructor to take a full copy before they change
// their own pixels.
TBitmap32::TBitmap32(const TBitmap32* bb32, bool) { Assign(bb32); }
TBitmap32::TBitmap32(const TPicture* bbb, bool testalpha) { Assign(bbb, testalpha); }
TBitmap32::TBitmap32(const TPicture* graph) { Assign(graph, true); }
TBitmap32::~TBitmap32() { Clear(); }

void TBitmap32::Clear() {
  s_data.reset();
  s_w = 0;
  s_h = 0;
}

// A refused size leaves the bitmap as it was. Otherwise the old block is freed before the new one
// is requested, so both are not held at once, and the new pixels are uninitialised: the caller
// must write every one of them.
bool TBitmap32::Allocate(int neww, int newh) {
  if (neww <= 0 || newh <= 0 || static_cast<int64_t>(neww) * newh > kMaxPixels) return false;
  s_data.reset();
  s_data = std::make_unique_for_overwrite<TColor32[]>(static_cast<size_t>(neww) * newh);
  s_w = neww;
  s_h = newh;
  return true;
}

// An unchanged size keeps the pixels; a changed one leaves them undefined until the caller fills
// them.
void TBitmap32::Resize(int neww, int newh) {
  if (neww == s_w && newh == s_h) return;
  Allocate(neww, newh);
}

void TBitmap32::Resize(int neww, int newh, TColor32 col) {
  // Checked here as well, because after a refused Resize the fill would wipe the existing picture
  // with col.
  if (neww <= 0 || newh <= 0 || static_cast<int64_t>(neww) * newh > kMaxPixels) return;
  Resize(neww, newh);
  std::fill(s_data.get(), s_data.get() + static_cast<size_t>(s_w) * s_h, col);
}

// Corner follows the numeric keypad: 7 is top left, 5 the centre, 3 bottom right, and unlisted
// values act like 7. Growing 10x10 to 16x16 with corner 3 puts the old picture at (6, 6). When
// shrinking, the offsets are negative and Draw cuts off what falls outside.
void TBitmap32::Resize(int neww, int newh, int corner, TColor32 col) {
  if (neww <= 0 || newh <= 0 || (neww == s_w && newh == s_h) ||
      static_cast<int64_t>(neww) * newh > kMaxPixels)
    return;
  TBitmap32 old(this, false);
  Resize(neww, newh, col);
  const int ow = old.s_w, oh = old.s_h;
  int x = 0, y = 0;
  switch (corner) {
    case 1: y = newh - oh; break;
    case 2:
      x = (neww - ow) / 2;
      y = newh - oh;
      break;
    case 3:
      x = neww - ow;
      y = newh - oh;
      break;
    case 4: y = (newh - oh) / 2; break;
    case 5:
      x = (neww - ow) / 2;
      y = (newh - oh) / 2;
      break;
    case 6:
      x = neww - ow;
      y = (newh - oh) / 2;
      break;
    case 8: x = (neww - ow) / 2; break;
    case 9: x = neww - ow; break;
    default: break;
  }
  Draw(x, y, &old, BM32_BLEND_COPY);
}

void TBitmap32::Crop(int bound) {
  if (s_data == nullptr) return;
  const TRect r = BoundingBox(0);
  // Both edges of the box are inclusive, hence the + 1. Visible columns 3 to 6 with bound 1 give 6
  // - 3 + 1 + 2 = 6 columns.
  const int64_t neww = int64_t{r.Right} - r.Left + 1 + 2 * int64_t{bound};
  const int64_t newh = int64_t{r.Bottom} - r.Top + 1 + 2 * int64_t{bound};
  if (neww <= 0 || newh <= 0 || neww * newh > kMaxPixels) return;
  TBitmap32 old(this, false);
  Resize(static_cast<int>(neww), static_cast<int>(newh), 0);
  // The part is asked for with the new size, borders included; DrawPart cuts it to both bitmaps.
  // Whatever it copies beyond the box has alpha 0, so the border stays invisible.
  DrawPart(bound, bound, &old, r.Left, r.Top, static_cast<int>(neww), static_cast<int>(newh),
           BM32_BLEND_COPY);
}

// Each target pixel averages quality x quality samples, each taken from the nearest source pixel;
// quality 1 takes a single one. Halving a width of 4 with quality 2 makes target column 0 sample
// source columns 0 and 1.
void TBitmap32::Stretch(int neww, int newh, int quality) {
  if (neww <= 0 || newh <= 0 || (neww == s_w && newh == s_h) || s_data == nullptr ||
      static_cast<int64_t>(neww) * newh > kMaxPixels)
    return;
  if (quality <= 0) quality = 1;
  TBitmap32 old(this, false);
  Resize(neww, newh);
  const int ow = old.s_w, oh = old.s_h;
  const double fx = static_cast<double>(neww) / ow, fy = static_cast<double>(newh) / oh;
  const double q = quality, samples = q * q;
  auto source = [q](int t, int sub, double f, int size) {
    return std::clamp(static_cast<int64_t>(std::floor((t + sub / q) / f)), int64_t{0},
                      int64_t{size} - 1);
  };
  // Source columns of every sample, kept in a table unless the quality is absurd.
  const bool table = static_cast<int64_t>(neww) * quality <= (int64_t{1} << 22);
  std::vector<int> cols;
  // A sample's column does not depend on the row, so it is worked out once for the whole picture.
  // Beyond 4,194,304 entries the same function is called per sample instead, with the same result.
  if (table) {
    cols.resize(static_cast<size_t>(neww) * quality);
    for (int tx = 0; tx < neww; ++tx)
      for (int sx = 0; sx < quality; ++sx)
        cols[static_cast<size_t>(tx) * quality + sx] = static_cast<int>(source(tx, sx, fx, ow));
  }
  for (int ty = 0; ty < newh; ++ty) {
    for (int tx = 0; tx < neww; ++tx) {
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < quality; ++sy) {
        const TColor32* row = old.s_data.get() + static_cast<size_t>(source(ty, sy, fy, oh)) * ow;
        for (int sx = 0; sx < quality; ++sx) {
          const TColor32 c =
              row[table ? cols[static_cast<size_t>(tx) * quality + sx] : source(tx, sx, fx, ow)];
          // The stored colour of a fully transparent sample must not leak into the sum; the sample
          // still counts in the divisor.
          if ((c >> 24) == 0) continue;
          sum[0] += c & 0xFF;
          sum[1] += (c >> 8) & 0xFF;
          sum[2] += (c >> 16) & 0xFF;
          sum[3] += c >> 24;
        }
      }
      TColor32 out = 0;
      for (int ch = 0; ch < 4; ++ch)
        out |= static_cast<uint32_t>(std::min<int64_t>(255, Round_Int64(sum[ch] / samples)))
               << (8 * ch);
      s_data[static_cast<size_t>(ty) * neww + tx] = out;
    }
  }
}

TColor32 TBitmap32::GetPixel(int x, int y) const {
  // Outside the bitmap, or when it is empty, the answer is 0, which is fully transparent.
  if (x < 0 || y < 0 || x >= s_w || y >= s_h) return 0;
  return s_data[static_cast<size_t>(y) * s_w + x];
}

void TBitmap32::SetPixel(int x, int y, TColor32 col) {
  if (x < 0 || y < 0 || x >= s_w || y >= s_h) return;
  s_data[static_cast<size_t>(y) * s_w + x] = col;
}

// Going through FillRect gives a single pixel the same clipping and blend modes as a rectangle.
void TBitmap32::DrawPixel(int x, int y, TColor32 col, int blendmode) {
  FillRect(x, y, 1, 1, col, blendmode);
}

void TBitmap32::FillRect(int x, int y, int w, int h, TColor32 col, int blendmode) {
  if (x >= s_w || y >= s_h) return;
  int64_t X = x, Y = y, W = w, H = h;
  if (X < 0) {
    W += X;
    X = 0;
  }
  if (Y < 0) {
    H += Y;
    Y = 0;
  }
  // An empty bitmap ends here or at the first test, so the missing pixel block is never touched.
  W = std::min<int64_t>(W, s_w - X);
  H = std::min<int64_t>(H, s_h - Y);
  if (W <= 0 || H <= 0) return;
  for (int64_t j = 0; j < H; ++j)
    BlendRow(s_data.get() + (Y + j) * s_w + X, &col, 0, static_cast<int>(W), blendmode);
}

void TBitmap32::Fill(TColor32 col, int blendmode) {
  if (blendmode == BM32_BLEND_COPY) {
    if (s_data) std::fill(s_data.get(), s_data.get() + static_cast<size_t>(s_w) * s_h, col);
  } else {
    FillRect(0, 0, s_w, s_h, col, blendmode);
  }
}

void TBitmap32::DrawPart(int x, int y, const TBitmap32* bm, int xo, int yo, int wo, int ho,
                         int blendmode) {
  if (bm == this) {  // drawing a bitmap onto itself reads from a copy
    TBitmap32 copy(this, false);
    DrawPart(x, y, &copy, xo, yo, wo, ho, blendmode);
    return;
  }
  // ClipPart also fails when either bitmap is empty, so the row pointers below always lead to
  // existing pixels.
  if (bm == nullptr || !ClipPart(x, y, xo, yo, wo, ho, bm->s_w, bm->s_h, s_w, s_h)) return;
  for (int j = 0; j < ho; ++j)
    BlendRow(s_data.get() + static_cast<size_t>(y + j) * s_w + x,
             bm->s_data.get() + static_cast<size_t>(yo + j) * bm->s_w + xo, 1, wo, blendmode);
}

void TBitmap32::Draw(int x, int y, const TBitmap32* bm, int blendmode) {
  if (bm != nullptr) DrawPart(x, y, bm, 0, 0, bm->s_w, bm->s_h, blendmode);
}

// Uses only the alpha of bm, as a stencil for col. Target alpha is mixed like the colours: mask
// 128 with an opaque col over a transparent pixel gives alpha (255 * 128) >> 8 = 127.
void TBitmap32::ColorMaskedPart(int x, int y, const TBitmap32* bm, int xo, int yo, int wo, int ho,
                                TColor32 col) {
  // Without the copy, pixels already coloured would be read again as the mask wherever the areas
  // overlap.
  if (bm == this) {
    TBitmap32 copy(this, false);
    ColorMaskedPart(x, y, &copy, xo, yo, wo, ho, col);
    return;
  }
  if (bm == nullptr || !ClipPart(x, y, xo, yo, wo, ho, bm->s_w, bm->s_h, s_w, s_h)) return;
  for (int j = 0; j < ho; ++j) {
    TColor32* dst = s_data.get() + static_cast<size_t>(y + j) * s_w + x;
    const TColor32* src = bm->s_data.get() + static_cast<size_t>(yo + j) * bm->s_w + xo;
    for (int i = 0; i < wo; ++i) {
      const uint32_t a = src[i] >> 24;
      if (a == 0) continue;
      if (a == 255) {
        dst[i] = col;
        continue;
      }
      uint32_t out = 0;
      for (int sh = 0; sh < 32; sh += 8)
        out |= ((((col >> sh) & 0xFF) * a + ((dst[i] >> sh) & 0xFF) * (256 - a)) >> 8) << sh;
      dst[i] = out;
    }
  }
}

void TBitmap32::ColorMasked(int x, int y, const TBitmap32* bm, TColor32 col) {
  if (bm != nullptr) ColorMaskedPart(x, y, bm, 0, 0, bm->s_w, bm->s_h, col);
}

void TBitmap32::Assign(const TBitmap32* bb32) {
  if (bb32 == nullptr || bb32 == this) return;
  if (bb32->s_data == nullptr) {
    Clear();
    return;
  }
  Resize(bb32->s_w, bb32->s_h);
  std::memcpy(s_data.get(), bb32->s_data.get(), static_cast<size_t>(s_w) * s_h * 4);
}

void TBitmap32::Assign(const TPicture* bbb, bool testalpha) {
  // A null picture leaves the bitmap untouched, whereas an invalid or oversized one empties it.
  if (bbb == nullptr) return;
  Clear();
  if (!PictureValid(bbb) || !Allocate(bbb->width, bbb->height)) return;
  std::memcpy(s_data.get(), bbb->pixels.data(), bbb->pixels.size() * 4);
  if (testalpha) TestAlpha();
}

// If every pixel has alpha 0, the alpha is taken as absent and the whole picture becomes opaque;
// otherwise it would be invisible. One pixel with nonzero alpha is enough to leave everything as
// it is.
void TBitmap32::TestAlpha() {
  const size_t n = static_cast<size_t>(s_w) * s_h;
  for (size_t i = 0; i < n; ++i)
    if (s_data[i] >> 24) return;
  for (size_t i = 0; i < n; ++i) s_data[i] |= 0xFF000000u;
}

void TBitmap32::PaintPart(TPicture* bm, int x, int y, int xo, int yo, int wo, int ho,
                          bool blend) const {
  // The roles are reversed compared with DrawPart: this bitmap is the source and the picture is
  // the target.
  if (!PictureValid(bm) || !ClipPart(x, y, xo, yo, wo, ho, s_w, s_h, bm->width, bm->height)) return;
  for (int j = 0; j < ho; ++j) {
    uint32_t* dst = bm->pixels.data() + static_cast<size_t>(y + j) * bm->width + x;
    const TColor32* src = s_data.get() + static_cast<size_t>(yo + j) * s_w + xo;
    for (int i = 0; i < wo; ++i) PaintPixel(dst[i], src[i], blend);
  }
}

void TBitmap32::Paint(TPicture* bm, int x, int y, bool blend) const {
  PaintPart(bm, x, y, 0, 0, s_w, s_h, blend);
}

void TBitmap32::StretchPaintPart(TPicture* bm, int x, int y, int w, int h, int xo, int yo, int wo,
                                 int ho, bool blend) const {
  if (wo <= 0 || ho <= 0 || w <= 0 || h <= 0) return;
  if (w == wo && h == ho) {
    PaintPart(bm, x, y, xo, yo, wo, ho, blend);
    return;
  }
  if (!PictureValid(bm)) return;
  // Pixels outside either image are skipped one at a time instead of clipping beforehand, so the
  // mapping from target to source stays the same however much is cut off. With ho = 3 and h = 6,
  // target rows 2 and 3 both read source row yo + 1. The small addend keeps a quotient just below
  // a whole number from falling to the previous row.
  for (int64_t j = 0; j < h; ++j) {
    const int64_t ty = y + j;
    if (ty < 0 || ty >= bm->height) continue;
    const int64_t sy =
        static_cast<int64_t>(std::floor(yo + static_cast<double>(j) * ho / h + 0.00001));
    if (sy < 0 || sy >= s_h) continue;
    for (int64_t i = 0; i < w; ++i) {
      const int64_t tx = x + i;
      if (tx < 0 || tx >= bm->width) continue;
      const int64_t sx =
          static_cast<int64_t>(std::floor(xo + static_cast<double>(i) * wo / w + 0.00001));
      if (sx < 0 || sx >= s_w) continue;
      PaintPixel(bm->pixels[ty * bm->width + tx], s_data[sy * s_w + sx], blend);
    }
  }
}

void TBitmap32::StretchPaint(TPicture* bm, int x, int y, int w, int h, bool blend) const {
  StretchPaintPart(bm, x, y, w, h, 0, 0, s_w, s_h, blend);
}

// An empty bitmap gives a 0x0 picture without pixels, which PictureValid rejects.
std::unique_ptr<TPicture> TBitmap32::CreateBitmap() const {
  auto p = std::make_unique<TPicture>();
  p->width = s_w;
  p->height = s_h;
  if (s_data) p->pixels.assign(s_data.get(), s_data.get() + static_cast<size_t>(s_w) * s_h);
  return p;
}

bool TBitmap32::SaveToStream(CStream& str) const {
  try {
    str.WriteInteger(kVersion);
    str.WriteInteger(s_w);
    str.WriteInteger(s_h);
    // An empty bitmap is stored as version and dimensions only; LoadFromStream relies on this and
    // reads no pixel block for a zero size.
    if (static_cast<int64_t>(s_w) * s_h > 0) {
      TMemoryStream pixels;
      pixels.Write(s_data.get(), static_cast<size_t>(s_w) * s_h * 4);
      str.WriteStream(pixels);
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TBitmap32::LoadFromStream(CStream& str) {
  try {
    if (str.ReadInteger() != kVersion) return false;
    const int32_t w = str.ReadInteger();
    const int32_t h = str.ReadInteger();
    const int64_t count = static_cast<int64_t>(w) * h;
    if (count <= 0) {
      // A zero dimension is a valid empty bitmap, a negative one is bad data. Two negatives, such
      // as -2 and -3, multiply to a positive count and are caught by the next size check.
      if (w < 0 || h < 0) return false;
      Clear();
      return true;
    }
    if (w <= 0 || h <= 0 || count > kMaxPixels) return false;
    std::unique_ptr<CStream> pixels = str.ReadStream();
    // Compared before Allocate, so a block of the wrong length is refused while the current pixels
    // are still in place.
    if (pixels->Size() != count * 4) return false;
    if (!Allocate(w, h)) return false;
    std::memcpy(s_data.get(), pixels->Memory(), static_cast<size_t>(count) * 4);
    return true;
  } catch (...) {
    return false;
  }
}

bool TBitmap32::LoadFromImageFile(const std::string& fname) {
  try {
    std::vector<TPicture> frames;
    if (!Picture_LoadFile(fname, frames) || frames.empty()) return false;
    // Only the first frame is used. Assign reports nothing itself, but it clears the bitmap first,
    // so a pixel block afterwards means success.
    Assign(&frames[0], false);  // the decoder made a picture opaque that had no alpha of its own
    return s_data != nullptr;
  } catch (...) {
    return false;
  }
}

bool TBitmap32::SaveToImageFile(const std::string& fname) const {
  return BM32_PNG_SaveToFile(fname, s_data.get(), s_w, s_h);
}

TRect TBitmap32::BoundingBox(int tolerance) const {
  // Starts inverted so that the first pixel with alpha above tolerance sets all four edges. If
  // none is found it stays that way: a transparent 4x4 bitmap gives Left 3 and Right 0, from which
  // Crop with bound 0 gets a width of -2 and changes nothing.
  TRect r{s_w - 1, s_h - 1, 0, 0};
  for (int y = 0; y < s_h; ++y) {
    const TColor32* row = s_data.get() + static_cast<size_t>(y) * s_w;
    for (int x = 0; x < s_w; ++x) {
      if (static_cast<int>(row[x] >> 24) <= tolerance) continue;
      r.Left = std::min(r.Left, x);
      r.Right = std::max(r.Right, x);
      r.Top = std::min(r.Top, y);
      r.Bottom = std::max(r.Bottom, y);
    }
  }
  return r;
}
