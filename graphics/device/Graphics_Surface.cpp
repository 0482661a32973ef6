/*
 * Keeps a table of off-screen surfaces, each pairing a render-target texture from the texture
 * table with a depth buffer. Creating fills a free row, and drawing looks up the row's texture and
 * passes it to the texture functions. Setting a target saves the screen's target and depth buffer
 * in RDevice, and resetting puts them back, so at most one surface is the target at a time.
 * Read-back and copies borrow the texture's top-level surface and release it when done.
 */
#include "graphics/device/Graphics_Surface.h"

#include <algorithm>
#include <numbers>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Texture.h"
#include "platform/picture/Picture.h"

namespace {

// The smallest power of two that is at least 4 and at least n.
uint32_t DepthSide(int32_t n) {
  // 3 gives 4, 100 gives 128 and 640 gives 1024. Direct3D needs a depth buffer at least as large
  // as its target, and the texture may itself be rounded up to a power of two. n must be positive:
  // a negative one, read as unsigned, could keep the loop from ending.
  uint32_t p = 4;
  while (p < static_cast<uint32_t>(n)) p <<= 1;
  return p;
}

double Radians(double angle) { return angle * std::numbers::pi / 180; }

// Takes the pointer by reference and clears it, so a second release does nothing.
void Release(TD3DSurface*& surface) {
  if (surface) surface->Release();
  surface = nullptr;
}

// The texture of a live surface, -1 for a missing one.
int32_t TextureOf(int32_t id) {
  return GR_Surface_Exists(id) ? Device().GR_Surface_List[id].tex : -1;
}

// The first free row, the table grown by one when there is none.
int32_t FindRow() {
  // The row isn't marked as used here, so a creation that fails leaves it free for the next one.
  // Growing may move the rows: take references to them after this call.
  RDevice& d = Device();
  for (int32_t i = 0; i < d.GR_Surface_Count; i++)
    if (!d.GR_Surface_List[i].used) return i;
  d.GR_Surface_List.emplace_back();
  return d.GR_Surface_Count++;
}

// A copy's rectangle along one axis: a start before 0 moves onto 0, shifting the other side's
// start and shrinking the size alike; then the size is cut at the limit. In 64 bits, as sizes and
// positions come from the game unchecked.
void ClipCopy(int64_t& start, int64_t& other, int64_t& size, int64_t limit) {
  // With start -3, other 10 and size 20, the result is start 0, other 13 and size 17. A size of 0
  // or less means that nothing is left.
  if (start < 0) {
    other -= start;
    size += start;
    start = 0;
  }
  size = std::min(size, limit - start);
}

}  // namespace

int32_t GR_Surface_Create(int32_t w, int32_t h) {
  RDevice& d = Device();
  // Past the largest texture no depth buffer can be made for it either: refused before the
  // texture's memory is taken.
  if (w > Picture_MaxSide() || h > Picture_MaxSide()) return -1;
  const int32_t id = FindRow();
  const int32_t tex = GR_Texture_Create_Empty(w, h, true);
  // This also covers a missing device and sizes of 0 or less, which the texture function refuses,
  // so the code below can use both without checking.
  if (tex < 0) return -1;
  RSurface& row = d.GR_Surface_List[id];
  row.tex = tex;
  TD3DSurface* depth = nullptr;
  // The 24-bit depth format with stencil is tried first, then plain 16-bit depth for devices that
  // refuse it.
  for (uint32_t format : {uint32_t{kFmt_D24S8}, uint32_t{kFmt_D16}}) {
    if (!D3D_Failed(d.GR_D3D_Device->CreateDepthStencilSurface(DepthSide(w), DepthSide(h), format,
                                                               0, &depth)))
      break;
    depth = nullptr;
  }
  if (!depth) {
    // Without a depth buffer the surface isn't usable, so its texture is given back and the row
    // stays free.
    GR_Texture_Free(tex);
    row.tex = -1;
    return -1;
  }
  row.pDepth = depth;
  row.w = w;
  row.h = h;
  // Set last, so that the id exists only once the texture, depth buffer and size are all in place.
  row.used = true;
  return id;
}

bool GR_Surface_Exists(int32_t id) {
  RDevice& d = Device();
  return id >= 0 && id < d.GR_Surface_Count && d.GR_Surface_List[id].used;
}

void GR_Surface_Free(int32_t id) {
  RDevice& d = Device();
  if (!GR_Surface_Exists(id)) return;
  // A surface being drawn into is first replaced by the screen, while its texture and depth buffer
  // are still alive.
  if (d.GR_Surface_Current == id) GR_Surface_Reset_Target();
  RSurface& row = d.GR_Surface_List[id];
  GR_Texture_Free(row.tex);
  row.tex = -1;
  Release(row.pDepth);
  row.used = false;
}

