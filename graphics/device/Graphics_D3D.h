#pragma once
// The device of the runner: creation with its fall-backs, the drawing region, the kept render
// settings, the view and projection of a room rectangle, frames, reset and read-back.
#include <cstdint>
#include <memory>

#include "platform/d3d8/D3D8.h"

struct TPicture;

// The device's state, in one record with its start values; GR_D3D_State_Reset puts them back
// (the device itself is freed by GR_D3D_Free). The engine uses the fields by their own names,
// bound below.
struct RD3DState {
  TD3D8* GR_D3D_Object = nullptr;
  TD3DDevice* GR_D3D_Device = nullptr;
  TD3DPresentParams GR_D3D_PresentParams{};
  TD3DCaps GR_D3D_Caps{};
  int32_t GR_D3D_MaxPrimitives = 0;
  int32_t GR_D3D_DepthFormat = 0;
  uint32_t GR_D3D_AALevels = 0;
  int32_t GR_D3D_MultiSample = 0;
  int32_t GR_D3D_SwapEffect = kSwap_Copy;
  int32_t GR_D3D_RegionWidth = 640, GR_D3D_RegionHeight = 480;
  bool GR_D3D_Sync = false;
  // The kept render settings, applied again after every reset.
  bool GR_D3D_Lighting = false, GR_D3D_Culling = false, GR_D3D_TexInterpolation = true,
       GR_D3D_TexBlending = true, GR_D3D_TexRepeat = false, GR_D3D_Hidden = true,
       GR_D3D_Perspective = true, GR_D3D_Shading = true, GR_D3D_Fog = false;
  uint32_t GR_D3D_FogColor = 0;
  float GR_D3D_FogStart = 0.0f, GR_D3D_FogEnd = 1.0f;
  uint32_t GR_D3D_BlendSrc = kBlend_SrcAlpha, GR_D3D_BlendDest = kBlend_InvSrcAlpha;
};

extern RD3DState GR_D3D_State;
void GR_D3D_State_Reset();

inline constexpr auto& GR_D3D_Object = GR_D3D_State.GR_D3D_Object;
inline constexpr auto& GR_D3D_Device = GR_D3D_State.GR_D3D_Device;
inline constexpr auto& GR_D3D_PresentParams = GR_D3D_State.GR_D3D_PresentParams;
inline constexpr auto& GR_D3D_Caps = GR_D3D_State.GR_D3D_Caps;
inline constexpr auto& GR_D3D_MaxPrimitives = GR_D3D_State.GR_D3D_MaxPrimitives;
inline constexpr auto& GR_D3D_DepthFormat = GR_D3D_State.GR_D3D_DepthFormat;
inline constexpr auto& GR_D3D_AALevels = GR_D3D_State.GR_D3D_AALevels;
inline constexpr auto& GR_D3D_MultiSample = GR_D3D_State.GR_D3D_MultiSample;
inline constexpr auto& GR_D3D_SwapEffect = GR_D3D_State.GR_D3D_SwapEffect;
inline constexpr auto& GR_D3D_RegionWidth = GR_D3D_State.GR_D3D_RegionWidth;
inline constexpr auto& GR_D3D_RegionHeight = GR_D3D_State.GR_D3D_RegionHeight;
inline constexpr auto& GR_D3D_Sync = GR_D3D_State.GR_D3D_Sync;
inline constexpr auto& GR_D3D_Lighting = GR_D3D_State.GR_D3D_Lighting;
inline constexpr auto& GR_D3D_Culling = GR_D3D_State.GR_D3D_Culling;
inline constexpr auto& GR_D3D_TexInterpolation = GR_D3D_State.GR_D3D_TexInterpolation;
inline constexpr auto& GR_D3D_TexBlending = GR_D3D_State.GR_D3D_TexBlending;
inline constexpr auto& GR_D3D_TexRepeat = GR_D3D_State.GR_D3D_TexRepeat;
inline constexpr auto& GR_D3D_Hidden = GR_D3D_State.GR_D3D_Hidden;
inline constexpr auto& GR_D3D_Perspective = GR_D3D_State.GR_D3D_Perspective;
inline constexpr auto& GR_D3D_Shading = GR_D3D_State.GR_D3D_Shading;
inline constexpr auto& GR_D3D_Fog = GR_D3D_State.GR_D3D_Fog;
inline constexpr auto& GR_D3D_FogColor = GR_D3D_State.GR_D3D_FogColor;
inline constexpr auto& GR_D3D_FogStart = GR_D3D_State.GR_D3D_FogStart;
inline constexpr auto& GR_D3D_FogEnd = GR_D3D_State.GR_D3D_FogEnd;
inline constexpr auto& GR_D3D_BlendSrc = GR_D3D_State.GR_D3D_BlendSrc;
inline constexpr auto& GR_D3D_BlendDest = GR_D3D_State.GR_D3D_BlendDest;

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
