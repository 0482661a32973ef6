/*
 * Stores the depth of 2D drawing, zero outside 3D mode, and clears the depth buffer to 1.
 */
#include "graphics/Graphics_3D_Depth.h"

#include <algorithm>

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_D3D.h"

void GR_3D_Set_Depth(double z) { GR_3D_Depth = GR_3D_Mode ? std::clamp(z, -16000.0, 16000.0) : 0.0; }

void GR_3D_Clear_Depth() {
  if (GR_3D_Mode && GR_D3D_Device) GR_D3D_Device->Clear(0, nullptr, kClear_ZBuffer, 0, 1.0f, 0);
}