void GR_Surface_Free_All() {
  for (int32_t id = 0; id < Device().GR_Surface_Count; id++) GR_Surface_Free(id);
}

int32_t GR_Surface_Get_Width(int32_t id) {
  return GR_Surface_Exists(id) ? Device().GR_Surface_List[id].w : -1;
}

int32_t GR_Surface_Get_Height(int32_t id) {
  return GR_Surface_Exists(id) ? Device().GR_Surface_List[id].h : -1;
}

int32_t GR_Surface_Get_Texture(int32_t id) { return TextureOf(id); }

// ---- the render target ----

bool GR_Surface_Set_Target(int32_t id) {
  RDevice& d = Device();
  if (!d.GR_D3D_Device || !GR_Surface_Exists(id)) return false;
  // Already the target: left alone, so its viewport and projection aren't set again.
  if (d.GR_Surface_Current == id) return true;
  TD3DSurface* level = GR_Texture_Get_Surface(d.GR_Surface_List[id].tex);
  if (!level) return false;
  // The screen must be back before the current target is saved below; otherwise the previous
  // surface would be saved as if it were the screen.
  if (d.GR_Surface_Current >= 0) GR_Surface_Reset_Target();
  bool ok = !D3D_Failed(d.GR_D3D_Device->GetRenderTarget(&d.GR_Surface_SavedTarget));
  // The screen may have no depth buffer: then none is kept, and none is given back.
  if (ok && D3D_Failed(d.GR_D3D_Device->GetDepthStencilSurface(&d.GR_Surface_SavedDepth)))
    d.GR_Surface_SavedDepth = nullptr;
  ok = ok && !D3D_Failed(d.GR_D3D_Device->SetRenderTarget(level, d.GR_Surface_List[id].pDepth));
  // The device holds its own reference to its target, so the one from GR_Texture_Get_Surface is
  // dropped whether the switch worked or not.
  level->Release();
  if (!ok) {
    // After a failure nothing may stay saved, since a saved target is what tells
    // GR_Surface_Reset_Target that there is something to restore.
    Release(d.GR_Surface_SavedTarget);
    Release(d.GR_Surface_SavedDepth);
    return false;
  }
  const RSurface& row = d.GR_Surface_List[id];
  // Setting a render target makes Direct3D reset the viewport, so this follows the switch. The
  // requested size is used, not the texture's, which may be larger.
  GR_D3D_Set_Viewport(0, 0, row.w, row.h);
  GR_D3D_Set_View_Projection(0, 0, row.w, row.h, 0);
  d.GR_Surface_Current = id;
  return true;
}

bool GR_Surface_Reset_Target() {
  RDevice& d = Device();
  // A saved target exists only while a surface is set.
  if (!d.GR_D3D_Device || !d.GR_Surface_SavedTarget) return false;
  if (D3D_Failed(
          d.GR_D3D_Device->SetRenderTarget(d.GR_Surface_SavedTarget, d.GR_Surface_SavedDepth)))
    return false;
  int w, h;
  GR_D3D_Get_Region_Size(w, h);
  GR_D3D_Set_Viewport(0, 0, w, h);
  GR_D3D_Set_View_Projection(0, 0, w, h, 0);
  // Released only after the device has taken them back; when the switch fails they are kept, so
  // the call can be tried again.
  Release(d.GR_Surface_SavedTarget);
  Release(d.GR_Surface_SavedDepth);
  d.GR_Surface_Current = -1;
  return true;
}

// ---- drawing ----

void GR_Surface_Draw(int32_t id, double x, double y) {
  // A missing surface becomes texture -1, which the texture functions skip; the other drawing
  // calls rely on this too.
  GR_Texture_Draw_Simple(TextureOf(id), x, y);
}

void GR_Surface_Draw_Ext(int32_t id, double x, double y, double xscale, double yscale, double angle,
                         uint32_t colour, double alpha) {
  // The origin is (0, 0), so the surface turns about its top-left corner.
  GR_Texture_Draw(TextureOf(id), 0, 0, x, y, xscale, yscale, Radians(angle), colour, alpha);
}

void GR_Surface_Draw_Stretched(int32_t id, double x, double y, double w, double h, uint32_t colour,
                               double alpha) {
  const int32_t sw = GR_Surface_Get_Width(id), sh = GR_Surface_Get_Height(id);
  // A missing surface reports -1 for both sizes and ends here, which also rules out dividing by
  // zero.
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  // The wanted size becomes a scale: 200 wide from a surface of 50 is a scale of 4.
  GR_Texture_Draw(TextureOf(id), 0, 0, x, y, w / sw, h / sh, 0, colour, alpha);
}

