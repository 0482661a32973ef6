#pragma once
// A Direct3D-8-like device over OpenGL 2.1 (compatibility profile).
//
// Conventions kept from that device: pixel centres at integer coordinates; y and v grow downward
// and render targets are stored top row first; clip depth runs 0..1; matrices are row-vector
// (v' = v M) and the helpers build left-handed ones; flat shading takes the first vertex of each
// primitive; a stage without a texture samples white; one blend serves colour and alpha; the screen
// target has no alpha (destination alpha reads as 1).
//
// Redundant state changes are dropped and consecutive draws that share state go to OpenGL as one
// call; callers never see the difference.
#include <cstdint>

// ---- results ----
using TD3DResult = int32_t;  // negative (top bit set) means failure
constexpr TD3DResult kD3D_Ok = 0;
constexpr TD3DResult kD3D_Fail = static_cast<int32_t>(0x80040001u);
constexpr TD3DResult kD3D_InvalidCall = static_cast<int32_t>(0x80040002u);
constexpr TD3DResult kD3D_NotAvailable = static_cast<int32_t>(0x80040003u);
constexpr TD3DResult kD3D_OutOfVideoMemory = static_cast<int32_t>(0x80040004u);
constexpr TD3DResult kD3D_DeviceLost = static_cast<int32_t>(0x80040005u);
inline bool D3D_Failed(TD3DResult r) { return r < 0; }

// ---- numbers (those of the device the layer imitates) ----
enum : uint32_t {
  kFmt_Unknown = 0,
  kFmt_R8G8B8 = 20,
  kFmt_A8R8G8B8 = 21,
  kFmt_X8R8G8B8 = 22,
  kFmt_R5G6B5 = 23,
  kFmt_X1R5G5B5 = 24,
  kFmt_D24S8 = 75,
  kFmt_D16 = 80,
};
enum : uint32_t { kPool_Default = 0, kPool_Managed = 1, kPool_SystemMem = 2 };
enum : uint32_t { kUsage_RenderTarget = 1, kUsage_DepthStencil = 2, kUsage_WriteOnly = 8 };
enum : uint32_t { kSwap_Discard = 1, kSwap_Flip = 2, kSwap_Copy = 3 };
enum : uint32_t {
  kCreate_FpuPreserve = 0x02,
  kCreate_SoftwareVP = 0x20,
  kCreate_HardwareVP = 0x40
};
enum : uint32_t { kDevType_HAL = 1 };
enum : uint32_t { kClear_Target = 1, kClear_ZBuffer = 2, kClear_Stencil = 4 };
enum : uint32_t { kLock_ReadOnly = 0x10, kLock_Discard = 0x2000 };

// Vertex format bits.
enum : uint32_t {
  kFVF_XYZ = 0x002,
  kFVF_Normal = 0x010,
  kFVF_Diffuse = 0x040,
  kFVF_Specular = 0x080,
  kFVF_Tex1 = 0x100
};

enum TD3DPrimitive : uint32_t {
  kPrim_PointList = 1,
  kPrim_LineList = 2,
  kPrim_LineStrip = 3,
  kPrim_TriangleList = 4,
  kPrim_TriangleStrip = 5,
  kPrim_TriangleFan = 6,
};

enum TD3DTransform : uint32_t { kTS_View = 2, kTS_Projection = 3, kTS_World = 256 };

