/*
 * Creates the Direct3D 8 device, sets up its view, runs frames and reads pixels back. The state
 * lives in RDevice: the setters of render states store a value first and pass it on only if a
 * device exists, so GR_D3D_Apply_Settings can replay the stored values after GR_D3D_Init or
 * GR_D3D_Reset. A frame runs from GR_D3D_Start_Frame to GR_D3D_End_Frame, which presents the
 * drawing region and resets the device when that fails. Screen grabs read the back buffer through
 * GR_D3D_Read_Surface.
 */
#include "graphics/device/Graphics_D3D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_D3DX8.h"
#include "graphics/device/Graphics_Surface.h"
#include "graphics/device/Graphics_Sync.h"
#include "graphics/device/Graphics_Texture.h"
#include "graphics/device/Graphics_Window.h"
#include "platform/picture/Picture.h"
#include "platform/ui/MessageBox.h"
#include "runner/foundation/Support_Various.h"

namespace {

// State and Stage do not check the device: callers must have made sure that it exists.
void State(TD3DRenderState state, uint32_t value) {
  Device().GR_D3D_Device->SetRenderState(state, value);
}
void Stage(TD3DStageState state, uint32_t value) {
  Device().GR_D3D_Device->SetTextureStageState(0, state, value);
}

// Render states take 32-bit integers, so a float travels as its bit pattern: 1.0f becomes
// 0x3F800000, not 1.
uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

bool ReadDisplayMode(TD3DDisplayMode& mode) {
  RDevice& d = Device();
  return d.GR_D3D_Object && !D3D_Failed(d.GR_D3D_Object->GetAdapterDisplayMode(0, mode));
}

bool MultiSampleSupported(uint32_t format, uint32_t samples) {
  return !D3D_Failed(
      Device().GR_D3D_Object->CheckDeviceMultiSampleType(0, kDevType_HAL, format, true, samples));
}

// One try of the creation ladder.
bool TryCreate(void* window, uint32_t behaviour, const char* line) {
  RDevice& d = Device();
  Trace_Log(line);
  TD3DResult r = d.GR_D3D_Object->CreateDevice(0, kDevType_HAL, window, behaviour,
                                               d.GR_D3D_PresentParams, &d.GR_D3D_Device);
  if (D3D_Failed(r) || !d.GR_D3D_Device) {
    d.GR_D3D_Device = nullptr;
    return false;
  }
  return true;
}

bool Present(bool sync) {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return false;
  int x, y, w, h;
  GR_Window_Get_Draw_Rect(x, y, w, h);
  // Only the drawing region is shown, stretched to the draw rectangle: a 640 x 480 region drawn at
  // (100, 50) with size 1280 x 960 fills left 100, top 50, right 1380, bottom 1010.
  TD3DRect src{0, 0, d.GR_D3D_RegionWidth, d.GR_D3D_RegionHeight};
  TD3DRect dest{x, y, x + w, y + h};
  if (sync) GR_Sync_Wait_VBlank();
  d.GR_D3D_Device->SetPresentFill(GR_Color_Swap_RB(GR_Window_Get_Color()));
  return !D3D_Failed(d.GR_D3D_Device->Present(&src, &dest, GR_Window_Get_Handle(), nullptr));
}

void ViewAndProjection(const TD3DMatrix& view, const TD3DMatrix& projection) {
  RDevice& d = Device();
  d.GR_D3D_Device->SetTransform(kTS_View, view);
  d.GR_D3D_Device->SetTransform(kTS_Projection, projection);
}

// Looks from depth eye_z at the centre of the rectangle on the plane z = 0. The angle, in degrees,
// turns only the up vector: 0 gives (0, 1) and 90 gives (-1, 0).
TD3DMatrix LookAt(double x, double y, double w, double h, double angle, double eye_z) {
  double a = angle * M_PI / 180.0;
  float cx = static_cast<float>(x + w / 2), cy = static_cast<float>(y + h / 2);
  TD3DVector eye = GR_D3DX8_Vector3(cx, cy, static_cast<float>(eye_z));
  TD3DVector at = GR_D3DX8_Vector3(cx, cy, 0);
  TD3DVector up =
      GR_D3DX8_Vector3(static_cast<float>(std::sin(-a)), static_cast<float>(std::cos(-a)), 0);
  TD3DMatrix view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  return view;
}

}  // namespace

