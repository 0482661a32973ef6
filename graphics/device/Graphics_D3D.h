#pragma once
// The device of the runner: creation with its fall-backs, the drawing region, the kept render
// settings, the view and projection of a room rectangle, frames, reset and read-back.
// Its state is the device's, in RDevice (graphics/device/Device_Context.h).
#include <cstdint>
#include <memory>

#include "platform/d3d8/D3D8.h"

struct TPicture;

bool GR_D3D_Init(void* window, int width, int height, bool sync);
void GR_D3D_Free();
bool GR_D3D_Reset();
void GR_D3D_Set_Region_Size(int w, int h);
void GR_D3D_Get_Region_Size(int& w, int& h);
void GR_D3D_Set_Viewport(int x, int y, int w, int h);
void GR_D3D_Set_View_Projection(double x, double y, double w, double h, double angle);
// The two constructions of the view and projection (also for the 3D mode's built-ins).
void GR_D3D_Set_Projection_Ortho(double x, double y, double w, double h, double angle);
void GR_D3D_Set_Projection_Perspective(double x, double y, double w, double h, double angle);
// The rectangle of the plane at depth z that the world, view and projection transforms put on
// the target, as left, top, right, bottom; false when they do not map the plane flat onto it
// (a perspective, or a plane folded onto a line).
bool GR_D3D_Get_Shown_Rect(double z, double& left, double& top, double& right, double& bottom);
bool GR_D3D_Start_Frame();
bool GR_D3D_End_Frame();
bool GR_D3D_Refresh();
// The rectangle (x, y, w, h), inside a colour surface of 32-bit pixels, as a picture of
// 0xAARRGGBB pixels; nullptr when a step fails.
std::unique_ptr<TPicture> GR_D3D_Read_Surface(TD3DSurface* source, int x, int y, int w, int h);
std::unique_ptr<TPicture> GR_D3D_Grab_Screen_Part(int x, int y, int w, int h);
std::unique_ptr<TPicture> GR_D3D_Grab_Screen();
uint32_t GR_D3D_Get_Screen_Pixel(int x, int y);  // colour value 0x00BBGGRR, 0 on failure

void GR_D3D_Set_Synchronization(bool on);
void GR_D3D_Set_Perspective(bool on);
void GR_D3D_Set_Hidden(bool on);
void GR_D3D_Set_Lighting(bool on);
void GR_D3D_Set_Shading(bool on);
void GR_D3D_Set_Fog(bool on, uint32_t colour, float start, float end);
void GR_D3D_Set_Blend_Mode(int mode);
void GR_D3D_Set_Blend_Mode_Ext(uint32_t src, uint32_t dest);
void GR_D3D_Set_Culling(bool on);
void GR_D3D_Set_Texture_Interpolation(bool on);
void GR_D3D_Set_Texture_Blending(bool on);
void GR_D3D_Set_Texture_Repeat(bool on);
bool GR_D3D_Get_Texture_Repeat();
bool GR_D3D_Get_Texture_Interpolation();
int GR_D3D_Get_Fog_Support();  // 0 none, 1 table, 2 vertex
void GR_D3D_Apply_Settings();
