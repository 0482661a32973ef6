#pragma once
// Colour values (0x00BBGGRR, red lowest), pixel values (0xAARRGGBB) and hue/saturation/value.
#include <cstdint>

using TColor = uint32_t;
using TColor32 = uint32_t;

TColor32 BM32_Color_To_Color32(TColor col, uint8_t alpha);
TColor BM32_Color32_To_Color(TColor32 col);
TColor32 BM32_RGBA_To_Color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
TColor BM32_RGB_To_Color(uint8_t red, uint8_t green, uint8_t blue);

void BM32_Color32_To_HSV(TColor32 col, uint8_t& hue, uint8_t& sat, uint8_t& val, uint8_t& alpha);
void BM32_Color_To_HSV(TColor col, uint8_t& hue, uint8_t& sat, uint8_t& val);
TColor32 BM32_HSV_To_Color32(uint8_t hue, uint8_t sat, uint8_t val, uint8_t alpha);
TColor BM32_HSV_To_Color(uint8_t hue, uint8_t sat, uint8_t val);

// Each channel round((1 - amount) * c1 + amount * c2), halves to even, kept within 0..255.
TColor32 BM32_Merge_Color32(TColor32 col1, TColor32 col2, double amount);
TColor BM32_Merge_Color(TColor col1, TColor col2, double amount);

// Channel access.
inline uint8_t BM32_Red32(TColor32 c) { return (c >> 16) & 0xFF; }
inline uint8_t BM32_Green32(TColor32 c) { return (c >> 8) & 0xFF; }
inline uint8_t BM32_Blue32(TColor32 c) { return c & 0xFF; }
inline uint8_t BM32_Alpha32(TColor32 c) { return c >> 24; }