bool GR_D3D_Init(void* window, int width, int height, bool sync) {
  RDevice& d = Device();
  d.GR_D3D_Sync = sync;
  // The region is capped at the display size, as the back buffer made below has the size of the
  // display mode, not of the window.
  d.GR_D3D_RegionWidth = std::min(width, Display_GetWidth());
  d.GR_D3D_RegionHeight = std::min(height, Display_GetHeight());
  int depth = Display_GetColorDepth();
  if (depth != 16 && depth != 32) {
    UI_ShowMessage(
        "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change "
        "this in your display properties and run again.");
    return false;
  }
  d.GR_D3D_Object = D3D8_Create(220);
  if (!d.GR_D3D_Object) {
    UI_ShowMessage(
        "Failed to initialize Direct3D. Old graphics cards do not support this. Also make sure "
        "version 8.0 or later of DirectX is installed on your machine.");
    return false;
  }
  TD3DDisplayMode mode;
  if (!ReadDisplayMode(mode)) {
    UI_ShowMessage("Failed to retrieve display mode.");
    return false;
  }
  d.GR_D3D_PresentParams = {};
  d.GR_D3D_PresentParams.back_buffer_width = mode.width;
  d.GR_D3D_PresentParams.back_buffer_height = mode.height;
  d.GR_D3D_PresentParams.back_buffer_format = mode.format;
  d.GR_D3D_PresentParams.back_buffer_count = 1;
  d.GR_D3D_PresentParams.multisample = 0;
  d.GR_D3D_PresentParams.swap_effect = kSwap_Copy;
  d.GR_D3D_PresentParams.windowed = true;
  d.GR_D3D_PresentParams.auto_depth_stencil = true;
  d.GR_D3D_PresentParams.auto_depth_format = kFmt_D24S8;
  d.GR_D3D_MultiSample = 0;
  d.GR_D3D_SwapEffect = kSwap_Copy;
  d.GR_D3D_DepthFormat = kFmt_D24S8;

  // Without kCreate_FpuPreserve Direct3D may set the x87 unit to single precision, and double
  // arithmetic on that thread would lose digits.
  constexpr uint32_t kHardware = kCreate_HardwareVP | kCreate_FpuPreserve;
  constexpr uint32_t kSoftware = kCreate_SoftwareVP | kCreate_FpuPreserve;
  // Each try gives up one more thing and keeps the earlier concessions: first the 24-bit depth
  // buffer with its stencil, then the copy swap, at last hardware vertex processing.
  bool made = TryCreate(window, kHardware, "D3D Create Device :: H/W processing + D24S8 + Copy");
  if (!made) {
    d.GR_D3D_PresentParams.auto_depth_format = d.GR_D3D_DepthFormat = kFmt_D16;
    made = TryCreate(window, kHardware, "D3D Create Device :: H/W processing + D16 + Copy");
  }
  if (!made) {
    d.GR_D3D_PresentParams.swap_effect = d.GR_D3D_SwapEffect = kSwap_Discard;
    made = TryCreate(window, kHardware, "D3D Create Device :: H/W processing + D16 + Discard");
  }
  if (!made) {
    // The last try is written out because its result code goes into the message; TryCreate only
    // tells success from failure.
    Trace_Log("D3D Create Device :: S/W processing + D16 + Discard");
    TD3DResult r = d.GR_D3D_Object->CreateDevice(0, kDevType_HAL, window, kSoftware,
                                                 d.GR_D3D_PresentParams, &d.GR_D3D_Device);
    if (r != kD3D_Ok || !d.GR_D3D_Device) {
      d.GR_D3D_Device = nullptr;
      UI_ShowMessage(
          "D3D.CreateDevice() Error: Please check that your graphics card meets the minimum "
          "requirements and that your drivers are up-to-date. If your graphics card has little "
          "memory, try switching your computer to a lower resolution. (Error: " +
          std::to_string(r) + ")");
      return false;
    }
  }
  Trace_Log("D3D Create Device :: Success");
  // The capabilities must be read before GR_D3D_Apply_Settings, as the fog setting chooses its
  // method from them.
  d.GR_D3D_Device->GetDeviceCaps(d.GR_D3D_Caps);
  // No picture is decoded larger than a texture can hold.
  Picture_SetMaxSide(static_cast<int>(std::min<uint32_t>(
      {d.GR_D3D_Caps.max_texture_width, d.GR_D3D_Caps.max_texture_height, INT32_MAX})));
  d.GR_D3D_MaxPrimitives = static_cast<int32_t>(d.GR_D3D_Caps.max_primitive_count);
  // The bits are the sample counts themselves: support for 2 and 4 samples alone gives 6.
  d.GR_D3D_AALevels = 0;
  for (uint32_t samples : {2u, 4u, 8u, 16u})
    if (MultiSampleSupported(mode.format, samples)) d.GR_D3D_AALevels |= samples;
  Trace_Log("D3D Create Device :: Clear");
  d.GR_D3D_Device->Clear(0, nullptr, kClear_Target, 0, 1.0f, 0);
  GR_D3D_Set_Viewport(0, 0, d.GR_D3D_RegionWidth, d.GR_D3D_RegionHeight);
  GR_D3D_Set_View_Projection(0, 0, d.GR_D3D_RegionWidth, d.GR_D3D_RegionHeight, 0);
  Trace_Log("D3D Create Device :: Texture Init");
  GR_Texture_Init();
  Trace_Log("D3D Create Device :: Settings Init");
  GR_D3D_Apply_Settings();
  Trace_Log("D3D Create Device :: Finished");
  return true;
}

