// The lights and the one material, as the device computes them.
#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_D3D.h"

namespace {

// An index the device can light; others are ignored.
bool LightIndex(int index) {
  RDevice& d = Device();
  // Testing the device first lets the routines below use GR_D3D_Device with no check of their own.
  // The sign test precedes the cast, which would turn -1 into 4294967295.
  return d.GR_D3D_Device && index >= 0 &&
         static_cast<uint32_t>(index) < d.GR_D3D_Caps.max_active_lights;
}

// Red sits in the low byte and the top byte is ignored: 0x0080FF gives red 1, green 128 / 255 =
// 0.502 and blue 0.
TD3DColorValue Diffuse(uint32_t colour) {
  return {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
          ((colour >> 16) & 0xFF) / 255.0f, 0.0f};
}

}  // namespace

void GR_3D_Light_Define_Ambient(uint32_t colour) {
  RDevice& d = Device();
  d.GR_3D_Material = {};
  d.GR_3D_Material.diffuse = d.GR_3D_Material.ambient = d.GR_3D_Material.specular = {1, 1, 1, 1};
  d.GR_3D_Material.power = 1.0f;
  // The white material is already kept in RDevice here, so it is reset even with no device to
  // receive it.
  if (!d.GR_D3D_Device) return;
  d.GR_D3D_Device->SetMaterial(d.GR_3D_Material);
  d.GR_D3D_Device->SetRenderState(kRS_Ambient, GR_Color_Swap_RB(colour) & 0xFFFFFF);
}

void GR_3D_Light_Define_Direction(int index, double dx, double dy, double dz, uint32_t colour) {
  if (!LightIndex(index)) return;
  TD3DLight light{};
  light.type = kLight_Directional;
  light.diffuse = Diffuse(colour);
  light.direction = {static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz)};
  Device().GR_D3D_Device->SetLight(static_cast<uint32_t>(index), light);
}

void GR_3D_Light_Define_Point(int index, double x, double y, double z, double range,
                              uint32_t colour) {
  if (!LightIndex(index)) return;
  TD3DLight light{};
  light.type = kLight_Point;
  light.diffuse = Diffuse(colour);
  light.position = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  light.range = static_cast<float>(range);
  light.attenuation0 = 1.0f;
  // With Direct3D's falloff of 1 / (a0 + a1 * distance), a range of 100 gives a1 = 0.04, hence a
  // fifth of the light at the full range. The test avoids dividing by zero.
  if (range > 0) light.attenuation1 = static_cast<float>(4.0 / range);
  Device().GR_D3D_Device->SetLight(static_cast<uint32_t>(index), light);
}

void GR_3D_Light_Enable(int index, bool on) {
  if (LightIndex(index)) Device().GR_D3D_Device->LightEnable(static_cast<uint32_t>(index), on);
}
