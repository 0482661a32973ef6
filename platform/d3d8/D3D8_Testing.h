#pragma once
// Test seams of the device layer: make it refuse what real hardware might refuse.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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
// What the vertical-blank wait sees in place of the current OpenGL context and the display: the
// context's GLX display and drawable, the GLX extensions it names, their entry points by name
// (nullptr for one it lacks), and the display's refresh rate (Hz, 0 unknown).
struct TD3DVBlankContext {
  void* display = nullptr;
  unsigned long drawable = 0;
  std::string extensions;
  std::function<void*(const char* name)> lookup;
  int refresh = 0;
};
void D3D8_Test_VBlank(std::optional<TD3DVBlankContext> seen);
// Clears every seam.
void D3D8_Test_Restore();