// Also serves after a GR_D3D_Init that failed at device creation: the object is then released on
// its own.
void GR_D3D_Free() {
  RDevice& d = Device();
  if (d.GR_D3D_Device) {
    GR_Surface_Free_All();
    // What the device has bound holds the device in turn: let go of it first.
    d.GR_D3D_Device->SetTexture(0, nullptr);
    d.GR_D3D_Device->SetStreamSource(0, nullptr, 0);
    // Making the back buffer the target drops the device's hold on another one. GetBackBuffer adds
    // a reference, which the release below gives up.
    TD3DSurface* back = nullptr;
    if (d.GR_D3D_Device->GetBackBuffer(0, 0, &back) == kD3D_Ok) {
      d.GR_D3D_Device->SetRenderTarget(back, nullptr);
      back->Release();
    }
    d.GR_D3D_Device->Release();
  }
  d.GR_D3D_Device = nullptr;
  Picture_SetMaxSide(0);
  if (d.GR_D3D_Object) d.GR_D3D_Object->Release();
  d.GR_D3D_Object = nullptr;
}

// Returns false before changing anything if there is no device or display mode. Past that point it
// either brings the device back or ends the process.
bool GR_D3D_Reset() {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return false;
  TD3DDisplayMode mode;
  if (!ReadDisplayMode(mode)) return false;
  // The display format may differ from the one the sample count was chosen for.
  if (!MultiSampleSupported(mode.format, d.GR_D3D_MultiSample)) {
    d.GR_D3D_MultiSample = 0;
    d.GR_D3D_SwapEffect = kSwap_Copy;
  }
  d.GR_D3D_PresentParams.multisample = d.GR_D3D_MultiSample;
  d.GR_D3D_PresentParams.swap_effect = d.GR_D3D_SwapEffect;
  // Direct3D 8 refuses a reset while render targets in video memory are still held, so the
  // surfaces go first and their contents are lost.
  GR_Surface_Free_All();
  if (D3D_Failed(d.GR_D3D_Device->Reset(d.GR_D3D_PresentParams))) {
    // A device that is only briefly unavailable may accept the same parameters five seconds later.
    Timing_WaitMicroseconds(5000000);
    if (D3D_Failed(d.GR_D3D_Device->Reset(d.GR_D3D_PresentParams))) {
      Timing_WaitMicroseconds(5000000);
      // The last try drops multisampling and the copy swap. If it fails too, after some ten
      // seconds of waiting, std::_Exit ends the process without running destructors or exit
      // handlers.
      d.GR_D3D_MultiSample = 0;
      d.GR_D3D_SwapEffect = kSwap_Discard;
      d.GR_D3D_PresentParams.multisample = 0;
      d.GR_D3D_PresentParams.swap_effect = kSwap_Discard;
      if (D3D_Failed(d.GR_D3D_Device->Reset(d.GR_D3D_PresentParams))) std::_Exit(1);
    }
  }
  d.GR_D3D_Device->GetDeviceCaps(d.GR_D3D_Caps);
  d.GR_D3D_Device->Clear(0, nullptr, kClear_Target | kClear_ZBuffer, 0, 1.0f, 0);
  // A reset puts render and texture stage states back to their defaults, so the kept ones are sent
  // again.
  GR_D3D_Apply_Settings();
  return true;
}