enum TD3DRenderState : uint32_t {
  kRS_ZEnable = 7,
  kRS_ShadeMode = 9,
  kRS_ZWriteEnable = 14,
  kRS_AlphaTestEnable = 15,
  kRS_SrcBlend = 19,
  kRS_DestBlend = 20,
  kRS_CullMode = 22,
  kRS_ZFunc = 23,
  kRS_AlphaRef = 24,
  kRS_AlphaFunc = 25,
  kRS_AlphaBlendEnable = 27,
  kRS_FogEnable = 28,
  kRS_SpecularEnable = 29,
  kRS_FogColor = 34,
  kRS_FogTableMode = 35,
  kRS_FogStart = 36,
  kRS_FogEnd = 37,
  kRS_FogDensity = 38,
  kRS_RangeFogEnable = 48,
  kRS_Lighting = 137,
  kRS_Ambient = 139,
  kRS_FogVertexMode = 140,
  kRS_ColorVertex = 141,
  kRS_NormalizeNormals = 143,
};
enum TD3DStageState : uint32_t {
  kTSS_ColorOp = 1,
  kTSS_ColorArg1 = 2,
  kTSS_ColorArg2 = 3,
  kTSS_AlphaOp = 4,
  kTSS_AlphaArg1 = 5,
  kTSS_AlphaArg2 = 6,
  kTSS_AddressU = 13,
  kTSS_AddressV = 14,
  kTSS_MagFilter = 16,
  kTSS_MinFilter = 17,
  kTSS_MipFilter = 18,
};
enum : uint32_t { kShade_Flat = 1, kShade_Gouraud = 2 };
enum : uint32_t { kCull_None = 1, kCull_CW = 2, kCull_CCW = 3 };
enum : uint32_t { kFog_None = 0, kFog_Exp = 1, kFog_Exp2 = 2, kFog_Linear = 3 };
enum : uint32_t {
  kCmp_Never = 1,
  kCmp_Less,
  kCmp_Equal,
  kCmp_LessEqual,
  kCmp_Greater,
  kCmp_NotEqual,
  kCmp_GreaterEqual,
  kCmp_Always
};
enum : uint32_t {
  kBlend_Zero = 1,
  kBlend_One,
  kBlend_SrcColor,
  kBlend_InvSrcColor,
  kBlend_SrcAlpha,
  kBlend_InvSrcAlpha,
  kBlend_DestAlpha,
  kBlend_InvDestAlpha,
  kBlend_DestColor,
  kBlend_InvDestColor,
  kBlend_SrcAlphaSat,
  kBlend_BothSrcAlpha,
  kBlend_BothInvSrcAlpha
};
enum : uint32_t {
  kTOp_Disable = 1,
  kTOp_SelectArg1,
  kTOp_SelectArg2,
  kTOp_Modulate,
  kTOp_Modulate2X,
  kTOp_Modulate4X,
  kTOp_Add,
  kTOp_AddSigned,
  kTOp_AddSigned2X,
  kTOp_Subtract
};
enum : uint32_t {
  kTA_Diffuse = 0,
  kTA_Current = 1,
  kTA_Texture = 2,
  kTA_TFactor = 3,
  kTA_Complement = 0x10,
  kTA_AlphaReplicate = 0x20
};
enum : uint32_t { kAddr_Wrap = 1, kAddr_Mirror = 2, kAddr_Clamp = 3, kAddr_Border = 4 };
enum : uint32_t { kFilter_None = 0, kFilter_Point = 1, kFilter_Linear = 2 };
enum : uint32_t { kLight_Point = 1, kLight_Spot = 2, kLight_Directional = 3 };

// Capability bits the engine reads.
enum : uint32_t { kRaster_FogVertex = 0x80, kRaster_FogTable = 0x100, kRaster_FogRange = 0x10000 };
enum : uint32_t { kTexCaps_Pow2 = 0x2, kTexCaps_SquareOnly = 0x20 };

