#pragma once
// The device of the runner: creation with its fall-backs, the drawing region, the kept render
// settings, the view and projection of a room rectangle, frames, reset and read-back.
#include <cstdint>
#include <memory>

#include "platform/d3d8/D3D8.h"

struct TPicture;

extern TD3D8* GR_D3D_Object;
extern TD3DDevice* GR_D3D_Device;
extern TD3DPresentParams GR_D3D_PresentParams;
extern TD3DCaps GR_D3D_Caps;
extern int32_t GR_D3D_MaxPrimitives;
extern int32_t GR_D3D_DepthFormat;
extern uint32_t GR_D3D_AALevels;
extern int32_t GR_D3D_MultiSample;
extern int32_t GR_D3D_SwapEffect;
extern int32_t GR_D3D_RegionWidth, GR_D3D_RegionHeight;
extern bool GR_D3D_Sync;

extern bool GR_D3D_Lighting, GR_D3D_Culling, GR_D3D_TexInterpolation, GR_D3D_TexBlending,
    GR_D3D_TexRepeat, GR_D3D_Hidden, GR_D3D_Perspective, GR_D3D_Shading, GR_D3D_Fog;
extern uint32_t GR_D3D_FogColor;
extern float GR_D3D_FogStart, GR_D3D_FogEnd;
extern uint32_t GR_D3D_BlendSrc, GR_D3D_BlendDest;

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
bool GR_D3D_Start_Frame();
bool GR_D3D_End_Frame();
bool GR_D3D_Refresh();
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