void GR_D3D_Set_Region_Size(int w, int h) {
  RDevice& d = Device();
  w = std::min(w, Display_GetWidth());
  h = std::min(h, Display_GetHeight());
  // Compared after the capping; an unchanged size leaves the current viewport and view alone, even
  // if others were set since.
  if (w == d.GR_D3D_RegionWidth && h == d.GR_D3D_RegionHeight) return;
  d.GR_D3D_RegionWidth = w;
  d.GR_D3D_RegionHeight = h;
  GR_D3D_Set_Viewport(0, 0, w, h);
  GR_D3D_Set_View_Projection(0, 0, w, h, 0);
}

void GR_D3D_Get_Region_Size(int& w, int& h) {
  RDevice& d = Device();
  w = d.GR_D3D_RegionWidth;
  h = d.GR_D3D_RegionHeight;
}

void GR_D3D_Set_Viewport(int x, int y, int w, int h) {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return;
  // Negative values become 0 before the cast, as -1 would turn into 4294967295.
  TD3DViewport v{static_cast<uint32_t>(std::max(0, x)),
                 static_cast<uint32_t>(std::max(0, y)),
                 static_cast<uint32_t>(std::max(0, w)),
                 static_cast<uint32_t>(std::max(0, h)),
                 0.0f,
                 1.0f};
  d.GR_D3D_Device->SetViewport(v);
}

void GR_D3D_Set_Projection_Ortho(double x, double y, double w, double h, double angle) {
  if (!Device().GR_D3D_Device) return;
  TD3DMatrix projection;
  // The height is negated so that y grows downwards on the target. With the eye at z = -16000 and
  // planes at distances 1 and 32000, depths from -15999 to 16000 are visible.
  D3DXMatrixOrthoLH(&projection, static_cast<float>(w), static_cast<float>(-h), 1, 32000);
  ViewAndProjection(LookAt(x, y, w, h, angle, -16000), projection);
}

void GR_D3D_Set_Projection_Perspective(double x, double y, double w, double h, double angle) {
  if (!Device().GR_D3D_Device) return;
  TD3DMatrix projection;
  // The view is 1 wide and h / w high at distance 1, so on the plane z = 0, at distance w, it is w
  // by h. For 640 x 480 that is 0.75 high at distance 1 and 480 at distance 640.
  D3DXMatrixPerspectiveLH(&projection, 1, static_cast<float>(h / w), 1, 32000);
  ViewAndProjection(LookAt(x, y, w, h, angle, -w), projection);
}

void GR_D3D_Set_View_Projection(double x, double y, double w, double h, double angle) {
  RDevice& d = Device();
  // The perspective flag counts only in 3D mode.
  if (d.GR_3D_Mode && d.GR_D3D_Perspective) {
    GR_D3D_Set_Projection_Perspective(x, y, w, h, angle);
  } else {
    GR_D3D_Set_Projection_Ortho(x, y, w, h, angle);
  }
}