// ---- records ----
struct TD3DMatrix {
  float m[4][4];
};
struct TD3DVector {
  float x, y, z;
};
struct TD3DColorValue {
  float r, g, b, a;
};
struct TD3DRect {
  int32_t left, top, right, bottom;
};
struct TD3DPoint {
  int32_t x, y;
};
struct TD3DViewport {
  uint32_t x, y, width, height;
  float min_z, max_z;
};
struct TD3DDisplayMode {
  uint32_t width, height, refresh_rate, format;
};
struct TD3DMaterial {
  TD3DColorValue diffuse, ambient, specular, emissive;
  float power;
};
struct TD3DLight {
  uint32_t type;
  TD3DColorValue diffuse, specular, ambient;
  TD3DVector position, direction;
  float range, falloff, attenuation0, attenuation1, attenuation2, theta, phi;
};
struct TD3DPresentParams {
  uint32_t back_buffer_width, back_buffer_height, back_buffer_format, back_buffer_count;
  uint32_t multisample, swap_effect;
  void* device_window;
  bool windowed, auto_depth_stencil;
  uint32_t auto_depth_format, flags, refresh_rate, presentation_interval;
};
struct TD3DCaps {
  uint32_t raster_caps, texture_caps;
  uint32_t max_texture_width, max_texture_height;
  uint32_t max_primitive_count, max_vertex_index, max_active_lights;
};
struct TD3DSurfaceDesc {
  uint32_t format, usage, pool, width, height;
};
struct TD3DLockedRect {
  int32_t pitch;
  void* bits;
};

// ---- objects (reference counted: Release drops one reference) ----
class TD3DUnknown {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~TD3DUnknown() = default;
};

class TD3DSurface : public TD3DUnknown {
 public:
  virtual TD3DResult GetDesc(TD3DSurfaceDesc& desc) = 0;
  virtual TD3DResult LockRect(TD3DLockedRect& locked, const TD3DRect* rect, uint32_t flags) = 0;
  virtual TD3DResult UnlockRect() = 0;
};

class TD3DTexture : public TD3DUnknown {
 public:
  virtual TD3DResult GetLevelDesc(uint32_t level, TD3DSurfaceDesc& desc) = 0;
  virtual TD3DResult GetSurfaceLevel(uint32_t level, TD3DSurface** surface) = 0;
  virtual TD3DResult LockRect(uint32_t level, TD3DLockedRect& locked, const TD3DRect* rect,
                              uint32_t flags) = 0;
  virtual TD3DResult UnlockRect(uint32_t level) = 0;
  virtual void PreLoad() = 0;
  virtual uint32_t SetPriority(uint32_t priority) = 0;  // returns the previous priority
};

class TD3DVertexBuffer : public TD3DUnknown {
 public:
  virtual TD3DResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
  virtual TD3DResult Unlock() = 0;
};

