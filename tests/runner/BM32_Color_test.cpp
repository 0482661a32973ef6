/*
 * Checks conversions between two colour layouts and HSV, and the mixing of two colours. Colour
 * values hold red in the lowest byte (0x00BBGGRR), while pixels are 0xAARRGGBB, so a conversion
 * swaps red and blue. HSV is kept in bytes and loses precision, so round trips are exact only for
 * chosen colours and bounded for the rest.
 */
#include "runner/foundation/BM32_Color.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(BM32Color, ValueAndPixelForms) {
  EXPECT_EQ(BM32_Color_To_Color32(0x00332211, 0x80), 0x80112233u);
  EXPECT_EQ(BM32_Color32_To_Color(0x80112233), 0x00332211u);
  EXPECT_EQ(BM32_RGBA_To_Color32(0x11, 0x22, 0x33, 0x44), 0x44112233u);
  EXPECT_EQ(BM32_RGB_To_Color(0x11, 0x22, 0x33), 0x00332211u);
}

TEST(BM32Color, HsvOfChosenColours) {
  // The full hue circle maps to 0 to 255: magenta at 300 degrees is 300 x 255 / 360 = 212.5, cut
  // to 212. Saturation is cut as well: 64 x 255 / 128 = 127.5 gives 127.
  struct {
    TColor32 col;
    uint8_t h, s, v;
  } cases[] = {
      {0xFFFF0000, 0, 255, 255},   {0xFF00FF00, 85, 255, 255}, {0xFF0000FF, 170, 255, 255},
      {0xFFFF00FF, 212, 255, 255}, {0xFF808080, 0, 0, 128},    {0xFF000000, 0, 0, 0},
      {0x40804040, 0, 127, 128},   {0xFFFF8000, 21, 255, 255},
  };
  for (const auto& c : cases) {
    uint8_t h, s, v, a;
    BM32_Color32_To_HSV(c.col, h, s, v, a);
    EXPECT_EQ(h, c.h) << std::hex << c.col;
    EXPECT_EQ(s, c.s) << std::hex << c.col;
    EXPECT_EQ(v, c.v) << std::hex << c.col;
    EXPECT_EQ(a, c.col >> 24);
  }
  uint8_t h, s, v;
  BM32_Color_To_HSV(0x0000FF00, h, s, v);  // colour value: green
  EXPECT_EQ(h, 85);
  // Hue 21 gives green 21 x 6 = 126 = 0x7E, although 0xFF8000 with green 128 also has hue 21.
  EXPECT_EQ(BM32_HSV_To_Color32(21, 255, 255, 7), 0x07FF7E00u);  // truncated channels
  // Hue 255 is the full circle and must meet hue 0.
  EXPECT_EQ(BM32_HSV_To_Color(255, 200, 180), BM32_HSV_To_Color(0, 200, 180));
  EXPECT_EQ(BM32_HSV_To_Color(0, 255, 255), 0x000000FFu);
}

TEST(BM32Color, HsvRoundTrips) {
  // Primaries, secondaries of hue 0, 85, 170 and greys come back exactly.
  for (TColor32 c :
       {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF7F7F7Fu}) {
    uint8_t h, s, v, a;
    BM32_Color32_To_HSV(c, h, s, v, a);
    EXPECT_EQ(BM32_HSV_To_Color32(h, s, v, a), c);
  }
  for (int g = 0; g < 256; ++g) {
    uint8_t h, s, v;
    BM32_Color_To_HSV(BM32_RGB_To_Color(g, g, g), h, s, v);
    EXPECT_EQ(BM32_HSV_To_Color(h, s, v), BM32_RGB_To_Color(g, g, g));
  }
  // Other colours within the hue's quantisation (1.4 degrees, at most 6 per channel).
  for (uint32_t c = 0x000713; c < 0x1000000; c += 0x010B2F) {
    uint8_t h, s, v, a;
    BM32_Color32_To_HSV(0xFF000000 | c, h, s, v, a);
    const TColor32 back = BM32_HSV_To_Color32(h, s, v, a);
    // Shifts 0, 8 and 16 visit the colour channels and leave out alpha.
    for (int sh = 0; sh < 24; sh += 8)
      EXPECT_LE(
          std::abs(static_cast<int>((back >> sh) & 0xFF) - static_cast<int>((c >> sh) & 0xFF)), 6)
          << std::hex << c;
    uint8_t h2, s2, v2, a2;  // the value byte survives a second trip exactly
    BM32_Color32_To_HSV(back, h2, s2, v2, a2);
    EXPECT_EQ(v2, v) << std::hex << c;
  }
}

TEST(BM32Color, MergeRoundsHalvesToEven) {
  // An amount of 0.5 is exact in binary, so these are true ties and not rounding noise.
  EXPECT_EQ(BM32_Merge_Color(0x000000, 0xFFFFFF, 0.5), 0x808080u);          // 127.5 -> 128
  EXPECT_EQ(BM32_Merge_Color32(0x00000001, 0x00000002, 0.5), 0x00000002u);  // 1.5 -> 2
  EXPECT_EQ(BM32_Merge_Color32(0x00000002, 0x00000003, 0.5), 0x00000002u);  // 2.5 -> 2
  // The amount weighs the second colour, and alpha is mixed like the other channels: 16 + (80 -
  // 16) x 0.25 = 32 = 0x20.
  EXPECT_EQ(BM32_Merge_Color32(0x10203040, 0x50607080, 0.25), 0x20304050u);
  EXPECT_EQ(BM32_Merge_Color32(0x80FF0000, 0x0000FF00, 0.0), 0x80FF0000u);
  EXPECT_EQ(BM32_Merge_Color32(0x80FF0000, 0x0000FF00, 1.0), 0x0000FF00u);
  EXPECT_EQ(BM32_Merge_Color(0x123456, 0xFEDCBA, 0.5) >> 24, 0u);
}

}  // namespace
