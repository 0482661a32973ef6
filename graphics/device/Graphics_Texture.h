#pragma once
// The texture table: every picture the runner draws, known by its index (-1 none), and the quads
// that draw them.
// Its state is the device's, in RDevice (graphics/device/Device_Context.h).
#include <cstdint>

#include "platform/d3d8/D3D8.h"

class TBitmap32;

struct RTexture {
  TD3DTexture* tex = nullptr;
  int32_t w = 0, h = 0;    // the image
  int32_t wt = 0, ht = 0;  // the texture as the device made it; the image is its top-left
  bool used = false;
};

// 24 bytes, vertex format 0x142.
struct RVertexTex {
  float x, y, z;
  uint32_t color;
  float u, v;
};
constexpr uint32_t kFVF_VertexTex = 0x142;

void GR_Texture_Init();
int GR_Texture_Create_And_Fill(int w, int h, const uint8_t* pixels);  // blue, green, red, alpha
int GR_Texture_Create_Empty(int w, int h, bool render_target);
int GR_Texture_Create_From_Bitmap(const TBitmap32* bitmap);  // -1 for none
int GR_Texture_Create_From_Alpha(int w, int h, const uint8_t* alpha);
void GR_Texture_Free(int id);
bool GR_Texture_Exists(int id);
double GR_Texture_Get_Width(int id);
double GR_Texture_Get_Height(int id);
void GR_Texture_Preload(int id);
void GR_Texture_Set_Priority(int id, uint32_t priority);
void GR_Texture_Set_Current(int id);
TD3DSurface* GR_Texture_Get_Surface(int id);  // a new reference, or nullptr

void GR_Texture_Draw_Quad(TD3DTexture* texture, uint32_t colour, double x1, double y1, double x2,
                          double y2, double u1, double v1, double u2, double v2);
void GR_Texture_Draw_Quad_Points(TD3DTexture* texture, uint32_t colour, double x1, double y1,
                                 double x2, double y2, double x3, double y3, double x4, double y4,
                                 double u1, double v1, double u2, double v2);
void GR_Texture_Draw_Quad_Colors(TD3DTexture* texture, uint32_t c1, uint32_t c2, uint32_t c3,
                                 uint32_t c4, double x1, double y1, double x2, double y2, double x3,
                                 double y3, double x4, double y4, double u1, double v1, double u2,
                                 double v2);

// Angles in radians, counter-clockwise on the screen; colours 0x00BBGGRR with an alpha 0..1.
void GR_Texture_Draw_Simple(int id, double x, double y);
void GR_Texture_Draw(int id, double xorig, double yorig, double x, double y, double xscale,
                     double yscale, double angle, uint32_t colour, double alpha);
void GR_Texture_Draw_Part(int id, double left, double top, double width, double height, double x,
                          double y, double xscale, double yscale, double angle, uint32_t colour,
                          double alpha);
void GR_Texture_Draw_General(int id, double left, double top, double width, double height, double x,
                             double y, double xscale, double yscale, double angle, uint32_t c1,
                             uint32_t c2, uint32_t c3, uint32_t c4, double alpha);
void GR_Texture_Draw_Pos(int id, double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, double alpha);
void GR_Texture_Draw_Tiled(int id, bool htiled, bool vtiled, double xorig, double yorig, double x,
                           double y, double xscale, double yscale, double area_left,
                           double area_top, double area_width, double area_height, uint32_t colour,
                           double alpha);