bool GR_D3D_Get_Shown_Rect(double z, double& left, double& top, double& right, double& bottom) {
  TD3DDevice* device = Device().GR_D3D_Device;
  TD3DMatrix world, view, projection, world_view, m;
  if (!device || D3D_Failed(device->GetTransform(kTS_World, world)) ||
      D3D_Failed(device->GetTransform(kTS_View, view)) ||
      D3D_Failed(device->GetTransform(kTS_Projection, projection)))
    return false;
  D3DXMatrixMultiply(&world_view, &world, &view);
  D3DXMatrixMultiply(&m, &world_view, &projection);
  // A non-zero value among the first three makes the divisor depend on the point, as in a
  // perspective. The negated comparison also rejects NaN.
  if (m.m[0][3] != 0 || m.m[1][3] != 0 || m.m[2][3] != 0 || !(m.m[3][3] > 0)) return false;
  // The target is -w..w both ways in clip space; (x, y) lands at (x a + y c, x b + y d) + offset.
  const double w = m.m[3][3], a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
  const double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return false;
  const double cx = z * m.m[2][0] + m.m[3][0], cy = z * m.m[2][1] + m.m[3][1];
  left = top = INFINITY;
  right = bottom = -INFINITY;
  // Maps the four corners of the target back by inverting the 2 x 2 part and takes their bounding
  // box, which also covers rotated views. For an orthographic 640 x 480 view at (0, 0) and an
  // identity world, a = 2/640 and cx = -1, so px is 0 or 2 and x is 0 or 640.
  for (double px : {-w - cx, w - cx})
    for (double py : {-w - cy, w - cy}) {
      const double x = (px * d - py * c) / det, y = (py * a - px * b) / det;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  return std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom);
}

bool GR_D3D_Start_Frame() {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return false;
  d.GR_D3D_Device->BeginScene();
  return true;
}

bool GR_D3D_End_Frame() {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return false;
  d.GR_D3D_Device->EndScene();
  // A failed present, as after a lost device, leads to a reset; the result is true either way, as
  // it only tells that a device was there.
  if (!Present(d.GR_D3D_Sync)) GR_D3D_Reset();
  return true;
}

bool GR_D3D_Refresh() {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return false;
  Present(d.GR_D3D_Sync);
  return true;
}

std::unique_ptr<TPicture> GR_D3D_Read_Surface(TD3DSurface* source, int x, int y, int w, int h) {
  RDevice& d = Device();
  // A read makes a picture: it keeps to the bounds of every picture.
  if (!Picture_SizeAllowed(w, h)) return nullptr;
  // The image takes the source's format, which stays 32-bit whatever the display's depth.
  TD3DSurface* image = nullptr;
  TD3DSurfaceDesc desc{};
  std::unique_ptr<TPicture> picture;
  if (d.GR_D3D_Device && source && !D3D_Failed(source->GetDesc(desc)) &&
      (desc.format == kFmt_X8R8G8B8 || desc.format == kFmt_A8R8G8B8) &&
      !D3D_Failed(d.GR_D3D_Device->CreateImageSurface(w, h, desc.format, &image))) {
    TD3DRect r{x, y, x + w, y + h};
    TD3DPoint p{0, 0};
    bool copied = !D3D_Failed(d.GR_D3D_Device->CopyRects(source, &r, 1, image, &p));
    TD3DLockedRect locked;
    if (copied && !D3D_Failed(image->LockRect(locked, nullptr, kLock_ReadOnly))) {
      picture = std::make_unique<TPicture>();
      picture->width = w;
      picture->height = h;
      picture->pixels.resize(size_t(w) * h);
      // Rows are copied one by one because the surface's pitch may be larger than w * 4 bytes,
      // while the picture's rows are packed.
      for (int row = 0; row < h; row++)
        std::memcpy(&picture->pixels[size_t(row) * w],
                    static_cast<uint8_t*>(locked.bits) + size_t(row) * locked.pitch, size_t(w) * 4);
      image->UnlockRect();
    }
  }
  // Reached on success and failure alike, so the image surface does not leak when a copy or lock
  // fails.
  if (image) image->Release();
  return picture;
}

std::unique_ptr<TPicture> GR_D3D_Grab_Screen_Part(int x, int y, int w, int h) {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return nullptr;
  x = std::max(x, 0);
  y = std::max(y, 0);
  // The size is cut at the region's far edges: with a region 640 wide, x = 600 and w = 100 leave
  // 40 columns.
  w = std::min(w, d.GR_D3D_RegionWidth - x);
  h = std::min(h, d.GR_D3D_RegionHeight - y);
  if (w <= 0 || h <= 0) return nullptr;
  TD3DSurface* back = nullptr;
  if (D3D_Failed(d.GR_D3D_Device->GetBackBuffer(0, 0, &back))) return nullptr;
  std::unique_ptr<TPicture> picture = GR_D3D_Read_Surface(back, x, y, w, h);
  back->Release();
  return picture;
}

