/*
 * Switches 3D mode, sets the depth of 2D drawing, places the camera and converts colours. Its
 * state lives in the RDevice record, and calls that need the device do nothing while there is
 * none. Depth has to be set after a change of mode, because GR_3D_Set_Depth reads the mode as it
 * stands and GR_3D_Set_Mode does not touch the depth.
 */
#include "graphics/device/Graphics_3D.h"

#include <algorithm>
#include <cmath>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_D3DX8.h"
#include "runner/foundation/Support_Round.h"

bool GR_3D_Set_Mode(bool on) {
  RDevice& d = Device();
  // Setting the mode it already has changes nothing, so perspective and hidden-surface settings
  // made separately since then survive.
  if (on != d.GR_3D_Mode) {
    d.GR_3D_Mode = on;
    GR_D3D_Set_Perspective(on);
    GR_D3D_Set_Hidden(on);
  }
  return true;
}

void GR_3D_Set_Depth(double z) {
  RDevice& d = Device();
  d.GR_3D_Depth = d.GR_3D_Mode ? std::clamp(z, -16000.0, 16000.0) : 0.0;
}

void GR_3D_Clear_Depth() {
  RDevice& d = Device();
  if (d.GR_3D_Mode && d.GR_D3D_Device)
    d.GR_D3D_Device->Clear(0, nullptr, kClear_ZBuffer, 0, 1.0f, 0);
}

void GR_3D_Set_Zwrite_Enable(double v) {
  RDevice& d = Device();
  if (d.GR_3D_Mode && d.GR_D3D_Device)
    d.GR_D3D_Device->SetRenderState(kRS_ZWriteEnable, v > 0.5 ? 1 : 0);
}

namespace {

TD3DVector Vector(double x, double y, double z) {
  return GR_D3DX8_Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// Uses the device without a check, so both callers test it first.
void SetView(double xfrom, double yfrom, double zfrom, double xto, double yto, double zto,
             double xup, double yup, double zup) {
  TD3DVector eye = Vector(xfrom, yfrom, zfrom), at = Vector(xto, yto, zto),
             up = Vector(xup, yup, zup);
  TD3DMatrix view;
  // The eye and the target must differ and the up vector must not be parallel to the line between
  // them, or the view has no defined axes.
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  Device().GR_D3D_Device->SetTransform(kTS_View, view);
}

}  // namespace

void GR_3D_Set_Projection(double xfrom, double yfrom, double zfrom, double xto, double yto,
                          double zto, double xup, double yup, double zup) {
  // Sets the view alone; the projection matrix stays as it was.
  if (Device().GR_D3D_Device) SetView(xfrom, yfrom, zfrom, xto, yto, zto, xup, yup, zup);
}

void GR_3D_Set_Projection_Ext(double xfrom, double yfrom, double zfrom, double xto, double yto,
                              double zto, double xup, double yup, double zup, double angle,
                              double aspect, double znear, double zfar) {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return;
  SetView(xfrom, yfrom, zfrom, xto, yto, zto, xup, yup, zup);
  TD3DMatrix projection;
  // The angle is the vertical field of view, turned from degrees into radians: 90 becomes about
  // 1.571.
  D3DXMatrixPerspectiveFovLH(&projection, static_cast<float>(angle * M_PI / 180.0),
                             static_cast<float>(aspect), static_cast<float>(znear),
                             static_cast<float>(zfar));
  d.GR_D3D_Device->SetTransform(kTS_Projection, projection);
}

void GR_3D_Set_Projection_Ortho(double x, double y, double w, double h, double angle) {
  GR_D3D_Set_Projection_Ortho(x, y, w, h, angle);
}

void GR_3D_Set_Projection_Perspective(double x, double y, double w, double h, double angle) {
  GR_D3D_Set_Projection_Perspective(x, y, w, h, angle);
}

namespace {

uint32_t AlphaByte(double alpha) {
  double a = alpha * 255.0;
  // Both limits are applied before the cast, because converting a double outside the range of the
  // unsigned type is undefined.
  if (!(a > 0.0)) return 0;  // also not a number
  if (a >= 255.0) return 255;
  return static_cast<uint32_t>(std::nearbyint(a));  // halves to even
}

}  // namespace

uint32_t GR_Color_To_D3D(uint32_t colour, double alpha) {
  // 0x00112233 at alpha 1 becomes 0xFF332211.
  return (AlphaByte(alpha) << 24) | ((colour & 0xFF) << 16) | (colour & 0xFF00) |
         ((colour >> 16) & 0xFF);
}

uint32_t GR_Color_Set_Alpha(uint32_t d3dcolour, double alpha) {
  return (AlphaByte(alpha) << 24) | (d3dcolour & 0xFFFFFF);
}

uint32_t GR_Color_Swap_RB(uint32_t d3dcolour) {
  // The same swap serves both directions, and the alpha byte is dropped.
  return ((d3dcolour & 0xFF) << 16) | (d3dcolour & 0xFF00) | ((d3dcolour >> 16) & 0xFF);
}

uint32_t GR_Color_Lerp(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    double v = (1 - t) * ((a >> shift) & 0xFF) + t * ((b >> shift) & 0xFF);
    // The mask keeps a channel out of its neighbour when t lies outside 0..1: from 0 to 255 at t =
    // 2, 510 is stored as 254.
    out |= (static_cast<uint32_t>(Round_Int32(v)) & 0xFF) << shift;
  }
  return out;
}