void GR_Surface_Draw_Part(int32_t id, double left, double top, double width, double height,
                          double x, double y, double xscale, double yscale, uint32_t colour,
                          double alpha) {
  GR_Texture_Draw_Part(TextureOf(id), left, top, width, height, x, y, xscale, yscale, 0, colour,
                       alpha);
}

void GR_Surface_Draw_General(int32_t id, double left, double top, double width, double height,
                             double x, double y, double xscale, double yscale, double angle,
                             uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha) {
  GR_Texture_Draw_General(TextureOf(id), left, top, width, height, x, y, xscale, yscale,
                          Radians(angle), c1, c2, c3, c4, alpha);
}

void GR_Surface_Draw_Tiled(int32_t id, bool htiled, bool vtiled, double x, double y, double xscale,
                           double yscale, double area_left, double area_top, double area_width,
                           double area_height, uint32_t colour, double alpha) {
  GR_Texture_Draw_Tiled(TextureOf(id), htiled, vtiled, 0, 0, x, y, xscale, yscale, area_left,
                        area_top, area_width, area_height, colour, alpha);
}

// ---- read-back and copies ----

std::unique_ptr<TPicture> GR_Surface_Grab_Part(int32_t id, int32_t x, int32_t y, int32_t w,
                                               int32_t h) {
  RDevice& d = Device();
  if (!d.GR_D3D_Device || !GR_Surface_Exists(id)) return nullptr;
  const RSurface& row = d.GR_Surface_List[id];
  x = std::max(x, 0);
  y = std::max(y, 0);
  // A surface 100 wide read from x = 90 with w = 20 gives 10 columns; from x = 100 on nothing is
  // left.
  w = static_cast<int32_t>(std::min<int64_t>(w, int64_t{row.w} - x));
  h = static_cast<int32_t>(std::min<int64_t>(h, int64_t{row.h} - y));
  if (w <= 0 || h <= 0) return nullptr;
  TD3DSurface* level = GR_Texture_Get_Surface(row.tex);
  if (!level) return nullptr;
  std::unique_ptr<TPicture> picture = GR_D3D_Read_Surface(level, x, y, w, h);
  level->Release();
  return picture;
}

std::unique_ptr<TPicture> GR_Surface_Grab(int32_t id) {
  return GR_Surface_Grab_Part(id, 0, 0, GR_Surface_Get_Width(id), GR_Surface_Get_Height(id));
}

uint32_t GR_Surface_Get_Pixel(int32_t id, int32_t x, int32_t y) {
  // Each pixel is its own read-back; for many pixels, grab a larger part once.
  std::unique_ptr<TPicture> picture = GR_Surface_Grab_Part(id, x, y, 1, 1);
  return picture ? GR_Color_Swap_RB(picture->pixels[0]) : 0;
}

void GR_Surface_Copy_Part(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t xs,
                          int32_t ys, int32_t ws, int32_t hs) {
  RDevice& d = Device();
  if (!d.GR_D3D_Device || !GR_Surface_Exists(destination) || !GR_Surface_Exists(source)) return;
  const RSurface& from = d.GR_Surface_List[source];
  const RSurface& to = d.GR_Surface_List[destination];
  int64_t dx = x, dy = y, sx = xs, sy = ys, sw = ws, sh = hs;
  // The source is clipped first, which can only move the destination right or down. Clipping the
  // destination then moves the source start and cuts the size by the same amount, so the source
  // rectangle stays inside its surface.
  ClipCopy(sx, dx, sw, from.w);
  ClipCopy(sy, dy, sh, from.h);
  ClipCopy(dx, sx, sw, to.w);
  ClipCopy(dy, sy, sh, to.h);
  if (sw <= 0 || sh <= 0) return;
  TD3DSurface* src = GR_Texture_Get_Surface(from.tex);
  TD3DSurface* dst = GR_Texture_Get_Surface(to.tex);
  if (src && dst) {
    // After clipping, the values lie within the surfaces' sizes and fit 32 bits again.
    TD3DRect r{static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(sx + sw),
               static_cast<int32_t>(sy + sh)};
    TD3DPoint p{static_cast<int32_t>(dx), static_cast<int32_t>(dy)};
    d.GR_D3D_Device->CopyRects(src, &r, 1, dst, &p);
  }
  // Either of the two may have been obtained without the other, so they are released separately.
  if (src) src->Release();
  if (dst) dst->Release();
}

void GR_Surface_Copy(int32_t destination, int32_t x, int32_t y, int32_t source) {
  GR_Surface_Copy_Part(destination, x, y, source, 0, 0, GR_Surface_Get_Width(source),
                       GR_Surface_Get_Height(source));
}
