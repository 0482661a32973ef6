/*
 * Converts between colour values, pixel values and byte-sized hue, saturation and value, and
 * blends two colours channel by channel. The TColor versions go through the pixel form with alpha
 * 255 and drop the alpha afterwards, so the arithmetic exists only once. The HSV conversions
 * calculate in doubles and truncate to bytes, so a round trip can shift a colour slightly.
 */
#include "runner/foundation/BM32_Color.h"

#include <algorithm>

#include "runner/foundation/Support_Round.h"

TColor32 BM32_Color_To_Color32(TColor col, uint8_t alpha) {
  // Red and blue change places and green stays: 0x00112233 with alpha 255 becomes 0xFF332211.
  return (static_cast<uint32_t>(alpha) << 24) | ((col & 0xFF) << 16) | (col & 0xFF00) |
         ((col >> 16) & 0xFF);
}

TColor BM32_Color32_To_Color(TColor32 col) {
  return ((col & 0xFF) << 16) | (col & 0xFF00) | ((col >> 16) & 0xFF);
}

TColor32 BM32_RGBA_To_Color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  // Alpha is widened to unsigned first because a promoted int shifted by 24 could reach the sign
  // bit; the other channels stay below it.
  return (static_cast<uint32_t>(alpha) << 24) | (red << 16) | (green << 8) | blue;
}

TColor BM32_RGB_To_Color(uint8_t red, uint8_t green, uint8_t blue) {
  return (blue << 16) | (green << 8) | red;
}

void BM32_Color32_To_HSV(TColor32 col, uint8_t& hue, uint8_t& sat, uint8_t& val, uint8_t& alpha) {
  const double r = BM32_Red32(col) / 255.0, g = BM32_Green32(col) / 255.0,
               b = BM32_Blue32(col) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double delta = mx - mn;
  // Black would divide by zero here. Any grey gives s = 0, which also skips the hue division by
  // delta and leaves the hue at 0.
  const double s = mx != 0 ? delta / mx : 0;
  double h = 0;
  if (s != 0) {
    if (mx == r)
      h = 60 * (g - b) / delta;
    else if (mx == g)
      h = 60 * (b - r) / delta + 120;
    else
      h = 60 * (r - g) / delta + 240;
    // Only the red case can go negative. Magenta (255, 0, 255) gives -60, hence 300, and is stored
    // as 212.
    if (h < 0) h += 360;
  }
  hue = static_cast<uint8_t>(Trunc_Int32(h * 255 / 360));
  sat = static_cast<uint8_t>(Trunc_Int32(s * 255));
  val = static_cast<uint8_t>(Trunc_Int32(mx * 255));
  alpha = BM32_Alpha32(col);
}

void BM32_Color_To_HSV(TColor col, uint8_t& hue, uint8_t& sat, uint8_t& val) {
  uint8_t alpha;
  BM32_Color32_To_HSV(BM32_Color_To_Color32(col, 255), hue, sat, val, alpha);
}

TColor32 BM32_HSV_To_Color32(uint8_t hue, uint8_t sat, uint8_t val, uint8_t alpha) {
  double h = hue * 360.0 / 255;
  // Hue 255 is the full circle and must equal hue 0. Left at 360 it would give i = 6, and the
  // default case would turn full red into magenta.
  if (h == 360) h = 0;
  const double s = sat / 255.0, v = val / 255.0;
  double r, g, b;
  if (s == 0) {
    r = g = b = v;
  } else {
    // i is the sixth of the circle and f the position within it. Hue 85 is 120 degrees, so i = 2
    // and f = 0; at full saturation and value the result is pure green.
    const int i = static_cast<int>(h / 60);
    const double f = h / 60 - i;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
      case 0:
        r = v;
        g = t;
        b = p;
        break;
      case 1:
        r = q;
        g = v;
        b = p;
        break;
      case 2:
        r = p;
        g = v;
        b = t;
        break;
      case 3:
        r = p;
        g = q;
        b = v;
        break;
      case 4:
        r = t;
        g = p;
        b = v;
        break;
      default:
        r = v;
        g = p;
        b = q;
        break;
    }
  }
  return BM32_RGBA_To_Color32(static_cast<uint8_t>(Trunc_Int32(r * 255)),
                              static_cast<uint8_t>(Trunc_Int32(g * 255)),
                              static_cast<uint8_t>(Trunc_Int32(b * 255)), alpha);
}

TColor BM32_HSV_To_Color(uint8_t hue, uint8_t sat, uint8_t val) {
  return BM32_Color32_To_Color(BM32_HSV_To_Color32(hue, sat, val, 255));
}

TColor32 BM32_Merge_Color32(TColor32 col1, TColor32 col2, double amount) {
  TColor32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double c1 = (col1 >> shift) & 0xFF, c2 = (col2 >> shift) & 0xFF;
    // An amount outside 0..1 extrapolates, which is why the clamp is needed: 200 and 250 with
    // amount 2 give 300, stored as 255. Inside the range, 10 and 20 with amount 0.25 give 12.5,
    // rounded to 12.
    const int64_t c = std::clamp<int64_t>(Round_Int64((1 - amount) * c1 + amount * c2), 0, 255);
    out |= static_cast<uint32_t>(c) << shift;
  }
  return out;
}

TColor BM32_Merge_Color(TColor col1, TColor col2, double amount) {
  return BM32_Color32_To_Color(BM32_Merge_Color32(BM32_Color_To_Color32(col1, 255),
                                                  BM32_Color_To_Color32(col2, 255), amount));
}
