#pragma once
// Surfaces: off-screen pictures the game draws into and then draws like sprites. Each is a
// render-target texture with its own depth buffer, known by its row in one table (the id; rows
// are never removed, a freed row is reused). The render target switches between the screen's
// back buffer and one surface; pixels are read back and rectangles copied between surfaces.
// Its state is the device's, in RDevice (graphics/device/Device_Context.h).
#include <cstdint>
#include <memory>

#include "platform/d3d8/D3D8.h"

struct TPicture;

struct RSurface {
  int32_t tex = -1;      // render-target texture; -1 when the surface failed or was freed
  int32_t w = 0, h = 0;  // as requested
  bool used = false;
  TD3DSurface* pDepth = nullptr;  // its own depth-stencil buffer
};

// The new surface's id, or -1 when its texture or both depth formats fail.
int32_t GR_Surface_Create(int32_t w, int32_t h);
bool GR_Surface_Exists(int32_t id);
// The current target is reset to the screen first.
void GR_Surface_Free(int32_t id);
// Every row (before a device reset and when the device goes): no id exists afterwards.
void GR_Surface_Free_All();
// -1 for a missing surface.
int32_t GR_Surface_Get_Width(int32_t id);
int32_t GR_Surface_Get_Height(int32_t id);
int32_t GR_Surface_Get_Texture(int32_t id);

// Drawing into a surface uses its pixels as coordinates, y downwards.
bool GR_Surface_Set_Target(int32_t id);
// Back to the screen with the region's viewport; false when no surface was the target.
bool GR_Surface_Reset_Target();

// Nothing for a missing surface; angles in degrees, colours 0x00BBGGRR with an alpha 0..1.
void GR_Surface_Draw(int32_t id, double x, double y);
void GR_Surface_Draw_Ext(int32_t id, double x, double y, double xscale, double yscale, double angle,
                         uint32_t colour, double alpha);
void GR_Surface_Draw_Stretched(int32_t id, double x, double y, double w, double h, uint32_t colour,
                               double alpha);
void GR_Surface_Draw_Part(int32_t id, double left, double top, double width, double height,
                          double x, double y, double xscale, double yscale, uint32_t colour,
                          double alpha);
void GR_Surface_Draw_General(int32_t id, double left, double top, double width, double height,
                             double x, double y, double xscale, double yscale, double angle,
                             uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha);
void GR_Surface_Draw_Tiled(int32_t id, bool htiled, bool vtiled, double x, double y, double xscale,
                           double yscale, double area_left, double area_top, double area_width,
                           double area_height, uint32_t colour, double alpha);

// The rectangle clipped to the surface, as 0xAARRGGBB pixels; nullptr when nothing is left or a
// step fails.
std::unique_ptr<TPicture> GR_Surface_Grab_Part(int32_t id, int32_t x, int32_t y, int32_t w,
                                               int32_t h);
std::unique_ptr<TPicture> GR_Surface_Grab(int32_t id);
uint32_t GR_Surface_Get_Pixel(int32_t id, int32_t x, int32_t y);  // 0x00BBGGRR, 0 on failure

// The source rectangle, clipped to both surfaces, to (x, y) of the destination: no scaling, no
// blending.
void GR_Surface_Copy_Part(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t xs,
                          int32_t ys, int32_t ws, int32_t hs);
void GR_Surface_Copy(int32_t destination, int32_t x, int32_t y, int32_t source);
