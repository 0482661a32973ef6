/*
 * Stores the depth that 2D drawing uses, clears the depth buffer and packs colours for the device.
 * Alpha enters through AlphaByte, which GR_Color_To_D3D and GR_Color_Set_Alpha share.
 * GR_Color_Swap_RB and GR_Color_Lerp leave the top byte zero, so a result that needs alpha goes
 * through GR_Color_Set_Alpha next.
 */
#include "graphics/Graphics_3D.h"

#include <algorithm>
#include <cmath>

#include "graphics/Graphics_D3D.h"
#include "runner/Support_Round.h"

bool GR_3D_Mode = false;
double GR_3D_Depth = 0.0;

void GR_3D_Set_Depth(double z) { GR_3D_Depth = GR_3D_Mode ? std::clamp(z, -16000.0, 16000.0) : 0.0; }

void GR_3D_Clear_Depth() {
  if (GR_3D_Mode && GR_D3D_Device) GR_D3D_Device->Clear(0, nullptr, kClear_ZBuffer, 0, 1.0f, 0);
}

namespace {

uint32_t AlphaByte(double alpha) {
  double a = alpha * 255.0;
  if (!(a > 0.0)) return 0;  // also not a number
  if (a >= 255.0) return 255;
  return static_cast<uint32_t>(std::nearbyint(a));  // halves to even
}

}  // namespace

uint32_t GR_Color_To_D3D(uint32_t colour, double alpha) {
  // Red 0x000000FF at alpha 0.5 gives 127.5, rounded to 128, and so 0x80FF0000.
  return (AlphaByte(alpha) << 24) | ((colour & 0xFF) << 16) | (colour & 0xFF00) |
         ((colour >> 16) & 0xFF);
}

uint32_t GR_Color_Set_Alpha(uint32_t d3dcolour, double alpha) {
  return (AlphaByte(alpha) << 24) | (d3dcolour & 0xFFFFFF);
}

uint32_t GR_Color_Swap_RB(uint32_t d3dcolour) {
  return ((d3dcolour & 0xFF) << 16) | (d3dcolour & 0xFF00) | ((d3dcolour >> 16) & 0xFF);
}

uint32_t GR_Color_Lerp(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // Channels blend separately: 16 and 32 at t = 0.25 give 20.
    double v = (1 - t) * ((a >> shift) & 0xFF) + t * ((b >> shift) & 0xFF);
    out |= (static_cast<uint32_t>(Round_Int32(v)) & 0xFF) << shift;
  }
  return out;
}