std::unique_ptr<TPicture> GR_D3D_Grab_Screen() {
  RDevice& d = Device();
  return GR_D3D_Grab_Screen_Part(0, 0, d.GR_D3D_RegionWidth, d.GR_D3D_RegionHeight);
}

uint32_t GR_D3D_Get_Screen_Pixel(int x, int y) {
  auto picture = GR_D3D_Grab_Screen_Part(x, y, 1, 1);
  return picture ? GR_Color_Swap_RB(picture->pixels[0]) : 0;
}

// ---- settings ----

void GR_D3D_Set_Synchronization(bool on) { Device().GR_D3D_Sync = on; }

void GR_D3D_Set_Perspective(bool on) { Device().GR_D3D_Perspective = on; }

void GR_D3D_Set_Hidden(bool on) {
  RDevice& d = Device();
  d.GR_D3D_Hidden = on;
  if (!d.GR_D3D_Device) return;
  // Outside 3D mode the flag is only kept; the states follow at the next call made in 3D mode. The
  // alpha test drops pixels with alpha 0, which would otherwise write depth and hide what is drawn
  // behind them later.
  if (d.GR_3D_Mode && on) {
    State(kRS_ZEnable, 1);
    State(kRS_AlphaTestEnable, 1);
    State(kRS_AlphaRef, 0);
    State(kRS_AlphaFunc, kCmp_Greater);
  } else {
    State(kRS_ZEnable, 0);
    State(kRS_AlphaTestEnable, 0);
  }
}

void GR_D3D_Set_Lighting(bool on) {
  RDevice& d = Device();
  d.GR_D3D_Lighting = on;
  if (d.GR_D3D_Device) State(kRS_Lighting, on ? 1 : 0);
}

void GR_D3D_Set_Shading(bool on) {
  RDevice& d = Device();
  d.GR_D3D_Shading = on;
  if (d.GR_D3D_Device) State(kRS_ShadeMode, on ? kShade_Gouraud : kShade_Flat);
}

int GR_D3D_Get_Fog_Support() {
  RDevice& d = Device();
  if (d.GR_D3D_Caps.raster_caps & kRaster_FogTable) return 1;
  if (d.GR_D3D_Caps.raster_caps & kRaster_FogVertex) return 2;
  return 0;
}

void GR_D3D_Set_Fog(bool on, uint32_t colour, float start, float end) {
  RDevice& d = Device();
  d.GR_D3D_Fog = on;
  d.GR_D3D_FogColor = colour;
  d.GR_D3D_FogStart = start;
  d.GR_D3D_FogEnd = end;
  if (!d.GR_D3D_Device) return;
  if (!on) {
    State(kRS_FogEnable, 0);
    return;
  }
  int support = GR_D3D_Get_Fog_Support();
  if (support == 0) {
    // Without support the call repeats itself with fog off. This stores the flag as off, keeps the
    // colour and distances, and ends in the branch above.
    GR_D3D_Set_Fog(false, colour, start, end);
    return;
  }
  State(kRS_FogEnable, 1);
  if (support == 1) {
    State(kRS_FogTableMode, kFog_Linear);
  } else {
    State(kRS_FogVertexMode, kFog_Linear);
    // Range fog goes by the real distance to the eye instead of the depth, and Direct3D offers it
    // for vertex fog only.
    if (d.GR_D3D_Caps.raster_caps & kRaster_FogRange) State(kRS_RangeFogEnable, 1);
  }
  // The device wants red above blue, so the stored 0x000000FF, red, becomes 0xFFFF0000.
  State(kRS_FogColor, 0xFF000000u | GR_Color_Swap_RB(colour));
  State(kRS_FogStart, FloatBits(start));
  State(kRS_FogEnd, FloatBits(end));
}

// Mode 1 adds the source scaled by alpha: 200 at alpha 0.5 over 100 gives 200. Mode 2 also weakens
// the target by the source colour. Mode 3 only darkens: white gives black, black changes nothing.
void GR_D3D_Set_Blend_Mode(int mode) {
  switch (mode) {
    case 1: GR_D3D_Set_Blend_Mode_Ext(kBlend_SrcAlpha, kBlend_One); break;
    case 2: GR_D3D_Set_Blend_Mode_Ext(kBlend_SrcAlpha, kBlend_InvSrcColor); break;
    case 3: GR_D3D_Set_Blend_Mode_Ext(kBlend_Zero, kBlend_InvSrcColor); break;
    default: GR_D3D_Set_Blend_Mode_Ext(kBlend_SrcAlpha, kBlend_InvSrcAlpha); break;
  }
}