class TD3DDevice : public TD3DUnknown {
 public:
  virtual TD3DResult GetDeviceCaps(TD3DCaps& caps) = 0;
  virtual TD3DResult Reset(TD3DPresentParams& params) = 0;
  virtual TD3DResult BeginScene() = 0;
  virtual TD3DResult EndScene() = 0;
  // Shows src of the back buffer in dest of the window's client area; the back buffer keeps its
  // contents, so presenting again shows the same frame.
  virtual TD3DResult Present(const TD3DRect* src, const TD3DRect* dest, void* window,
                             const void* dirty_region) = 0;
  virtual TD3DResult Clear(uint32_t count, const TD3DRect* rects, uint32_t flags, uint32_t color,
                           float z, uint32_t stencil) = 0;
  virtual TD3DResult SetViewport(const TD3DViewport& viewport) = 0;
  virtual TD3DResult GetViewport(TD3DViewport& viewport) = 0;
  virtual TD3DResult SetTransform(TD3DTransform state, const TD3DMatrix& matrix) = 0;
  virtual TD3DResult GetTransform(TD3DTransform state, TD3DMatrix& matrix) = 0;
  virtual TD3DResult SetRenderState(TD3DRenderState state, uint32_t value) = 0;
  virtual TD3DResult GetRenderState(TD3DRenderState state, uint32_t& value) = 0;
  virtual TD3DResult SetTextureStageState(uint32_t stage, TD3DStageState type, uint32_t value) = 0;
  virtual TD3DResult GetTextureStageState(uint32_t stage, TD3DStageState type, uint32_t& value) = 0;
  virtual TD3DResult SetTexture(uint32_t stage, TD3DTexture* texture) = 0;
  virtual TD3DResult SetMaterial(const TD3DMaterial& material) = 0;
  virtual TD3DResult SetLight(uint32_t index, const TD3DLight& light) = 0;
  virtual TD3DResult LightEnable(uint32_t index, bool on) = 0;
  // The vertex format of the following draws (a fixed-function "shader").
  virtual TD3DResult SetVertexShader(uint32_t fvf) = 0;
  virtual TD3DResult DrawPrimitiveUP(TD3DPrimitive kind, uint32_t primitive_count,
                                     const void* vertices, uint32_t stride) = 0;
  virtual TD3DResult SetStreamSource(uint32_t stream, TD3DVertexBuffer* buffer,
                                     uint32_t stride) = 0;
  virtual TD3DResult DrawPrimitive(TD3DPrimitive kind, uint32_t start_vertex,
                                   uint32_t primitive_count) = 0;
  virtual TD3DResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                   uint32_t format, uint32_t pool, TD3DTexture** texture) = 0;
  virtual TD3DResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                        uint32_t pool, TD3DVertexBuffer** buffer) = 0;
  virtual TD3DResult CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                               uint32_t multisample, TD3DSurface** surface) = 0;
  virtual TD3DResult CreateImageSurface(uint32_t width, uint32_t height, uint32_t format,
                                        TD3DSurface** surface) = 0;
  virtual TD3DResult GetBackBuffer(uint32_t index, uint32_t type, TD3DSurface** surface) = 0;
  virtual TD3DResult GetRenderTarget(TD3DSurface** surface) = 0;
  virtual TD3DResult GetDepthStencilSurface(TD3DSurface** surface) = 0;
  virtual TD3DResult SetRenderTarget(TD3DSurface* target, TD3DSurface* depth) = 0;
  // Copies rectangles between surfaces of the same size of pixel (no scaling, no blending);
  // no rectangles means the whole source to (0, 0).
  virtual TD3DResult CopyRects(TD3DSurface* source, const TD3DRect* rects, uint32_t count,
                               TD3DSurface* dest, const TD3DPoint* points) = 0;

  // Beyond the imitated device: the colour (0x00RRGGBB) of the window outside the presented
  // rectangle, and the number of OpenGL draw calls so far (for tests and benchmarks).
  virtual void SetPresentFill(uint32_t rgb) = 0;
  virtual uint64_t DrawCallCount() const = 0;
};

class TD3D8 : public TD3DUnknown {
 public:
  virtual TD3DResult GetAdapterDisplayMode(uint32_t adapter, TD3DDisplayMode& mode) = 0;
  virtual TD3DResult CheckDeviceMultiSampleType(uint32_t adapter, uint32_t device_type,
                                                uint32_t format, bool windowed,
                                                uint32_t samples) = 0;
  // window: the SDL window (made with OpenGL) that becomes the device's focus window.
  virtual TD3DResult CreateDevice(uint32_t adapter, uint32_t device_type, void* window,
                                  uint32_t behaviour, TD3DPresentParams& params,
                                  TD3DDevice** device) = 0;
};

// The Direct3D object; nullptr when the SDK version is not 220 or there is no video.
TD3D8* D3D8_Create(uint32_t sdk_version);
// Makes and drops a small device on a hidden window of its own, so that the graphics driver's
// one-time set-up is done before the first real device; nothing without video or OpenGL.
void D3D8_WarmUp();

// How a wait for the vertical blank went: through the driver's GLX_SGI_video_sync or
// GLX_OML_sync_control, on the clock at the display's refresh rate where the driver has neither
// (or the window is not shown), or not at all (no refresh rate to go by).
enum class TD3DVBlankWait { VideoSync, SyncControl, Clock, NotWaited };
// Waits for the start of the next vertical blank of the display that the current OpenGL context
// draws on.
TD3DVBlankWait D3D8_WaitVerticalBlank();
