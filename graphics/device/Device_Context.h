#pragma once
// The graphics device's state: every field of the layer in one record with its start values,
// reached by its name (RDevice& d = Device(); then d.GR_D3D_Device). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_3D_Model.h"
#include "graphics/device/Graphics_Surface.h"
#include "graphics/device/Graphics_Texture.h"
#include "graphics/device/Graphics_Window.h"
#include "platform/d3d8/D3D8.h"

struct RDevice {
  RDevice();  // the start values, with the points of circles of 24 segments

  // ---- the device (Graphics_D3D.h); the device itself is freed by GR_D3D_Free ----
  TD3D8* GR_D3D_Object = nullptr;
  TD3DDevice* GR_D3D_Device = nullptr;  // the only way the drawing modules reach the device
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
  bool GR_D3DX8_Library = false;  // the utility routines are bound (Graphics_D3DX8.h)

  // ---- the texture table (Graphics_Texture.h): rows are never removed, a freed one is reused ----
  std::vector<RTexture> GR_Texture_List;
  int32_t GR_Texture_Count = 0;

  // ---- the 2D primitives (Graphics_Draw.h) ----
  uint32_t GR_Draw_Color = 0xFF000000;  // device colour
  double GR_Draw_Alpha = 1.0;
  int GR_Draw_CirclePrecision = 24;  // segments of circles and ellipses, with their points
  double GR_Draw_CircleCos[65]{}, GR_Draw_CircleSin[65]{};
  int GR_Draw_PrimKind = 0, GR_Draw_PrimTexture = -1, GR_Draw_PrimCount = 0;
  RVertexTex GR_Draw_PrimVerts[1001]{};

  // ---- the game window (Graphics_Window.h) ----
  TWindow* GR_Window_Form = nullptr;
  std::unique_ptr<TWindowCallback> GR_Window_Callback;
  bool GR_Window_Fullscreen = false, GR_Window_ShowBorder = true, GR_Window_ShowIcons = true,
       GR_Window_Sizeable = true, GR_Window_StayOnTop = false, GR_Window_Applying = false;
  int GR_Window_ClientX = 100, GR_Window_ClientY = 100, GR_Window_ClientW = 640,
      GR_Window_ClientH = 480;
  int GR_Window_FrameW = 8, GR_Window_FrameH = 32;
  int GR_Window_RegionWidth = 640, GR_Window_RegionHeight = 480;
  double GR_Window_RegionScale = 1.0;  // > 0 fixed, 0 stretched, < 0 largest that keeps the aspect
  RViewPort GR_Window_ViewPorts[32];
  int GR_Window_ViewPortCount = 0;
  // The caption, the cursor number and the colour of the bars around the drawing, as last set.
  std::string window_caption;
  int window_cursor = 0;
  uint32_t window_color = 0;

  // ---- surfaces (Graphics_Surface.h): rows are never removed, a freed one is reused ----
  std::vector<RSurface> GR_Surface_List;
  int32_t GR_Surface_Count = 0;
  int32_t GR_Surface_Current = -1;  // the surface that is the render target; -1 the screen
  // The screen's render target and depth buffer, kept while a surface is the target.
  TD3DSurface* GR_Surface_SavedTarget = nullptr;
  TD3DSurface* GR_Surface_SavedDepth = nullptr;

  // ---- 3D mode (Graphics_3D.h) ----
  bool GR_3D_Mode = false;
  double GR_3D_Depth = 0.0;                     // z of all 2D drawing; 0 outside 3D mode
  CGraphicsRecorder* GR_3D_Recorder = nullptr;  // takes finished primitives instead of the device
  std::vector<TD3DMatrix> GR_3D_Stack = std::vector<TD3DMatrix>(GR_3D_StackSize);
  int32_t GR_3D_StackTop = -1;  // -1: empty
  TD3DMaterial GR_3D_Material{};
  int32_t GR_3D_PrimKind = 0;
  int32_t GR_3D_PrimTexture = -1;
  int32_t GR_3D_PrimCount = 0;
  // The vertices of the primitive being built; grows to the largest primitive built so far.
  std::vector<RVertex3D> GR_3D_PrimVerts;

  // ---- the model table (Graphics_3D_Model.h): slots that never shrink, an empty one holds none
  std::vector<std::unique_ptr<C3D_Model>> GR_Model_List;
  int32_t GR_Model_Count = 0;  // slots in use
};

extern RDevice Device_Context;  // reached through Device()
inline RDevice& Device() { return Device_Context; }

// Every model, surface and texture freed and the device released, then every field to its start
// value.
void Device_Reset();