// Keeps the factors, not a mode number, so that free combinations survive a reset too.
void GR_D3D_Set_Blend_Mode_Ext(uint32_t src, uint32_t dest) {
  RDevice& d = Device();
  d.GR_D3D_BlendSrc = src;
  d.GR_D3D_BlendDest = dest;
  if (!d.GR_D3D_Device) return;
  State(kRS_SrcBlend, src);
  State(kRS_DestBlend, dest);
}

void GR_D3D_Set_Culling(bool on) {
  RDevice& d = Device();
  d.GR_D3D_Culling = on;
  if (d.GR_D3D_Device) State(kRS_CullMode, on ? kCull_CCW : kCull_None);
}

void GR_D3D_Set_Texture_Interpolation(bool on) {
  RDevice& d = Device();
  d.GR_D3D_TexInterpolation = on;
  if (!d.GR_D3D_Device) return;
  Stage(kTSS_MagFilter, on ? kFilter_Linear : kFilter_Point);
  Stage(kTSS_MinFilter, on ? kFilter_Linear : kFilter_Point);
}

void GR_D3D_Set_Texture_Blending(bool on) {
  RDevice& d = Device();
  d.GR_D3D_TexBlending = on;
  if (!d.GR_D3D_Device) return;
  // Modulate multiplies the texture by the vertex colour: 0.5 times 0.5 gives 0.25. When off, the
  // first argument passes alone, which is the texture by Direct3D's default as well.
  if (on) {
    Stage(kTSS_ColorOp, kTOp_Modulate);
    Stage(kTSS_ColorArg1, kTA_Texture);
    Stage(kTSS_ColorArg2, kTA_Diffuse);
    Stage(kTSS_AlphaOp, kTOp_Modulate);
    Stage(kTSS_AlphaArg1, kTA_Texture);
    Stage(kTSS_AlphaArg2, kTA_Diffuse);
  } else {
    Stage(kTSS_ColorOp, kTOp_SelectArg1);
    Stage(kTSS_AlphaOp, kTOp_SelectArg1);
  }
}

void GR_D3D_Set_Texture_Repeat(bool on) {
  RDevice& d = Device();
  d.GR_D3D_TexRepeat = on;
  if (!d.GR_D3D_Device) return;
  // Coordinate 1.25 reads the texture at 0.25 when wrapped and at its edge when clamped.
  Stage(kTSS_AddressU, on ? kAddr_Wrap : kAddr_Clamp);
  Stage(kTSS_AddressV, on ? kAddr_Wrap : kAddr_Clamp);
}

bool GR_D3D_Get_Texture_Repeat() { return Device().GR_D3D_TexRepeat; }

bool GR_D3D_Get_Texture_Interpolation() { return Device().GR_D3D_TexInterpolation; }

void GR_D3D_Apply_Settings() {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return;
  State(kRS_AlphaBlendEnable, 1);
  // Scaling in the world transform also scales normals, which would change the lighting.
  State(kRS_NormalizeNormals, 1);
  // Each setter gets its own stored value back, so RDevice stays as it was, except that
  // unsupported fog is stored as off.
  GR_D3D_Set_Culling(d.GR_D3D_Culling);
  GR_D3D_Set_Blend_Mode_Ext(d.GR_D3D_BlendSrc, d.GR_D3D_BlendDest);
  GR_D3D_Set_Lighting(d.GR_D3D_Lighting);
  GR_D3D_Set_Shading(d.GR_D3D_Shading);
  GR_D3D_Set_Hidden(d.GR_D3D_Hidden);
  GR_D3D_Set_Fog(d.GR_D3D_Fog, d.GR_D3D_FogColor, d.GR_D3D_FogStart, d.GR_D3D_FogEnd);
  GR_D3D_Set_Texture_Interpolation(d.GR_D3D_TexInterpolation);
  GR_D3D_Set_Texture_Blending(d.GR_D3D_TexBlending);
  GR_D3D_Set_Texture_Repeat(d.GR_D3D_TexRepeat);
}
