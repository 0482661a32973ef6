#pragma once
// Test seams of the device layer: make it refuse what real hardware might refuse.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/d3d8/D3D8.h"

// Asked before each device creation or reset; true refuses it.
void D3D8_Test_RefuseDevice(std::function<bool(uint32_t behaviour, const TD3DPresentParams&)> f);
// Edits the capabilities the device reports (after its own are filled).
void D3D8_Test_EditCaps(std::function<void(TD3DCaps&)> f);
// The largest multisample count reported as supported; -1 restores the device's own.
void D3D8_Test_MaxSamples(int samples);
// Refuses depth-stencil surfaces of this format (0: none refused).
void D3D8_Test_RefuseDepthFormat(uint32_t format);
// One draw as the engine handed it over: the primitive and its count, the vertex format, the
// vertices (copied) and the texture bound to stage 0.
struct TD3DTestDraw {
  TD3DPrimitive kind;
  uint32_t count, fvf, stride;
  std::vector<uint8_t> vertices;
  const TD3DTexture* texture;
};
// Sees every draw before the device takes it.
void D3D8_Test_RecordDraws(std::function<void(const TD3DTestDraw&)> f);
// Clears every seam.
void D3D8_Test_Restore();
